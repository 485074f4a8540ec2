// Undo and redo: every edit the window makes is one step of one history, which takes the saved
// state back to its bytes before the edit and forward to those after it.

#include "SavedState.h"
#include "SoundFiles.h"
#include "kits/KitLibrary.h"
#include "kits/UserKits.h"
#include "PatternBankRig.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <thread>

using namespace sound_files;

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);   // JUCE's own, on Linux
}

namespace
{
struct Bank : PatternBankRig
{
    /** Pattern 1 with pad 2's step on at a velocity. */
    Pattern withStep (int step, int velocity) const
    {
        // Works on a copy of the pattern as it is now, so earlier edits are kept and the bank
        // changes only when the copy is handed to edit. Steps count from 0: step 4 is the one
        // named "step 5".
        auto edited = bank.pattern (0);
        edited.rows[1].steps[(size_t) step] = Step { velocity };
        return edited;
    }
};

// Compares velocities only, which is all the edits in these tests change. The sizes come from a,
// so b must have at least as many rows and steps.
bool sameSteps (const Pattern& a, const Pattern& b)
{
    for (size_t k = 0; k < a.rows.size(); ++k)
        for (size_t i = 0; i < a.rows[k].steps.size(); ++i)
            if (a.rows[k].steps[i].velocity != b.rows[k].steps[i].velocity)
                return false;

    return true;
}
} // namespace

TEST (PatternBank, AnEditReachesTheEngineAndUndoAndRedoTakeItBackAndForth)
{
    Bank b;
    b.bank.edit (0, b.withStep (4, 100), "step 5 on Snare");

    EXPECT_TRUE (b.store.isOn (0, 1, 4)) << "the engine's store holds the edit";
    EXPECT_EQ (b.history.undoName(), "step 5 on Snare");

    ASSERT_TRUE (b.history.undo());
    EXPECT_FALSE (b.store.isOn (0, 1, 4));
    // The bank's own copy has to go back together with the engine's store, or the next edit, made
    // from that copy, would bring the undone step back.
    EXPECT_FALSE (b.bank.pattern (0).rows[1].steps[4].isOn());
    EXPECT_EQ (b.history.redoName(), "step 5 on Snare");

    ASSERT_TRUE (b.history.redo());
    EXPECT_EQ (b.store.step (0, 1, 4).velocity, 100);

    // The copy holds what the store holds: values out of range arrive in it.
    auto wild = b.bank.pattern (2);
    wild.swing = 99;
    wild.rows[0].length = 1000;
    b.bank.edit (2, wild, "swing");
    // Compares with the store instead of a fixed number, so the limits are the store's to choose
    // and only a copy that disagrees with it fails.
    EXPECT_EQ (b.bank.pattern (2).swing, b.store.swing (2));
    EXPECT_EQ (b.bank.pattern (2).rows[0].length, b.store.length (2, 0));
}

TEST (PatternBank, ADragIsOneStepAndTheNextDragAnother)
{
    Bank b;
    b.bank.edit (0, b.withStep (0, 100), "step 1 on Snare");

    const auto drag = [&b] (std::initializer_list<int> velocities)
    {
        bool continuing = false;

        // exchange returns the old value, so the first velocity of a drag passes false and opens a
        // step, and the later ones pass true and join it.
        for (const auto velocity : velocities)
            b.bank.edit (0, b.withStep (0, velocity), "velocity", std::exchange (continuing, true));
    };

    drag ({ 101, 110, 120 });
    b.history.beginStep();   // a second drag starts
    drag ({ 90, 80 });
    b.bank.setTempo (100.0);
    // The second tempo joins the first, so both are one step and undoing it goes straight back to
    // 120, not to 100.
    b.bank.setTempo (90.0, true);

    // What each undo should leave, latest first. The tempo goes back to 120, the second drag from
    // 80 to 120, the first from 120 to 100, and the first edit from 100 to a step that is off.
    const std::initializer_list<std::pair<int, double>> undone { { 80, 120.0 }, { 120, 120.0 }, { 100, 120.0 }, { 0, 120.0 } };
    EXPECT_EQ (b.clock.tempo.load(), 90.0);

    for (const auto& [velocity, tempo] : undone)
    {
        ASSERT_TRUE (b.history.undo());

        if (b.clock.tempo.load() == tempo && b.store.step (0, 1, 0).velocity == velocity)
            continue;

        ADD_FAILURE() << "after an undo: velocity " << b.store.step (0, 1, 0).velocity << ", tempo " << b.clock.tempo.load()
                      << "; expected " << velocity << " and " << tempo;
    }

    // Four undos must have used everything up: a drag that left a step for each velocity would
    // still have some here.
    EXPECT_FALSE (b.history.canUndo());
}

TEST (PatternBank, TenThousandEditsKeepABoundedHistoryOfTheLatest)
{
    Bank b;

    // Every edit changes something: the velocity is at least 1, and a step gets a different one
    // each time its turn comes. Step 0 gets 1 at i = 0, 65 at i = 64 and 2 at i = 128.
    for (int i = 0; i < 10000; ++i)
        b.bank.edit (0, b.withStep (i % 64, 1 + i % 127), "step");

    EXPECT_LE (b.history.numSteps(), EditHistory::maxSteps);
    // One step fewer than the limit is accepted, but not a history that drops many steps at once
    // when it is full.
    EXPECT_GE (b.history.numSteps(), EditHistory::maxSteps - 1);

    int undone = 0;

    while (b.history.undo())
        ++undone;

    // What is left is the pattern as the oldest step kept found it: the edits before it stay.
    Bank replay;

    // Edits older than the history cannot be undone, so they are made again on a fresh bank. If
    // 100 steps were undone, the first 9900 edits should give the same pattern.
    for (int i = 0; i < 10000 - undone; ++i)
        replay.bank.edit (0, replay.withStep (i % 64, 1 + i % 127), "step");

    EXPECT_TRUE (sameSteps (b.bank.pattern (0), replay.bank.pattern (0)));
}

TEST (PatternBank, ARestoreOnAnotherThreadLeavesNothingToUndo)
{
    Bank b;
    b.bank.edit (0, b.withStep (3, 100), "step 4 on Snare");

    // A host restores on a thread of its own while the undo waits on the message thread.
    std::thread host ([&b]
    {
        SavedPatterns::Bank restored;
        // Pad 6's first step marks the restored patterns. The edit before it was on pad 2, so the
        // two cannot be mistaken for each other.
        restored[0].rows[5].steps[0] = Step { 64 };
        b.bank.restore (restored, 99.0);
        b.history.clear();
    });
    // The restore is complete before the undo is asked for, but no message has been dispatched on
    // this thread since, so work the restore may have left for it is still waiting.
    host.join();

    // The result is not checked, since what counts is that the restored patterns and tempo are
    // untouched afterwards.
    b.history.undo();
    EXPECT_EQ (b.store.step (0, 5, 0).velocity, 64) << "the undo of an edit made before the restore changed the restored patterns";
    EXPECT_FALSE (b.store.isOn (0, 1, 3));
    EXPECT_EQ (b.bank.tempo(), 99.0);

    // Passing true makes the call return false once the queue is empty instead of waiting, so the
    // loop delivers what is pending and then ends.
    while (juce::dispatchNextMessageOnSystemQueue (true))
        ;

    EXPECT_FALSE (b.history.canUndo());
    EXPECT_FALSE (b.history.canRedo());
}

//==============================================================================
namespace
{
/** An instance at 48 kHz in a home of its own, with a sample to load and a user kit to choose. */
struct Machine
{
    // The members exist by now, so the home is in place before the processor is prepared and the
    // user kit is written. The kit has a sound on its first pad only, and the other seven stay as
    // default entries.
    Machine()
    {
        synth.prepareToPlay (48000.0, 512);
        UserKits::PadToSave pad;
        pad.settings.name = "Boom";
        pad.settings.note = 40;
        pad.settings.pitch = 2;
        pad.settings.volume = 0.5f;
        pad.original = sample;
        std::array<UserKits::PadToSave, 8> pads;
        pads[0] = pad;
        UserKits::write ("Mine", pads);
    }

    // Saves the state once the pads have stopped loading. Sounds load in the background, so bytes
    // taken earlier would depend on timing and could not be compared. The loaded sounds are shown
    // before saving, so that the state includes them.
    juce::MemoryBlock settled()
    {
        machine().waitForPadSounds (30000);
        machine().showLoadedSounds();
        return saved_state::save (synth);
    }

    DrumMachine& machine()   { return synth.machine(); }

    // Must stay first: the sample is written into this folder, and the processor is created after
    // it. On destruction the processor goes first, while its files are still there.
    ScopedHome home;
    juce::File sample = writeTone (home.folder.getChildFile ("Boom.wav"), 220.0);
    ZumbeloProcessor synth;
};

void gesture (ZumbeloProcessor& synth, const char* id, float value)
{
    auto* parameter = synth.treeState.getParameter (id);
    parameter->beginChangeGesture();
    // Half the value goes first: for 0.3 the parameter passes 0.15. An undo must return to the
    // value before the gesture, not to this one in between.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value * 0.5f));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));   // a turn: many values, one step
    parameter->endChangeGesture();
}

// Takes a whole Step, so that a case can also set ratchets or a probability. The pattern is a
// copy, and nothing changes until it is passed to edit.
Pattern withStep (DrumMachine& m, int pad, int step, Step value)
{
    auto edited = m.patterns().pattern (0);
    edited.rows[(size_t) pad].steps[(size_t) step] = value;
    return edited;
}

/** A pattern in use, so that the project saves the patterns, the tempo and the pattern chosen. */
void usePatterns (Machine& m)
{
    m.machine().patterns().edit (0, withStep (m.machine(), 2, 0, Step { 100 }), "step");
    // The setup must not count as an edit, as the test expects one step in the history.
    m.machine().history().clear();
}

struct EditCase
{
    const char* name;
    // The optional setup runs before the first save. If it makes edits it has to clear the history
    // itself, and if it loads sounds it should settle first.
    std::function<void (Machine&)> edit, before = {};
};

// Each case must change the saved bytes and make one step. Row length, swing, tempo and the chosen
// pattern are saved only while patterns are in use, so those cases call usePatterns first. The
// cases that set a step need no such setup, since the step itself puts the pattern in use.
const EditCase editCases[] {
    { "a step",          [] (Machine& m) { m.machine().patterns().edit (0, withStep (m.machine(), 1, 4, Step { 100 }), "step"); } },
    { "ratchets",        [] (Machine& m) { Step s { 100 }; s.ratchets = 3; m.machine().patterns().edit (0, withStep (m.machine(), 1, 4, s), "ratchets"); } },
    { "a probability",   [] (Machine& m) { Step s { 127 }; s.probability = 50; m.machine().patterns().edit (0, withStep (m.machine(), 0, 0, s), "probability"); } },
    { "a row length",    [] (Machine& m) { auto p = m.machine().patterns().pattern (0); p.rows[2].length = 12; m.machine().patterns().edit (0, p, "row length"); },
                         usePatterns },
    { "step and swing",  [] (Machine& m) { auto p = m.machine().patterns().pattern (0); p.stepLength = StepLength::eighth; p.swing = 60; m.machine().patterns().edit (0, p, "swing"); },
                         usePatterns },
    { "the tempo",       [] (Machine& m) { m.machine().patterns().setTempo (96.5); }, usePatterns },
    { "a pattern",       [] (Machine& m) { gesture (m.synth, "pattern", 5.0f); }, usePatterns },
    { "a knob",          [] (Machine& m) { gesture (m.synth, "vol3", 0.3f); } },
    { "a switch",        [] (Machine& m) { gesture (m.synth, "ef4", 1.0f); } },
    { "a pad's note",    [] (Machine& m) { m.machine().setPadNote (2, 60); } },
    { "General MIDI",    [] (Machine& m) { m.machine().useGeneralMidiNotes(); } },
    { "the kit's notes", [] (Machine& m) { m.machine().useKitNotes(); },
                         [] (Machine& m) { m.machine().setPadNote (0, 70); m.machine().history().clear(); } },
    { "a choke group",   [] (Machine& m) { m.machine().setChokeGroup (0, 3); } },
    { "an output",       [] (Machine& m) { m.machine().setPadOutput (1, PadOutput::own); } },
    { "every output",    [] (Machine& m) { m.machine().setEveryPadOutput (PadOutput::main); } },
    { "reverse",         [] (Machine& m) { m.machine().setPadReversed (3, true); } },
    { "layer order",     [] (Machine& m) { m.machine().setPadLayerOrder (4, LayerOrder::random); } },
    { "a kit",           [] (Machine& m) { m.machine().chooseFactoryKit (16); } },
    { "a kit step",      [] (Machine& m) { m.machine().stepKit (1); },
                         [] (Machine& m) { m.machine().chooseFactoryKit (20); m.machine().history().clear(); } },
    { "the effect kit",  [] (Machine& m) { m.machine().playEffectKit (true); } },
    { "a sample",        [] (Machine& m) { m.machine().loadPadSample (2, m.sample); } },
    { "a kit sound",     [] (Machine& m) { m.machine().resetPadToKit (2); },
                         [] (Machine& m) { m.machine().loadPadSample (2, m.sample); m.settled(); m.machine().history().clear(); } },
    { "a user kit",      [] (Machine& m) { m.machine().loadLibraryKit (*KitLibrary::find ("Mine")); } },
    { "an instrument",   [] (Machine& m) { m.machine().choosePadInstrument (0, "Cowbell"); },
                         [] (Machine& m)
                         {
                             // A kit of three instruments, so that there is another one to choose
                             // for the first pad. It has to be on disk before find looks for it,
                             // since the result is used unchecked.
                             writeHydrogenKit (m.home.hydrogenKits.getChildFile ("Three"), "Three", { { "Kick", 36, -1, { { 60.0, 0.0f, 1.0f } } },
                                                                                                       { "Snare", 38, -1, { { 300.0, 0.0f, 1.0f } } },
                                                                                                       { "Cowbell", 56, -1, { { 800.0, 0.0f, 1.0f } } } });
                             m.machine().loadLibraryKit (*KitLibrary::find ("Three"));
                             // Waits for the kit's sounds, so that the edit starts from a loaded
                             // kit, and only then clears the step that loading the kit made.
                             m.settled();
                             m.machine().history().clear();
                         } },
};
} // namespace

TEST (EditHistory, EveryEditUndoesToTheBytesBeforeAndRedoesToTheBytesAfter)
{
    for (const auto& c : editCases)
    {
        SCOPED_TRACE (c.name);
        // A new instance with a home of its own for each case, so files, kits and steps of one
        // case cannot reach the next.
        Machine m;

        if (c.before)
            c.before (m);

        const auto before = m.settled();
        c.edit (m);
        // Settling before the steps are counted also covers sounds that arrive late: their loading
        // must not add a step of its own.
        const auto after = m.settled();
        auto& history = m.machine().history();

        // Without this, an edit that did nothing would pass the comparisons below, as all the
        // saved states would be equal.
        EXPECT_NE (after, before) << "the edit changed nothing";
        EXPECT_EQ (history.numSteps(), 1) << "one edit, one step";
        EXPECT_TRUE (history.undoName().isNotEmpty());

        EXPECT_TRUE (history.undo());
        // Settled again, because going back to an earlier kit or sample may load its sounds anew.
        EXPECT_EQ (m.settled(), before) << "undo";

        EXPECT_TRUE (history.redo());
        EXPECT_EQ (m.settled(), after) << "redo";
    }
}

TEST (EditHistory, StepsAreNamedAfterWhatTheyDid)
{
    Machine m;
    // Pads count from 0, so pad 1 is the Snare. Note 37 is three octaves and one semitone above 0,
    // and with octaves named two lower it reads C#1.
    m.machine().setPadNote (1, 37);
    EXPECT_EQ (m.machine().history().undoName(), "note C#1 on Snare");

    m.machine().chooseFactoryKit (3);
    EXPECT_EQ (m.machine().history().undoName(), "kit " + juce::String (m.machine().panelTexts().kitName));

    // Parameter changes go into the same history as the controller's edits, so the latest gesture
    // gives the name, though it was made through the parameter and not the machine.
    gesture (m.synth, "vol3", 0.3f);
    EXPECT_EQ (m.machine().history().undoName(), "vol 3");

    m.machine().history().undo();
    EXPECT_EQ (m.machine().history().redoName(), "vol 3");
}

TEST (EditHistory, AnUndoWhileASampleLoadsLeavesThePadAsItWas)
{
    Machine m;
    const auto before = m.settled();

    m.machine().loadPadSample (2, m.sample);   // still loading
    // Called without settling, so the load may still be running. A sound that arrives after the
    // undo must not end up on the pad, which the settled state below would show.
    m.machine().history().undo();

    EXPECT_EQ (m.settled(), before);
    EXPECT_TRUE (m.machine().padSourceOf (2).isKit());
}

TEST (EditHistory, AnUndoToSoundsWhoseFilesHaveGoneShowsThemMissingAsARestoreWould)
{
    Machine m;
    m.machine().loadPadSample (2, m.sample);
    m.settled();
    // A second step, which replaces the sample, so that the undo has to fetch the sound from its
    // file again.
    m.machine().chooseFactoryKit (16);
    m.settled();

    // The file goes only after the sample has been loaded and replaced, so the edit itself
    // succeeded and only the way back lacks its sound.
    ASSERT_TRUE (m.sample.deleteFile());
    m.machine().history().undo();
    m.settled();

    const auto pad = m.machine().kit().pads[2];
    // The pad keeps its file as the source although nothing can be loaded. It is marked as
    // missing, and its name is shown with a question mark in front, instead of falling back to the
    // kit's sound.
    EXPECT_EQ (pad.source.kind, PadSource::Kind::file);
    EXPECT_TRUE (pad.missing);
    EXPECT_EQ (m.machine().panelTexts().padNames[2], "?Boom");
    EXPECT_EQ (m.machine().kitNumber(), DrumMachine::factoryKit);
}

TEST (EditHistory, AHostRestoreClearsTheHistory)
{
    Machine m;
    // Taken before the edits, so the restore has both a choke group and a tempo to put back.
    const auto project = m.settled();
    m.machine().setChokeGroup (0, 2);
    m.machine().patterns().setTempo (150.0);

    saved_state::restore (m.synth, project);
    EXPECT_FALSE (m.machine().history().canUndo());
    // The same bytes must come out as went in: the restore leaves no trace of the edits, and an
    // emptied history loses nothing of the project.
    EXPECT_EQ (m.settled(), project);
}
