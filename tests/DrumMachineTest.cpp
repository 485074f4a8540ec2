// The controller on its own, without the processor: kits chosen and stepped, pad settings by
// index reaching what the audio thread reads, and each taken back by an undo.

#include "machine/DrumMachine.h"
#include "kits/FactoryKits.h"

#include <gtest/gtest.h>

namespace
{
/** Holds the parameters, as the processor does; nothing else. */
struct ParameterHost : juce::AudioProcessor
{
    // Runs after tree and parameters have been built, so the parameters can be added to the
    // finished tree.
    ParameterHost()   { parameters.createAllParameters(); }

    const juce::String getName() const override                     { return "host"; }
    void prepareToPlay (double, int) override                        {}
    void releaseResources() override                                 {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                     { return 0.0; }
    bool acceptsMidi() const override                                { return true; }
    bool producesMidi() const override                               { return false; }
    juce::AudioProcessorEditor* createEditor() override              { return nullptr; }
    bool hasEditor() const override                                  { return false; }
    int getNumPrograms() override                                    { return 1; }
    int getCurrentProgram() override                                 { return 0; }
    void setCurrentProgram (int) override                            {}
    const juce::String getProgramName (int) override                 { return {}; }
    void changeProgramName (int, const juce::String&) override       {}
    void getStateInformation (juce::MemoryBlock&) override           {}
    void setStateInformation (const void*, int) override             {}

    // No undo manager is given to the tree: undo is tested through the controller's own history.
    // The tree must stay above parameters, which is built from it.
    juce::AudioProcessorValueTreeState tree { *this, nullptr };
    PluginParameters parameters { tree };
};

/** A controller and the engine it feeds, before any host named a rate: nothing is decoded. */
struct Controller
{
    // The history is told which parameters to watch only once the host has created them all.
    Controller()   { machine.history().watch (host.getParameters()); }

    // Reads the pad from the engine, not from the controller, so a test sees whether an edit got
    // through.
    const DrumEngine::LivePad& live (int pad) const   { return engine.livePads[(size_t) pad]; }

    // The order matters: the engine takes the host's parameters, and the machine takes both.
    // Destruction runs the other way, so nothing outlives what it refers to.
    ParameterHost host;
    DrumEngine engine { host.parameters };
    DrumMachine machine { engine, host.parameters };
};

juce::String kitName (int number)
{
    // The number must be that of an existing kit, since the result of find is used unchecked.
    return FactoryKit::find (number)->name;
}
} // namespace

TEST (DrumMachine, PadSettingsReachWhatTheAudioThreadReadsAndUndoTakesThemBack)
{
    struct Row
    {
        const char* name;
        std::function<void (DrumMachine&)> edit;
        // Must be false on a fresh controller and true after the edit, because the test expects it
        // to turn false again on undo.
        std::function<bool (const Controller&)> done;
    };

    // Each edit has to differ from what a fresh controller holds, or the undo could not be seen.
    // Note 60 reads as C3 because octaves are named two below 60 / 12 = 5. Setting every output is
    // checked at the first and last pads.
    const Row rows[] {
        { "note",        [] (DrumMachine& m) { m.setPadNote (2, 60); },                      [] (const Controller& c) { return c.live (2).note == 60 && c.machine.panelTexts().noteNames[2] == "C3"; } },
        { "choke group", [] (DrumMachine& m) { m.setChokeGroup (0, 3); },                    [] (const Controller& c) { return c.live (0).chokeGroup == 3; } },
        { "output",      [] (DrumMachine& m) { m.setPadOutput (1, PadOutput::own); },        [] (const Controller& c) { return c.live (1).output == PadOutput::own; } },
        { "every output", [] (DrumMachine& m) { m.setEveryPadOutput (PadOutput::main); },    [] (const Controller& c) { return c.live (0).output == PadOutput::main && c.live (7).output == PadOutput::main; } },
        { "layer order", [] (DrumMachine& m) { m.setPadLayerOrder (4, LayerOrder::random); }, [] (const Controller& c) { return c.live (4).layerOrder == LayerOrder::random; } },
        { "reverse",     [] (DrumMachine& m) { m.setPadReversed (3, true); },                [] (const Controller& c) { return c.machine.isPadReversed (3); } },
        { "GM notes",    [] (DrumMachine& m) { m.useGeneralMidiNotes(); },                   [] (const Controller& c) { return c.live (6).note == 42; } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A fresh controller for each row keeps the step count at one and earlier edits out of the
        // check.
        Controller c;
        row.edit (c.machine);
        EXPECT_TRUE (row.done (c));
        // The edits that touch several pads at once must also be a single step, so that one undo
        // takes the whole of them back.
        EXPECT_EQ (c.machine.history().numSteps(), 1);

        c.machine.history().undo();
        EXPECT_FALSE (row.done (c));

        c.machine.history().redo();
        EXPECT_TRUE (row.done (c));
    }
}

TEST (DrumMachine, WhatNoMenuCanAskChangesNothingAndIsNoStep)
{
    Controller c;
    // Pads are numbered 0 to 7, so -1, 8, 9 and -3 name none. Pad 2 does exist, and there it is
    // the notes 35 and 84 that are turned down.
    c.machine.setPadNote (-1, 40);
    c.machine.setPadNote (8, 40);
    c.machine.setPadNote (2, 35);
    c.machine.setPadNote (2, 84);
    c.machine.setPadNote (2, 40);   // the note it has
    c.machine.setChokeGroup (9, 1);
    c.machine.setPadOutput (-3, PadOutput::own);
    c.machine.setPadReversed (8, true);
    // Kits 1 and 36 lie just outside the numbers accepted: 2 and 35 are both reached in the next
    // test.
    c.machine.chooseFactoryKit (1);
    c.machine.chooseFactoryKit (36);

    // Comparing with the defaults shows that refused values were not clamped to the nearest
    // allowed one either. An empty history shows that a refused edit leaves no step behind.
    EXPECT_EQ (c.machine.padNotes(), DrumMachine::defaultPadNote);
    EXPECT_EQ (c.machine.kitNumber(), DrumMachine::factoryKit);
    EXPECT_FALSE (c.machine.history().canUndo());
}

TEST (DrumMachine, KitsChosenSteppedAndVisitedAsTheEffectKit)
{
    Controller c;
    auto& m = c.machine;

    m.chooseFactoryKit (34);
    m.stepKit (1);
    m.stepKit (1);   // the last kit stays the last
    EXPECT_EQ (m.kitNumber(), 35);
    EXPECT_EQ (m.history().numSteps(), 2) << "stepping past the end is no step";

    m.chooseFactoryKit (17);
    // A visit changes the kit playing but not the confirmed one. Going there and coming back are
    // still two steps in the history.
    m.playEffectKit (true);
    EXPECT_EQ (m.kitNumber(), DrumMachine::effectKit);
    EXPECT_EQ (m.confirmedKitNumber(), 17) << "the effect kit is a visit";

    m.playEffectKit (false);
    EXPECT_EQ (m.kitNumber(), 17);
    EXPECT_EQ (m.panelTexts().kitName, kitName (17));
    // A step is named after the kit it arrived at, so coming back from the effect kit carries the
    // name of kit 17.
    EXPECT_EQ (m.history().undoName(), "kit " + kitName (17));

    // Back through every kit chosen, each with its texts and its own choke groups.
    for (const auto number : { 35, 17, 35, 34, 2 })
    {
        // Five steps were made: to 34, to 35, to 17, to the effect kit and back to 17. The effect
        // kit is number 35, so undoing them passes 35, 17, 35 and 34 and ends at the starting kit,
        // 2.
        ASSERT_TRUE (m.history().undo());
        EXPECT_EQ (m.kitNumber(), number);
        EXPECT_EQ (m.panelTexts().kitName, kitName (number));

        // The groups are compared with the kit's own, so groups left over from the kit just undone
        // would show.
        for (int k = 0; k < DrumMachine::numPads; ++k)
            EXPECT_EQ (m.chokeGroupOf (k), FactoryKit::find (number)->chokeGroup (k)) << "kit " << number << ", pad " << k + 1;
    }

    // The refused step past the last kit would appear here as a sixth undo.
    EXPECT_FALSE (m.history().canUndo());
    EXPECT_EQ (m.confirmedKitNumber(), DrumMachine::factoryKit);
}
