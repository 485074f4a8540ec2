// The multi-output edition: its nine outputs, and which pads play on which as the host enables
// them. Zumbelo's own single output is ProcessorTest's.

#include "AudioTestHelpers.h"
#include "SavedState.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testing_audio;

namespace
{
using Edition = ZumbeloProcessor::Edition;
using Layout = juce::AudioProcessor::BusesLayout;

// Main is output 0, so the pad with zero-based index k plays on output k + 1. The tests below
// convert between the two all the time.
constexpr int numOutputs = ZumbeloProcessor::numPads + 1;
// Half a second at 44.1 kHz. The last pad is struck at sample 2100, which leaves the rest for the
// sounds to ring.
constexpr int length = 22050;

/** Main and the pads' outputs; on is the set of output indices (0 for Main) that are stereo. */
Layout outputsOn (std::initializer_list<int> on)
{
    // Outputs that are off are still added, as disabled, because the processor refuses a layout
    // with fewer than nine. The set { 0, 2 } gives stereo, disabled, stereo and six more disabled.
    Layout layout;

    for (int bus = 0; bus < numOutputs; ++bus)
        layout.outputBuses.add (std::find (on.begin(), on.end(), bus) != on.end() ? juce::AudioChannelSet::stereo()
                                                                                  : juce::AudioChannelSet::disabled());
    return layout;
}

/** Pans on both sides and two effect tracks in use, so that what a pad's output carries is
    the pad after all it goes through. */
void mixLikeAProducer (ZumbeloProcessor& synth)
{
    // The same settings have to go to the processor under test and to its reference, or their
    // renders could not match. Pad 7 is panned hard to one side, so one of its channels is empty.
    setParameter (synth, "pan1", -0.6f);
    setParameter (synth, "pan3", 0.8f);
    setParameter (synth, "pan7", -1.0f);
    setParameter (synth, "level", 0.6f);
    setParameter (synth, "rev", 1.0f);
    setParameter (synth, "hpf", 1.0f);
    setParameter (synth, "ef4", 1.0f);   // pad 3's track
    setParameter (synth, "ef5", 1.0f);   // pad 4's track
}

// Takes zero-based pads. The start depends on the pad, not on its place in the list: pad index 5
// strikes at sample 1500 whether it plays alone or with the others. That is what lets solo renders
// be added up and compared with a full one.
std::vector<Note> everyPad (const std::vector<int>& pads = { 0, 1, 2, 3, 4, 5, 6, 7 })
{
    std::vector<Note> notes;

    for (const auto k : pads)
        notes.push_back ({ DrumMachine::defaultPadNote[(size_t) k], 100, 300 * k });

    return notes;
}

/** Zumbelo's stereo output for the notes, with the same mix. */
juce::AudioBuffer<float> stereoMix (const std::vector<Note>& notes)
{
    // A new processor for each call, so no sound or glide from an earlier render reaches this one.
    ZumbeloProcessor stereo;
    mixLikeAProducer (stereo);
    return render (stereo, notes, length);
}

/** One output bus's two channels out of a render of every enabled output. */
juce::AudioBuffer<float> channelPair (const juce::AudioBuffer<float>& all, int firstChannel)
{
    // firstChannel counts channels of the enabled outputs alone, since disabled ones take no room
    // in the render.
    juce::AudioBuffer<float> pair (2, all.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        pair.copyFrom (ch, 0, all, firstChannel + ch, 0, all.getNumSamples());

    return pair;
}

// Compares the first two channels over the length of a, so b must be at least as long.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return largest;
}
}

TEST (MultiOutput, NineStereoOutputsNamedAfterThePadsWithOnlyMainOnAtFirst)
{
    ZumbeloProcessor multi (Edition::multiOutput);
    const juce::StringArray names { "Main", "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };

    EXPECT_EQ (multi.getBusCount (true), 0);
    // Fatal, as the loop below asks for each of the nine outputs by index.
    ASSERT_EQ (multi.getBusCount (false), numOutputs);

    for (int bus = 0; bus < numOutputs; ++bus)
    {
        EXPECT_EQ (multi.getBus (false, bus)->getName(), names[bus]);
        // Outputs that are off still remember stereo, the layout they take when a host switches
        // them on.
        EXPECT_EQ (multi.getBus (false, bus)->getLastEnabledLayout(), juce::AudioChannelSet::stereo()) << names[bus];
        EXPECT_EQ (multi.getBus (false, bus)->isEnabledByDefault(), bus == 0) << names[bus];
    }

    // Disabled outputs add no channels, so Main's pair is the whole count.
    EXPECT_EQ (multi.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (multi.canAddBus (false));
    EXPECT_FALSE (multi.canRemoveBus (false));
    EXPECT_FALSE (multi.addBus (false));

    // Each refused layout starts from the accepted Main-only one and changes a single thing, so a
    // refusal can be traced to that change.
    Layout withInput = outputsOn ({ 0 });
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    Layout withMono = outputsOn ({ 0 });
    // getChannelSet returns a reference here, so the assignment changes output 3, Tom1, inside the
    // layout.
    withMono.getChannelSet (false, 3) = juce::AudioChannelSet::mono();
    Layout eightOutputs = outputsOn ({ 0 });
    eightOutputs.outputBuses.removeLast();

    const struct { const char* name; Layout layout; bool accepted; } cases[] {
        { "every output",          outputsOn ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }), true },
        { "Main and two pads",     outputsOn ({ 0, 2, 7 }),                   true },
        { "pads without Main",     outputsOn ({ 1, 8 }),                      true },
        { "nothing on",            outputsOn ({}),                            true },
        { "a pad's output mono",   withMono,                                  false },
        { "an input",              withInput,                                 false },
        { "eight outputs",         eightOutputs,                              false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (multi.isBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST (MultiOutput, EnabledPadOutputsCarryTheirPadAloneAndMainTheRest)
{
    // What a pad sounds like alone in Zumbelo, with its pan, its effect track and the master level.
    std::vector<juce::AudioBuffer<float>> alone;

    // Indexed by zero-based pad, so output n is compared with entry n - 1.
    for (int k = 0; k < ZumbeloProcessor::numPads; ++k)
        alone.push_back (stereoMix (everyPad ({ k })));

    const auto allPads = stereoMix (everyPad());

    const struct { const char* name; std::initializer_list<int> on; } layouts[] {
        { "Main only",                    { 0 } },
        { "Main, Kick1, Tom1 and OH",     { 0, 1, 3, 6 } },
        { "every output",                 { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "Snare and Crash without Main", { 2, 8 } },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        ZumbeloProcessor multi (Edition::multiOutput);
        ASSERT_TRUE (multi.setBusesLayout (outputsOn (layout.on)));
        mixLikeAProducer (multi);

        // The buffer has two channels per enabled output: Main, Kick1, Tom1 and OH make eight.
        const auto out = render (multi, everyPad(), length, 44100.0, 512, multi.getTotalNumOutputChannels());
        const auto isOn = [&layout] (int bus) { return std::find (layout.on.begin(), layout.on.end(), bus) != layout.on.end(); };

        juce::AudioBuffer<float> mainExpected (2, length), sum (2, length);
        // A new AudioBuffer holds undefined samples, and both of these are added to.
        mainExpected.clear();
        sum.clear();

        // A pad whose output is off must turn up in Main, so Main's reference is the sum of those
        // pads' solo renders. With Main alone on, that is all eight.
        for (int k = 0; k < ZumbeloProcessor::numPads; ++k)
            if (! isOn (k + 1))
                for (int ch = 0; ch < 2; ++ch)
                    mainExpected.addFrom (ch, 0, alone[(size_t) k], ch, 0, length);

        // first moves on for enabled outputs alone, as their channels are packed without gaps.
        // With Snare and Crash on, output 2 is read from channel 0 and output 8 from channel 2.
        for (int bus = 0, first = 0; bus < numOutputs; ++bus)
        {
            if (! isOn (bus))
                continue;

            const auto heard = channelPair (out, first);
            const auto& expected = bus == 0 ? mainExpected : alone[(size_t) bus - 1];
            if (bus > 0)
            {
                // Guards the comparison below, which two silent buffers would pass. Both channels
                // count because a pad panned hard leaves one of them empty.
                EXPECT_GT (peak (expected, 0) + peak (expected, 1), 0.01f) << "pad " << bus << " is heard";
            }

            // Not an exact match: float sums taken in another order round differently.
            EXPECT_LT (largestDifference (heard, expected), 1.0e-5f) << "output " << bus;

            for (int ch = 0; ch < 2; ++ch)
                sum.addFrom (ch, 0, heard, ch, 0, length);

            first += 2;
        }

        // With Main on, nothing is lost or doubled: the outputs add up to Zumbelo's.
        if (isOn (0))
        {
            // Skipped with Main off, where the pads without an enabled output of their own have
            // nowhere to play and the sum would fall short.
            EXPECT_LT (largestDifference (sum, allPads), 1.0e-5f);
        }
    }
}

TEST (MultiOutput, ABufferThatDisagreesWithTheOutputsGetsEveryPadInItsFirstPair)
{
    // A host that changes the layout while blocks render may hand over one block of the old
    // size: nothing is written outside it and nothing is lost.
    ZumbeloProcessor multi (Edition::multiOutput);
    // Three stereo outputs make six channels, while the render below passes a buffer of two.
    ASSERT_TRUE (multi.setBusesLayout (outputsOn ({ 0, 1, 2 })));
    mixLikeAProducer (multi);

    const auto out = render (multi, everyPad(), length, 44100.0, 512, 2);
    EXPECT_LT (largestDifference (out, stereoMix (everyPad())), 1.0e-5f);
}

//==============================================================================
// The pads' output choices: Auto, Main or their own, in a host that switches outputs (VST3) and
// in one that connects every port (LV2).

namespace
{
using Switching = ZumbeloProcessor::OutputSwitching;
constexpr std::initializer_list<int> everyOutput { 0, 1, 2, 3, 4, 5, 6, 7, 8 };

// The initializer lists are views of arrays that live as long as the table they are written in.
// Use rows by reference and do not keep a list beyond its table.
struct Routing
{
    const char* name;
    Switching switching;
    std::initializer_list<int> on;                      // the outputs the host switched on; an LV2 host has every one
    // Counted from 1 to match the output numbers; setPadOutput takes pads from 0, so the loop that
    // applies these subtracts one.
    std::vector<std::pair<int, PadOutput>> choices;     // pad (1 to 8) and its choice; the others on Auto
    // The expected result, written out by hand instead of computed, so the test does not repeat
    // the routing rules it checks.
    std::initializer_list<int> alone;                   // the pads heard alone on their own outputs
};

bool contains (std::initializer_list<int> list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
}

TEST (MultiOutput, EachPadPlaysWhereItsChoiceAndTheHostsOutputsSendIt)
{
    constexpr auto automatic = PadOutput::automatic, toMain = PadOutput::main, own = PadOutput::own;

    // On Auto a pad follows the host where outputs can be switched, and stays on Main where they
    // cannot. Main overrides an enabled output, so Kick1 is on but silent in the fourth row. A pad
    // set to its own output falls back to Main while that output is off, as pad 2 does in the
    // fifth.
    const Routing rows[] {
        { "LV2, a fresh instance",                          Switching::none,   everyOutput,  {},                                   {} },
        { "LV2, pads 1 and 3 on their own outputs",         Switching::none,   everyOutput,  { { 1, own }, { 3, own } },           { 1, 3 } },
        { "LV2, pad 8 on its own and pad 1 on Main",        Switching::none,   everyOutput,  { { 8, own }, { 1, toMain } },          { 8 } },
        { "VST3, pad 1 on Main with Kick1 on",              Switching::byHost, { 0, 1, 3 },  { { 1, toMain } },                    { 3 } },
        { "VST3, pad 2 on its own output, which is off",    Switching::byHost, { 0, 1, 3 },  { { 2, own } },                       { 1, 3 } },
        { "VST3, every output on, a choice of each kind",   Switching::byHost, everyOutput,  { { 1, toMain }, { 2, own }, { 3, automatic } },
                                                                                                               { 2, 3, 4, 5, 6, 7, 8 } },
        { "VST3, Main off, pad 6 on its own output",        Switching::byHost, { 6 },        { { 6, own }, { 5, toMain } },        { 6 } },
    };

    std::vector<juce::AudioBuffer<float>> alone;

    for (int k = 0; k < ZumbeloProcessor::numPads; ++k)
        alone.push_back (stereoMix (everyPad ({ k })));

    const auto allPads = stereoMix (everyPad());
    juce::AudioBuffer<float> silence (2, length);
    silence.clear();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ZumbeloProcessor multi (Edition::multiOutput, row.switching);

        // Without switching, all nine outputs are on from the start, giving 18 channels with no
        // layout set.
        if (row.switching == Switching::none)
            EXPECT_EQ (multi.getTotalNumOutputChannels(), 2 * numOutputs) << "an LV2 host connects every port";
        else
            ASSERT_TRUE (multi.setBusesLayout (outputsOn (row.on)));

        for (const auto& [pad, choice] : row.choices)
            multi.machine().setPadOutput (pad - 1, choice);

        mixLikeAProducer (multi);
        const auto out = render (multi, everyPad(), length, 44100.0, 512, multi.getTotalNumOutputChannels());

        // Zero-based, as everyPad expects, while the lists in the row count from 1.
        std::vector<int> mainPads;

        for (int k = 0; k < ZumbeloProcessor::numPads; ++k)
            if (! contains (row.alone, k + 1))
                mainPads.push_back (k);

        juce::AudioBuffer<float> sum (2, length);
        sum.clear();

        for (int bus = 0, first = 0; bus < numOutputs; ++bus)
        {
            // Outputs that are off have no channels in the render, so they must not move first.
            if (! contains (row.on, bus))
                continue;

            const auto heard = channelPair (out, first);
            // Advanced before the branch for Main, whose continue would otherwise leave the next
            // output reading Main's channels.
            first += 2;

            for (int ch = 0; ch < 2; ++ch)
                sum.addFrom (ch, 0, heard, ch, 0, length);

            if (bus == 0)
            {
                // These pads are rendered together in one stereo instance, so Main is compared
                // with a real mix instead of a sum of solo renders.
                EXPECT_LT (largestDifference (heard, stereoMix (everyPad (mainPads))), 1.0e-5f) << "Main carries every pad not heard alone";
                continue;
            }

            // An enabled output whose pad plays elsewhere must be silent; otherwise the pad would
            // be heard twice.
            const auto isAlone = contains (row.alone, bus);
            EXPECT_LT (largestDifference (heard, isAlone ? alone[(size_t) bus - 1] : silence), 1.0e-5f)
                << "output " << bus << (isAlone ? " carries its pad alone" : " is silent");
        }

        // Catches a pad that is lost or doubled across the outputs. It needs Main, without which
        // pads sent there are not heard.
        if (contains (row.on, 0))
        {
            EXPECT_LT (largestDifference (sum, allPads), 1.0e-5f) << "the outputs add up to Zumbelo's";
        }
    }
}

TEST (MultiOutput, OutputChoicesAreSavedOnlyWhereNotAutoAndReopenTheSame)
{
    using namespace saved_state;
    ZumbeloProcessor fresh (Edition::multiOutput), zumbelo;
    // Equal states mean that Auto leaves no trace, so the multi-output edition adds nothing to a
    // project that does not use the choices.
    EXPECT_EQ (save (fresh), save (zumbelo)) << "a fresh instance saves what Zumbelo saves";

    ZumbeloProcessor multi (Edition::multiOutput, ZumbeloProcessor::OutputSwitching::none);
    // Pads count from 0 here: these calls put pads 1 and 3 on their own outputs and pad 6 on Main.
    multi.machine().setPadOutput (0, PadOutput::own);
    multi.machine().setPadOutput (2, PadOutput::own);
    multi.machine().setPadOutput (5, PadOutput::main);
    const auto block = save (multi);

    ZumbeloProcessor reopened (Edition::multiOutput, ZumbeloProcessor::OutputSwitching::none);
    restore (reopened, block);
    // Saving again must give the same bytes. The loop below then compares the choices themselves,
    // which a loss on both saves would not hide.
    EXPECT_EQ (save (reopened), block);

    for (int k = 0; k < ZumbeloProcessor::numPads; ++k)
        EXPECT_EQ (reopened.machine().padOutputOf (k), multi.machine().padOutputOf (k)) << "pad " << k + 1;

    // Every port, Main first: pad 3's output is the fourth pair.
    const auto channels = multi.getTotalNumOutputChannels();
    const auto played = render (multi, everyPad(), length, 44100.0, 512, channels);
    // Starts as the reopened instance's render; subtracting the first one leaves what differs
    // between them.
    auto difference = render (reopened, everyPad(), length, 44100.0, 512, channels);

    for (int ch = 0; ch < channels; ++ch)
        difference.addFrom (ch, 0, played, ch, 0, length, -1.0f);

    // Output 3 starts at channel 2 * 3 = 6. Without a sounding pad there, the zero difference
    // below could come from silence.
    EXPECT_GT (peak (played, 6), 0.01f) << "pad 3 on its own output";
    // Exact zero is fair here, since both instances do the same arithmetic on the same notes.
    EXPECT_EQ (difference.getMagnitude (0, length), 0.0f) << "the reopened project plays the same on every port";

    // A project saved before the choices existed puts every pad back on Auto.
    restore (reopened, save (fresh));

    // The instance still held the choices restored earlier, so this shows that a state without
    // them resets the pads instead of leaving them as they were.
    for (int k = 0; k < ZumbeloProcessor::numPads; ++k)
        EXPECT_EQ (reopened.machine().padOutputOf (k), PadOutput::automatic) << "pad " << k + 1;
}
