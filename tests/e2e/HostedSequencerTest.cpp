// The sequencer in the built bundles, driven by a host's transport as a DAW drives it: a loop of
// one bar whose ends fall off the step grid, split by the host at the loop point or, where the
// format carries loop points (VST3; LV2 has none, and its hosts split), wrapped inside a block.
// Every pass plays each of its steps once, on the sample the position puts it at.

#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using e2e::Bundle;

constexpr double bpm = 120.0, loopStart = 0.2, loopEnd = 4.2;   // one bar of 4/4, off the grid
constexpr int passes = 3;

double samplesPerQuarter()   { return 60.0 * e2e::sampleRate / bpm; }
juce::int64 loopSamples()    { return (juce::int64) std::llround ((loopEnd - loopStart) * samplesPerQuarter()); }

/** A host looping one bar: position is where the transport stands at the block's first sample;
    as the loop wraps, counted samples go on while the position starts again. */
struct LoopingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (sample);
        info.setPpqPosition (loopStart + (double) (sample % loopSamples()) / samplesPerQuarter());
        info.setIsLooping (true);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        return info;
    }

    juce::int64 sample = 0;
};

/** Pad 1's row: seven sixteenths of their own velocities, so that a step played from the wrong
    place in the loop sounds different. */
constexpr int velocities[] { 40, 60, 80, 100, 120, 70, 90 };

/** Gives pad 1 its row, as a saved project would, and switches the sequencer on. */
void playTheRow (juce::AudioPluginInstance& plugin, zumbelo::PluginFormat format)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto edited = zumbelo::editPluginDocument (state, format, [] (juce::XmlElement& document)
    {
        auto* row = document.createNewChildElement ("Patterns")->createNewChildElement ("Pattern");
        row->setAttribute ("number", 1);
        row = row->createNewChildElement ("Row");
        row->setAttribute ("pad", 1);
        row->setAttribute ("length", (int) std::size (velocities));
        juce::StringArray steps;

        for (const auto velocity : velocities)
            steps.add (juce::String (velocity));

        row->setAttribute ("steps", steps.joinIntoString (" "));
    });

    ASSERT_TRUE (edited.has_value());
    plugin.setStateInformation (edited->getData(), (int) edited->getSize());

    auto* seq = zumbelo::findParameter (plugin, "seq");
    ASSERT_NE (seq, nullptr);
    ASSERT_TRUE (zumbelo::setParameterFromText (*seq, "on").wasOk());
}

/** Renders the passes in blocks of blockSize; a host that splits ends a block at each loop point. */
juce::AudioBuffer<float> renderLoop (juce::AudioPluginInstance& plugin, int blockSize, bool hostSplits)
{
    LoopingPlayHead head;
    plugin.setPlayHead (&head);
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (e2e::sampleRate, blockSize);

    const auto total = passes * loopSamples();
    juce::AudioBuffer<float> out (2, (int) total), block (2, blockSize);

    for (juce::int64 at = 0; at < total;)
    {
        auto n = (int) std::min ((juce::int64) blockSize, total - at);

        if (hostSplits)
            n = (int) std::min ((juce::int64) n, loopSamples() - at % loopSamples());

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        view.clear();
        juce::MidiBuffer midi;
        head.sample = at;
        plugin.processBlock (view, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, (int) at, view, ch, 0, n);

        at += n;
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return out;
}

class HostedSequencer : public testing::TestWithParam<Bundle> {};

INSTANTIATE_TEST_SUITE_P (Formats, HostedSequencer, testing::ValuesIn (e2e::bundles),
                          [] (const testing::TestParamInfo<Bundle>& row) { return e2e::nameOf (row.param); });
} // namespace

TEST_P (HostedSequencer, ALoopOfOneBarPlaysEachStepOncePerPassOnItsSample)
{
    // What the pad plays as notes (a step plays its sound whole: no note-off) on the very samples
    // the sixteen steps of each pass, 0.25 to 4.0 quarters, fall on, at their velocities.
    juce::MidiMessageSequence notes;

    for (int pass = 0; pass < passes; ++pass)
        for (int sixteenth = 1; sixteenth <= 16; ++sixteenth)
            notes.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) velocities[sixteenth % (int) std::size (velocities)]),
                            (double) (pass * loopSamples() + std::llround ((sixteenth / 4.0 - loopStart) * samplesPerQuarter())) / e2e::sampleRate);

    auto reference = e2e::load (GetParam());
    ASSERT_NE (reference, nullptr);
    const auto expected = zumbelo::renderToBuffer (*reference, notes, e2e::sampleRate, e2e::blockSize, passes * loopSamples());
    ASSERT_GT (e2e::peak (expected), 0.1f);

    struct Case { const char* what; int blockSize; bool hostSplits; };
    const Case cases[] { { "blocks of 1000 split at the loop point", 1000, true },
                         { "blocks of 37 split at the loop point", 37, true },
                         { "blocks of 256 wrapped inside", 256, false },
                         { "blocks of 4096 wrapped inside", 4096, false } };

    for (const auto& c : cases)
    {
        if (! c.hostSplits && GetParam().format == zumbelo::PluginFormat::lv2)
            continue;   // LV2 has no loop points: its hosts split the cycle at the loop

        SCOPED_TRACE (c.what);
        auto plugin = e2e::load (GetParam());
        ASSERT_NE (plugin, nullptr);
        playTheRow (*plugin, GetParam().format);

        const auto played = renderLoop (*plugin, c.blockSize, c.hostSplits);
        ASSERT_EQ (played.getNumSamples(), expected.getNumSamples());
        EXPECT_LT (e2e::largestDifference (played, expected), 1.0e-6f);
    }
}
