// What opening a project costs: a plug-in bundle loaded and prepared at 48 kHz as a DAW does, its
// state saved and restored, timed and weighed in a fresh process each run.
//
//   zumbelo-load-benchmark [--runs N] BUNDLE...
//
// Prints, for each bundle, the median over the runs of the load + prepareToPlay time (and of the
// prepareToPlay alone), the processor time the process spent on them (every thread, user and
// system: on a busy machine a steadier figure than the wall clock), the time of a state restore,
// and the process's peak resident memory after loading and after restoring.

#include "PluginHost.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
double peakResidentMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

double cpuMilliseconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** One run in this process: prints "load prepare cpu restore peakLoaded peakRestored". */
int measureOnce (const juce::File& bundle)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto format = zumbelo::formatOfBundle (bundle);

    if (! format.has_value())
        return 2;

    zumbelo::PluginHost host;
    juce::String error;

    const auto loadStart = std::chrono::steady_clock::now();
    const auto cpuStart = cpuMilliseconds();
    auto instance = host.load (*format, bundle, 48000.0, 128, error);

    if (instance == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    const auto prepareStart = std::chrono::steady_clock::now();
    instance->prepareToPlay (48000.0, 128);
    const auto prepareTime = millisecondsSince (prepareStart);
    const auto loadTime = millisecondsSince (loadStart);
    const auto cpuTime = cpuMilliseconds() - cpuStart;
    const auto loadedPeak = peakResidentMiB();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto restoreStart = std::chrono::steady_clock::now();
    instance->setStateInformation (state.getData(), (int) state.getSize());
    const auto restoreTime = millisecondsSince (restoreStart);

    std::printf ("%.3f %.3f %.3f %.3f %.2f %.2f\n", loadTime, prepareTime, cpuTime, restoreTime, loadedPeak, peakResidentMiB());
    instance = nullptr;
    return 0;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.size() == 2 && args[0] == "--one")
        return measureOnce (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    int runs = 9;

    if (args.size() >= 2 && args[0] == "--runs")
    {
        runs = std::max (1, args[1].getIntValue());
        args.removeRange (0, 2);
    }

    if (args.isEmpty())
    {
        std::fprintf (stderr, "usage: zumbelo-load-benchmark [--runs N] BUNDLE...\n");
        return 2;
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // The columns, in the order a run prints its figures.
    const struct { const char* heading; int width; } columns[] {
        { "load ms", 10 }, { "(prepare)", 12 }, { "cpu ms", 10 }, { "restore ms", 12 }, { "peak MiB", 10 }, { "after restore", 14 },
    };
    constexpr auto numColumns = std::size (columns);

    std::printf ("%-32s", "bundle");
    for (const auto& column : columns)
        std::printf (" %*s", column.width, column.heading);
    std::printf ("\n");

    // The bundles take turns, run by run, so that a machine that slows down or speeds up while
    // the benchmark runs weighs on every bundle alike.
    std::vector<std::array<std::vector<double>, numColumns>> figures ((size_t) args.size());

    for (int run = 0; run < runs; ++run)
    {
        for (int b = 0; b < args.size(); ++b)
        {
            juce::ChildProcess child;

            if (! child.start (juce::StringArray { self, "--one", args[b] }))
                return 1;

            const auto output = child.readAllProcessOutput();
            const auto fields = juce::StringArray::fromTokens (output, false);

            if (child.getExitCode() != 0 || fields.size() < (int) numColumns)
            {
                std::fprintf (stderr, "%s: %s\n", args[b].toRawUTF8(), output.toRawUTF8());
                return 1;
            }

            for (size_t c = 0; c < numColumns; ++c)
                figures[(size_t) b][c].push_back (fields[(int) c].getDoubleValue());
        }
    }

    for (int b = 0; b < args.size(); ++b)
    {
        std::printf ("%-32s", juce::File (args[b]).getFileName().toRawUTF8());
        for (size_t c = 0; c < numColumns; ++c)
            std::printf (" %*.2f", columns[c].width, median (figures[(size_t) b][c]));
        std::printf ("\n");
    }

    return 0;
}
