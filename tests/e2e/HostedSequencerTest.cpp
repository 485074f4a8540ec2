// The sequencer in the built bundles, driven by a host's transport as a DAW drives it: a loop of
// one bar whose ends fall off the step grid, split by the host at the loop point or, where the
// format carries loop points (VST3; LV2 has none, and its hosts split), wrapped inside a block.
// Every pass plays each of its steps once, on the sample the position puts it at. A chain looped
// across the edge of two of its entries plays each entry's steps from the entry's own start.

#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using e2e::Bundle;

constexpr double bpm = 120.0, barLength = 4.0;
constexpr int passes = 3;

double samplesPerQuarter()   { return 60.0 * e2e::sampleRate / bpm; }
juce::int64 loopSamples()    { return (juce::int64) std::llround (barLength * samplesPerQuarter()); }

/** A host looping one bar from loopStart: position is where the transport stands at the block's
    first sample; as the loop wraps, counted samples go on while the position starts again. */
struct LoopingPlayHead : juce::AudioPlayHead
{
    explicit LoopingPlayHead (double start) : loopStart (start) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (sample);
        info.setPpqPosition (loopStart + (double) (sample % loopSamples()) / samplesPerQuarter());
        info.setIsLooping (true);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopStart + barLength });
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        return info;
    }

    double loopStart;
    juce::int64 sample = 0;
};

/** Pad 1's row: seven sixteenths of their own velocities, so that a step played from the wrong
    place in the loop sounds different. */
constexpr int velocities[] { 40, 60, 80, 100, 120, 70, 90 };

/** Edits the plug-in's state document as a saved project would hold it. */
void editDocument (juce::AudioPluginInstance& plugin, zumbelo::PluginFormat format, const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto edited = zumbelo::editPluginDocument (state, format, edit);
    ASSERT_TRUE (edited.has_value());
    plugin.setStateInformation (edited->getData(), (int) edited->getSize());
}

void switchOn (juce::AudioPluginInstance& plugin, const char* id)
{
    auto* parameter = zumbelo::findParameter (plugin, id);
    ASSERT_NE (parameter, nullptr);
    ASSERT_TRUE (zumbelo::setParameterFromText (*parameter, "on").wasOk());
}

/** A pattern of one row: steps of the velocities given, on a pad (1 to 8). */
void addPattern (juce::XmlElement& patterns, int number, int pad, const std::vector<int>& steps, const char* stepLength = "1/16")
{
    auto* pattern = patterns.createNewChildElement ("Pattern");
    pattern->setAttribute ("number", number);
    pattern->setAttribute ("stepLength", stepLength);
    auto* row = pattern->createNewChildElement ("Row");
    row->setAttribute ("pad", pad);
    row->setAttribute ("length", (int) steps.size());
    juce::StringArray texts;

    for (const auto velocity : steps)
        texts.add (juce::String (velocity));

    row->setAttribute ("steps", texts.joinIntoString (" "));
}

/** Gives pad 1 its row, as a saved project would, and switches the sequencer on. */
void playTheRow (juce::AudioPluginInstance& plugin, zumbelo::PluginFormat format)
{
    editDocument (plugin, format, [] (juce::XmlElement& document)
    {
        addPattern (*document.createNewChildElement ("Patterns"), 1, 1, std::vector<int> (std::begin (velocities), std::end (velocities)));
    });

    switchOn (plugin, "seq");
}

/** Renders the passes in blocks of blockSize; a host that splits ends a block at each loop point. */
juce::AudioBuffer<float> renderLoop (juce::AudioPluginInstance& plugin, int blockSize, bool hostSplits, double loopStart)
{
    LoopingPlayHead head (loopStart);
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

    constexpr double loopStart = 0.2;   // one bar, off the grid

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

        const auto played = renderLoop (*plugin, c.blockSize, c.hostSplits, loopStart);
        ASSERT_EQ (played.getNumSamples(), expected.getNumSamples());
        EXPECT_LT (e2e::largestDifference (played, expected), 1.0e-6f);
    }
}

TEST_P (HostedSequencer, AChainLoopedAcrossTheEdgeOfTwoEntriesPlaysEachFromItsOwnStart)
{
    // Four entries: pattern 1 for a bar, 2 for a bar, 3 for two bars, 4 for a bar. The loop, one
    // bar off the grid from 6.3 to 10.3 quarters, takes the end of entry 2 (the snare's eighths,
    // counted from 4.0) and the start of entry 3 (the closed hat's six-step row, counted from 8.0,
    // so each of its velocities says where its count began).
    constexpr double loopStart = 6.3;
    const std::vector<int> eighths { 70 }, six { 30, 50, 70, 90, 110, 127 };

    juce::MidiMessageSequence notes;
    const auto addNote = [&notes] (int pass, int note, int velocity, double ppq)
    {
        const auto sample = pass * loopSamples() + std::llround ((ppq - loopStart) * samplesPerQuarter());
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), (double) sample / e2e::sampleRate);
    };

    for (int pass = 0; pass < passes; ++pass)
    {
        for (const auto ppq : { 6.5, 7.0, 7.5 })
            addNote (pass, 38, 70, ppq);

        for (int step = 0; 8.0 + step * 0.25 < loopStart + barLength; ++step)
            addNote (pass, 47, six[(size_t) step % six.size()], 8.0 + step * 0.25);
    }

    auto reference = e2e::load (GetParam());
    ASSERT_NE (reference, nullptr);
    const auto expected = zumbelo::renderToBuffer (*reference, notes, e2e::sampleRate, e2e::blockSize, passes * loopSamples());
    ASSERT_GT (e2e::peak (expected), 0.1f);

    struct Case { int blockSize; bool hostSplits; };
    const Case cases[] { { 1000, true }, { 1, false }, { 64, false }, { 4096, false } };
    juce::AudioBuffer<float> first;

    for (const auto& c : cases)
    {
        if (! c.hostSplits && GetParam().format == zumbelo::PluginFormat::lv2)
            continue;   // LV2 has no loop points: its hosts split the cycle at the loop

        SCOPED_TRACE ("blocks of " + std::to_string (c.blockSize) + (c.hostSplits ? " split at the loop point" : " wrapped inside"));
        auto plugin = e2e::load (GetParam());
        ASSERT_NE (plugin, nullptr);

        editDocument (*plugin, GetParam().format, [&] (juce::XmlElement& document)
        {
            auto* patterns = document.createNewChildElement ("Patterns");
            addPattern (*patterns, 1, 1, { 40 });
            addPattern (*patterns, 2, 2, eighths, "1/8");
            addPattern (*patterns, 3, 7, six);
            addPattern (*patterns, 4, 1, { 127, 0, 0, 0 });

            auto* chain = document.createNewChildElement ("Chain");

            for (const auto& [pattern, bars] : { std::pair { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 1 } })
            {
                auto* entry = chain->createNewChildElement ("Entry");
                entry->setAttribute ("pattern", pattern);
                entry->setAttribute ("bars", bars);
            }
        });
        switchOn (*plugin, "seq");
        switchOn (*plugin, "chain");

        const auto played = renderLoop (*plugin, c.blockSize, c.hostSplits, loopStart);
        ASSERT_EQ (played.getNumSamples(), expected.getNumSamples());
        EXPECT_LT (e2e::largestDifference (played, expected), 1.0e-6f);

        if (first.getNumSamples() == 0)
            first = played;
        else
            EXPECT_EQ (e2e::largestDifference (played, first), 0.0f) << "not the same bits at every block size";
    }
}
