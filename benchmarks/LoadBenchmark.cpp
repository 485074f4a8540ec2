// What opening a project costs: a plug-in bundle loaded and prepared at 48 kHz as a DAW does, its
// state saved and restored, timed and weighed in a fresh process each run.
//
//   zumbelo-load-benchmark [--runs N] BUNDLE...
//
// Prints, for each bundle, the median over the runs of the load + prepareToPlay time, the time
// of a state restore, and the process's peak resident memory after loading and after restoring.

#include "PluginHost.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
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

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** One run in this process: prints "load restore peakLoaded peakRestored". */
int measureOnce (const juce::File& bundle)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto format = zumbelo::formatOfBundle (bundle);

    if (! format.has_value())
        return 2;

    zumbelo::PluginHost host;
    juce::String error;

    const auto loadStart = std::chrono::steady_clock::now();
    auto instance = host.load (*format, bundle, 48000.0, 128, error);

    if (instance == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    instance->prepareToPlay (48000.0, 128);
    const auto loadTime = millisecondsSince (loadStart);
    const auto loadedPeak = peakResidentMiB();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto restoreStart = std::chrono::steady_clock::now();
    instance->setStateInformation (state.getData(), (int) state.getSize());
    const auto restoreTime = millisecondsSince (restoreStart);

    std::printf ("%.3f %.3f %.2f %.2f\n", loadTime, restoreTime, loadedPeak, peakResidentMiB());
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
    std::printf ("%-40s %12s %12s %14s %14s\n", "bundle", "load ms", "restore ms", "peak MiB", "after restore");

    for (const auto& bundle : args)
    {
        std::vector<double> load, restore, peak, peakRestored;

        for (int run = 0; run < runs; ++run)
        {
            juce::ChildProcess child;

            if (! child.start (juce::StringArray { self, "--one", bundle }))
                return 1;

            const auto output = child.readAllProcessOutput();
            const auto fields = juce::StringArray::fromTokens (output, false);

            if (child.getExitCode() != 0 || fields.size() < 4)
            {
                std::fprintf (stderr, "%s: %s\n", bundle.toRawUTF8(), output.toRawUTF8());
                return 1;
            }

            load.push_back (fields[0].getDoubleValue());
            restore.push_back (fields[1].getDoubleValue());
            peak.push_back (fields[2].getDoubleValue());
            peakRestored.push_back (fields[3].getDoubleValue());
        }

        std::printf ("%-40s %12.2f %12.2f %14.1f %14.1f\n", juce::File (bundle).getFileName().toRawUTF8(),
                     median (load), median (restore), median (peak), median (peakRestored));
    }

    return 0;
}
