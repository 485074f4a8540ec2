// What a format's wrapper adds to a block: the demo groove played through each bundle or .clap
// file given, in one process, 128-sample blocks at 48 kHz, the files taking turns run by run.
//
//   zumbelo-format-benchmark [--runs N] [--groove FILE] PLUGIN...
//
// Prints, for each plug-in, the median over the runs of the time a block took (each run plays
// the whole groove and divides), and its ratio to the first plug-in's.

#include "MidiRendering.h"
#include "PluginHost.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Nanoseconds a block of the groove takes through the plug-in. */
double nanosecondsPerBlock (juce::AudioPluginInstance& plugin, const juce::MidiMessageSequence& groove, juce::int64 length)
{
    juce::int64 blocks = 0;
    const auto start = std::chrono::steady_clock::now();
    zumbelo::render (plugin, groove, sampleRate, blockSize, length, [&blocks] (const juce::AudioBuffer<float>&) { ++blocks; });
    const auto elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    return elapsed / (double) std::max<juce::int64> (1, blocks);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    int runs = 21;
    juce::File grooveFile (juce::File::getCurrentWorkingDirectory().getChildFile ("examples/groove.mid"));
    std::vector<juce::File> files;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--runs" && i + 1 < argc)
            runs = std::max (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--groove" && i + 1 < argc)
            grooveFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
            files.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (arg));
    }

    juce::MidiMessageSequence groove;

    if (files.empty() || zumbelo::readMidiFile (grooveFile, groove).failed())
    {
        std::fprintf (stderr, "usage: zumbelo-format-benchmark [--runs N] [--groove FILE] PLUGIN...\n");
        return 2;
    }

    zumbelo::PluginHost host;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;

    for (const auto& file : files)
    {
        juce::String error;
        const auto format = zumbelo::formatOfBundle (file);
        plugins.push_back (format.has_value() ? host.load (*format, file, sampleRate, blockSize, error) : nullptr);

        if (plugins.back() == nullptr)
        {
            std::fprintf (stderr, "%s: %s\n", file.getFullPathName().toRawUTF8(), error.toRawUTF8());
            return 1;
        }
    }

    const auto length = (juce::int64) ((groove.getEndTime() + 1.0) * sampleRate);
    std::vector<std::vector<double>> times (plugins.size());

    for (int run = 0; run < runs; ++run)
        for (size_t p = 0; p < plugins.size(); ++p)
            times[p].push_back (nanosecondsPerBlock (*plugins[p], groove, length));

    const auto first = median (times[0]);

    for (size_t p = 0; p < plugins.size(); ++p)
        std::printf ("%-60s %8.0f ns a block  %6.3f x the first\n", files[p].getFileName().toRawUTF8(), median (times[p]),
                     median (times[p]) / first);

    return 0;
}
