// libFuzzer target: hands arbitrary bytes to MultiOutSynth::setStateInformation, as a host does
// with a project file, and checks that the processor is still consistent afterwards.

#include "StateInvariants.h"

#include <juce_events/juce_events.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
MultiOutSynth& processor()
{
    static MultiOutSynth instance;
    return instance;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Components need a message manager; the processor lives as long as the fuzzer.
    static juce::ScopedJuceInitialiser_GUI juceRuntime;
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size > (size_t) INT_MAX)
        return -1;

    auto& synth = processor();
    synth.setStateInformation (data, (int) size);

    const auto problem = findStateInconsistency (synth);

    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "inconsistent after restore: %s\n", problem.toRawUTF8());
        std::abort();
    }

    return 0;
}
