// libFuzzer target: hands arbitrary bytes to ZumbeloProcessor::setStateInformation, as a host does
// with a project file, and checks that the processor is still consistent afterwards and that
// what it then saves, restored into a fresh processor, saves as the same bytes.

#include "StateInvariants.h"

#include <juce_events/juce_events.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

namespace
{
// Both live until the process ends and are never destroyed: libFuzzer leaves through exit(),
// where JUCE's own statics may already be gone.
ZumbeloProcessor& processor()
{
    static auto* instance = new ZumbeloProcessor();
    return *instance;
}

/** What a processor saves is restored into this one. A saved block sets every value that a save
    writes, and the sequencer's to their defaults where it leaves them out, so whatever this one
    held before makes no difference; building a fresh processor for
    each input would cost a kit load and cut the executions to a fifth. The corpus regression
    test restores into fresh ones. */
ZumbeloProcessor& reader()
{
    static auto* instance = new ZumbeloProcessor();
    return *instance;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();   // components need a message manager
    juce::ignoreUnused (juceRuntime);
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size > (size_t) INT_MAX)
        return -1;

    auto& synth = processor();
    synth.setStateInformation (data, (int) size);

    const auto problem = findStateInconsistency (synth, &reader());

    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "inconsistent after restore: %s\n", problem.toRawUTF8());
        std::abort();
    }

    return 0;
}
