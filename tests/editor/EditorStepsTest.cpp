// The STEPS strip: how it opens and closes, what its keys and values do to the pattern, the
// playing step, and the pattern taken out as a MIDI file, by "Export MIDI..." and by a drag.

#include "EditorTestHelpers.h"
#include "beats/Beat.h"
#include "editor/pages/ChainView.h"
#include "state/PatternMidiFile.h"

#include <string>

namespace
{
using namespace editor_testing;

/** A mouse event on a component, for a drag that began at downAt. */
juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt,
                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // One time serves as both the event's and the press's time. The last constructor argument,
    // whether the mouse was dragged, is true as soon as the position differs from downAt.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods,
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, at != downAt };
}

/** Presses the mouse on a component, moves it by dy pixels and lets go. */
void press (juce::Component& c, float dy = 0.0f)
{
    // The offset counts from the press position and grows downwards, so a negative dy is a drag
    // upwards. The component's handlers are called directly, so they have run by the time this
    // returns, without the message loop.
    const juce::Point<float> start (20.0f, 12.0f), end = start.translated (0.0f, dy);
    c.mouseDown (mouseOn (c, start, start));

    // Without movement no drag is sent, and the release then carries a false drag flag because end
    // equals start. That is how a component can tell a click from a drag.
    if (dy != 0.0f)
        c.mouseDrag (mouseOn (c, end, start));

    c.mouseUp (mouseOn (c, end, start));
}

// An open editor with the STEPS strip already showing, the starting point of the tests that work
// on the strip itself. The base class builds the editor first, which the members and the
// constructor here rely on.
struct OpenStrip : OpenEditor
{
    OpenStrip()
    {
        editor->showStepsStrip (true);
        strip.refresh();
    }

    // Reads pattern 1 in the machine rather than what the strip displays, so a test can check the
    // model and the keys separately. Both arguments count from 0: stepOf (0, 33) is step 34 of pad
    // 1.
    Step stepOf (int pad, int index) const   { return synth.machine().patterns().pattern (0).rows[(size_t) pad].steps[(size_t) index]; }

    // Initialised before the constructor's body runs but after the base class has made the editor,
    // so the reference is valid when the body calls refresh.
    StepsStrip& strip = editor->stepsStrip;
};

//==============================================================================
TEST (StepsStrip, OpensFromThePanelMenuUnderWhicheverStripIsOpenAtEveryScale)
{
    // Heights are the panel's 159, or 230 with the keyboard open, plus the strip's 104, scaled and
    // rounded down: 263 at 100 %, 263 * 75 / 100 = 197, and 334 * 2 = 668. The strip's top is in
    // unscaled panel coordinates, so it stays 159 or 230 at each scale.
    struct Row { bool keyboard; int percent, height, stripTop; };
    const Row rows[] { { false, 100, 263, 159 }, { true, 100, 334, 230 }, { false, 75, 197, 159 }, { true, 200, 668, 230 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.percent) + " %" + (row.keyboard ? ", keyboard open" : ""));
        OpenEditor open;
        auto& e = *open.editor;
        e.setScalePercent (row.percent);

        if (row.keyboard)
            OpenEditor::click (e.keyboardOffLed);

        EXPECT_FALSE (e.stepsStrip.isVisible()) << "closed at open";
        e.panelMenuChosen (Editor::stepsStripItem);

        EXPECT_TRUE (shownOnPanel (e, e.stepsStrip));
        EXPECT_EQ (e.getHeight(), row.height);
        // Integer division rounds down here too: at 75 % the width is 747, not 747.75.
        EXPECT_EQ (e.getWidth(), 997 * row.percent / 100);
        EXPECT_EQ (boundsOnPanel (e, e.stepsStrip), juce::Rectangle<int> (0, row.stripTop, 997, 104));

        const auto menu = e.makePanelMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (it.getItem().itemID == Editor::stepsStripItem)
            {
                EXPECT_EQ (it.getItem().text, "STEPS");
                EXPECT_TRUE (it.getItem().isTicked) << "ticked while open";
            }
        }

        // Its own STEPS switch closes it; the window is as it was.
        OpenEditor::click (e.stepsStrip.stepsSwitch);
        // Visibility and height are both checked, since the window has to give back the strip's
        // 104 as well as hide it: at 200 % with the keyboard open it returns from 668 to 460.
        EXPECT_FALSE (e.stepsStrip.isVisible());
        EXPECT_EQ (e.getHeight(), (row.keyboard ? 230 : 159) * row.percent / 100);
    }
}

/** The ways to the strip: the panel's STEPS switch and the panel menu's item open and close
    it; the strip's own switch closes it. */
enum class Way { panelSwitch, menuItem, stripSwitch };

const char* nameOf (Way way)
{
    return way == Way::panelSwitch ? "panel switch" : way == Way::menuItem ? "menu item" : "strip switch";
}

// Takes one of the ways once. Whether that opens or closes the strip depends on its state, so the
// caller keeps track of the order.
void use (Editor& e, Way way)
{
    switch (way)
    {
        // The panel's switch is a pair of buttons, one for lit and one for unlit. The click has to
        // go to the one that shows, as the user's would.
        case Way::panelSwitch: OpenEditor::click (e.stepsOnLed.isVisible() ? e.stepsOnLed : e.stepsOffLed); break;
        case Way::menuItem:    e.panelMenuChosen (Editor::stepsStripItem); break;
        case Way::stripSwitch: OpenEditor::click (e.stepsStrip.stepsSwitch); break;
    }
}

// Builds the menu anew on each call, so the tick reflects the state at that moment. A menu without
// the item also gives false, which the check made while the strip is open would catch.
bool stepsItemTicked (const Editor& e)
{
    const auto menu = e.makePanelMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == Editor::stepsStripItem)
            return it.getItem().isTicked;

    return false;
}

TEST (StepsStrip, ThePanelSwitchOpensAndClosesItInStepWithTheMenuItemAndTheStripsSwitch)
{
    // Each row opens and closes by its own pair of ways and at its own scale, so the LEDs, the
    // menu's tick and the window height have to agree whichever control made the change.
    struct Row { int percent; Way opens, closes; };
    const Row rows[] { { 100, Way::panelSwitch, Way::panelSwitch }, { 200, Way::panelSwitch, Way::stripSwitch },
                       { 75, Way::menuItem, Way::panelSwitch },     { 150, Way::panelSwitch, Way::menuItem } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.percent) + " %, opened by the " + nameOf (row.opens)
                      + ", closed by the " + nameOf (row.closes));
        OpenEditor open;
        auto& e = *open.editor;
        e.setScalePercent (row.percent);

        // Opening comes first and closing second on the same editor, because the second pass
        // starts from the state the first one left.
        for (const bool opens : { true, false })
        {
            use (e, opens ? row.opens : row.closes);
            EXPECT_EQ (shownOnPanel (e, e.stepsStrip), opens);
            EXPECT_EQ (e.getHeight(), (opens ? 263 : 159) * row.percent / 100);
            EXPECT_EQ (e.stepsOnLed.isVisible(), opens) << "the panel switch's LED is lit while the strip is open";
            EXPECT_EQ (e.stepsOffLed.isVisible(), ! opens);
            EXPECT_EQ (stepsItemTicked (e), opens);
        }
    }
}

TEST (StepsStrip, EveryControlLiesWholeOnTheStrip)
{
    OpenStrip open;

    // A child's bounds are in its parent's coordinates, the same space as the strip's local
    // bounds, so the two can be compared without conversion. A control that sticks out by a single
    // pixel fails.
    for (auto* control : open.strip.getChildren())
        EXPECT_TRUE (open.strip.getLocalBounds().contains (control->getBounds())) << control->getBounds().toString();
}

//==============================================================================
TEST (StepsStrip, AClickTurnsTheChosenPadsStepOnAt100AndOffAgain)
{
    OpenStrip open;
    auto& strip = open.strip;

    press (strip.stepKeys[4]);
    // Compares the whole step, not just its velocity: Step { 100 } leaves ratchets and probability
    // at their defaults, so a click that disturbed them would fail.
    EXPECT_EQ (open.stepOf (0, 4), (Step { 100 }));
    EXPECT_EQ (strip.stepKeys[4].shownStep(), (Step { 100 }));

    // Choosing a pad changes which row the sixteen keys show and edit. The same key 5 now stands
    // for step 5 of pad 3, and pad 1's step must survive what follows.
    OpenEditor::click (strip.padKeys[2]);
    EXPECT_EQ (strip.chosenPad(), 2);
    EXPECT_FALSE (strip.stepKeys[4].shownStep().isOn()) << "pad 3's row shows";
    press (strip.stepKeys[4]);
    EXPECT_EQ (open.stepOf (2, 4), (Step { 100 }));

    press (strip.stepKeys[4]);
    EXPECT_EQ (open.stepOf (2, 4), Step {}) << "off, and plain again";
    EXPECT_EQ (open.stepOf (0, 4), (Step { 100 })) << "pad 1's row untouched";
}

TEST (StepsStrip, LongerRowsHavePagesOfSixteenAndStepsPastTheRowDoNothing)
{
    OpenStrip open;
    auto& strip = open.strip;
    auto& length = strip.fields[StepsStrip::lengthValue];

    EXPECT_FALSE (strip.pageKeys[1].isEnabled()) << "a row of 16 has one page";
    // The synchronous notification calls the listeners inside setValue, so the pattern can be read
    // on the next line without running the message loop.
    length.setValue (40, juce::sendNotificationSync);
    EXPECT_EQ (open.synth.machine().patterns().pattern (0).rows[0].length, 40);
    // Forty steps fill pages of 16, 16 and 8, so the third page can be chosen and the fourth,
    // which would begin at step 49, cannot.
    EXPECT_TRUE (strip.pageKeys[2].isEnabled());
    EXPECT_FALSE (strip.pageKeys[3].isEnabled());

    OpenEditor::click (strip.pageKeys[2]);
    EXPECT_EQ (strip.shownPage(), 2);
    press (strip.stepKeys[1]);
    // The index is page times 16 plus key: 2 * 16 + 1 = 33.
    EXPECT_TRUE (open.stepOf (0, 33).isOn()) << "the page's second key is step 34";

    // Key index 8 on this page is step index 2 * 16 + 8 = 40, the first one outside a row whose
    // indices end at 39. The press below must not write there.
    EXPECT_FALSE (strip.stepKeys[8].isInRow()) << "step 41 is past the row of 40";
    press (strip.stepKeys[8]);
    EXPECT_FALSE (open.stepOf (0, 40).isOn());

    length.setValue (20, juce::sendNotificationSync);
    // Twenty steps need two pages, so the page index 2 that was showing no longer exists and the
    // strip falls back to the last one, 1.
    EXPECT_EQ (strip.shownPage(), 1) << "the page shown stays within the row";
}

TEST (StepsStrip, ADragOnALitStepSetsItsVelocity)
{
    OpenStrip open;
    auto& key = open.strip.stepKeys[0];
    press (key);

    // One pixel is one velocity unit, and each drag starts from the result of the one before, so
    // the order matters: 100 + 20 = 120, 120 + 200 is held at 127, 127 - 60 = 67, and 67 - 400 is
    // held at 1. The lower limit is 1 because a velocity of 0 would switch the step off.
    const struct { float dy; int velocity; } drags[] { { -20.0f, 120 }, { -200.0f, 127 }, { 60.0f, 67 }, { 400.0f, 1 } };

    for (const auto& drag : drags)
    {
        SCOPED_TRACE (drag.dy);
        press (key, drag.dy);
        EXPECT_EQ (open.stepOf (0, 0).velocity, drag.velocity) << "and the step stays on";
    }

    // A press without movement would have turned this step on, so the key has to tell a drag from
    // a click before it switches anything.
    press (open.strip.stepKeys[1], -30.0f);
    EXPECT_FALSE (open.stepOf (0, 1).isOn()) << "a drag on an unlit step leaves it off";
}

TEST (StepsStrip, TheStepMenuSetsRatchetsProbabilityAndAccent)
{
    OpenStrip open;
    auto& strip = open.strip;
    press (strip.stepKeys[3]);

    // An item's id is the first id of its group plus the value itself, so + 3 is three ratchets
    // and + 25 below is 25 %. Each choice changes its own field and keeps the others.
    strip.stepMenuChosen (3, StepsStrip::firstRatchetItem + 3);
    strip.stepMenuChosen (3, StepsStrip::firstProbabilityItem + 25);
    EXPECT_EQ (open.stepOf (0, 3), (Step { 100, 3, 25 }));

    strip.stepMenuChosen (3, StepsStrip::accentItem);
    EXPECT_EQ (open.stepOf (0, 3).velocity, 127);

    const auto menu = strip.makeStepMenu (3);

    // The iterator is told to go into submenus, so the ticks are checked on nested items too. Any
    // other ratchet or probability item that is ticked as well fails the test.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        const auto expected = item.itemID == StepsStrip::accentItem || item.itemID == StepsStrip::firstRatchetItem + 3
                              || item.itemID == StepsStrip::firstProbabilityItem + 25;
        EXPECT_EQ (item.isTicked, expected) << item.text;
    }

    strip.stepMenuChosen (9, StepsStrip::firstRatchetItem + 2);
    EXPECT_EQ (open.stepOf (0, 9), (Step { 100, 2, 100 })) << "a choice on an unlit step turns it on";

    // Ids that stand for no choice: 0 is what JUCE reports for a menu closed without choosing, and
    // 101 is past a probability of 100 %. Since a valid choice turns an unlit step on, step 13
    // staying off shows that they were ignored.
    for (const auto notAnItem : { 0, 2, StepsStrip::firstRatchetItem + 5, StepsStrip::firstProbabilityItem + 101 })
        strip.stepMenuChosen (12, notAnItem);

    EXPECT_FALSE (open.stepOf (0, 12).isOn()) << "a dismissed menu changes nothing";
}

TEST (StepsStrip, TheDisplaysValuesSetThePatternTheParameterAndTheClock)
{
    OpenStrip open;
    auto& fields = open.strip.fields;

    // The slider holds the enum's number as a double, hence the two casts; the text the user reads
    // comes from getTextFromValue, checked below.
    fields[StepsStrip::stepValue].setValue ((double) (int) StepLength::eighthTriplet, juce::sendNotificationSync);
    fields[StepsStrip::swingValue].setValue (66, juce::sendNotificationSync);
    fields[StepsStrip::tempoValue].setValue (174, juce::sendNotificationSync);
    EXPECT_EQ (open.synth.machine().patterns().pattern (0).stepLength, StepLength::eighthTriplet);
    EXPECT_EQ (open.synth.machine().patterns().pattern (0).swing, 66);
    EXPECT_EQ (open.synth.machine().patterns().tempo(), 174.0);
    EXPECT_EQ (fields[StepsStrip::stepValue].getTextFromValue (fields[StepsStrip::stepValue].getValue()), "1/8T");

    // Another pattern, chosen by the host: the strip shows and edits it.
    open.setParameter (Param::pattern, 5.0f);
    // The parameter counts patterns from 1, so 5 is index 4. The messages run first and the strip
    // is refreshed after them, so that it reads the new choice.
    runMessages();
    open.strip.refresh();
    EXPECT_EQ (open.strip.patternIndex(), 4);
    EXPECT_EQ (open.strip.patternName.getText(), "PATTERN 5");
    // Pattern 1 was just given a swing of 66, so the minimum here shows that the value was
    // reloaded from pattern 5 rather than left over.
    EXPECT_EQ (fields[StepsStrip::swingValue].getValue(), Pattern::minSwing);
    press (open.strip.stepKeys[0]);
    EXPECT_TRUE (open.synth.machine().patterns().pattern (4).rows[0].steps[0].isOn());
    EXPECT_FALSE (open.synth.machine().patterns().pattern (0).rows[0].steps[0].isOn());
}

TEST (StepsStrip, ThePlayKeyRunsTheClockAndThePlayingStepLights)
{
    OpenStrip open;
    auto& strip = open.strip;
    // Replaces the helper's 44100 Hz and 512 samples, so that the step lengths in samples come out
    // even.
    open.synth.prepareToPlay (48000.0, 480);

    OpenEditor::click (strip.playKey);
    EXPECT_TRUE (open.synth.machine().isClockPlaying());
    runMessages();
    EXPECT_TRUE (strip.seqSwitch.getToggleState()) << "playing switches the sequencer on";

    // At 120 BPM a sixteenth is 6000 samples: 26 blocks of 480 end inside step 3.
    juce::AudioBuffer<float> audio (2, 480);
    juce::MidiBuffer midi;

    for (int block = 0; block < 26; ++block)
        open.synth.processBlock (audio, midi);

    strip.refresh();

    // 26 * 480 = 12480 samples lies between 12000, where the third sixteenth begins, and 18000,
    // where it ends, so key index 2 and no other is lit.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (strip.stepKeys[(size_t) k].isPlayingStep(), k == 2) << "key " << k + 1;

    OpenEditor::click (strip.playKey);
    EXPECT_FALSE (open.synth.machine().isClockPlaying());
    // One more block is processed after the stop and before the refresh, so the audio side has had
    // its turn before the keys are read.
    open.synth.processBlock (audio, midi);
    strip.refresh();

    for (auto& key : strip.stepKeys)
        EXPECT_FALSE (key.isPlayingStep()) << "nothing lit once stopped";
}

//==============================================================================
std::vector<int> notesIn (const juce::MemoryBlock& bytes)
{
    // The stream reads the caller's bytes without copying them, so they must outlive it; they do,
    // as the stream is local to this function.
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;
    EXPECT_TRUE (file.readFrom (in));
    std::vector<int> notes;

    // Notes are collected track by track, in the order of the events within each track. JUCE does
    // not count a note-on of velocity 0 as a note-on, so releases written that way are left out.
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* event : *file.getTrack (t))
            if (event->message.isNoteOn())
                notes.push_back (event->message.getNoteNumber());

    return notes;
}

TEST (StepsStrip, ExportWritesThePatternOnTheKitsCurrentNotes)
{
    OpenStrip open;
    press (open.strip.stepKeys[0]);
    OpenEditor::click (open.strip.padKeys[1]);
    press (open.strip.stepKeys[4]);

    // Pad 2 moved to note 50 in the KEYMAP view.
    open.synth.machine().setPadNote (1, 50);

    bool exportItem = false;
    const auto menu = open.strip.makePatternMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        exportItem = exportItem || (it.getItem().itemID == StepsStrip::exportMidiItem && it.getItem().text == "Export MIDI...");

    EXPECT_TRUE (exportItem);

    const auto file = juce::File::createTempFile (".mid");
    // An assertion rather than an expectation: if nothing was written, there is no point in
    // reading the file back.
    ASSERT_TRUE (open.strip.exportPatternTo (file));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // Pad 1 plays on step 1 and pad 2 on step 5, so 36 comes before 50. The 50 was set after the
    // step was placed, which shows that notes are looked up at export and not stored with the
    // steps.
    EXPECT_EQ (notesIn (written), (std::vector<int> { 36, 50 }));
    file.deleteFile();
}

TEST (StepsStrip, AVelocityDragIsOneStepThatCtrlZTakesBackWhole)
{
    OpenStrip open;
    auto& key = open.strip.stepKeys[0];
    auto& history = open.synth.machine().history();
    // Sends a key to the editor with the command modifier, which is Ctrl on Linux, plus any extra
    // modifiers, and returns whether the editor consumed it.
    const auto ctrl = [&open] (int code, juce::ModifierKeys extra = {})
    {
        return open.editor->keyPressed (juce::KeyPress (code, juce::ModifierKeys (juce::ModifierKeys::commandModifier | extra.getRawFlags()), 0));
    };

    press (key);
    const juce::Point<float> start (20.0f, 12.0f);
    // The events are sent one by one because press makes a single move, while this test needs
    // several within one gesture. The offsets count from the press, so the last one decides: 100 +
    // 20 = 120, not 100 + 35.
    key.mouseDown (mouseOn (key, start, start));

    for (const auto dy : { -5.0f, -10.0f, -20.0f })
        key.mouseDrag (mouseOn (key, start.translated (0.0f, dy), start));

    key.mouseUp (mouseOn (key, start.translated (0.0f, -20.0f), start));
    ASSERT_EQ (open.stepOf (0, 0).velocity, 120);
    EXPECT_EQ (history.undoName(), "velocity of step 1 on Kick1");
    EXPECT_EQ (history.numSteps(), 2) << "the click and the drag";

    // Played in order on one history: undo the drag (100), undo the click (0, off), redo the click
    // with Ctrl-Y (100), redo the drag with Ctrl-Shift-Z (120).
    const struct { int code; juce::ModifierKeys extra; int velocity; } keys[] {
        { 'z', {}, 100 }, { 'z', {}, 0 }, { 'y', {}, 100 }, { 'z', juce::ModifierKeys::shiftModifier, 120 },
    };

    for (const auto& k : keys)
    {
        EXPECT_TRUE (ctrl (k.code, k.extra));
        open.strip.refresh();
        EXPECT_EQ (open.stepOf (0, 0).velocity, k.velocity) << (char) k.code;
        EXPECT_EQ (key.shownStep().velocity, k.velocity) << "the key shows what the pattern holds";
    }

    EXPECT_FALSE (open.editor->keyPressed (juce::KeyPress ('z', {}, 0))) << "a plain z is the keyboard's";
}

namespace
{
/** Whether a menu has the item, enabled. */
bool isEnabled (const juce::PopupMenu& menu, int id)
{
    // Searches submenus as well. An item that is not in the menu gives false just like a disabled
    // one, so a false result does not tell the two apart.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().isEnabled;

    return false;
}

// Draws a row as text, x for a step that is on and a dot for one that is off. The text is as long
// as the row, so comparing two of them compares their lengths too.
std::string rowOf (const OpenStrip& open, int pattern, int pad)
{
    const auto row = open.synth.machine().patterns().pattern (pattern).rows[(size_t) pad];
    std::string s;

    for (int i = 0; i < row.length; ++i)
        s += row.steps[(size_t) i].isOn() ? 'x' : '.';

    return s;
}
} // namespace

TEST (StepsStrip, ThePadKeysMenuAndThePatternMenuOfferTheToolsEachAStepCtrlZTakesBack)
{
    OpenStrip open;
    auto& strip = open.strip;
    const auto undo = [&open] { open.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)); };

    EXPECT_FALSE (isEnabled (strip.makeRowMenu (0), StepsStrip::pasteRowItem)) << "nothing copied yet";
    // A fill's id is the first id plus 100 times the hits plus the rotation. With 16 steps the
    // last one offered is 16 hits rotated by 15; 17 hits do not fit the row.
    EXPECT_TRUE (isEnabled (strip.makeRowMenu (0), StepsStrip::firstEuclideanItem + 100 * 16 + 15));
    EXPECT_FALSE (isEnabled (strip.makeRowMenu (0), StepsStrip::firstEuclideanItem + 100 * 17));

    strip.rowMenuChosen (0, StepsStrip::firstEuclideanItem + 100 * 3 + 2);   // 3 over 16, rotated by 2
    // Unrotated, the three hits fall on indices 0, 6 and 11, with gaps of 6, 5 and 5; rotated by 2
    // they are on 2, 8 and 13.
    EXPECT_EQ (rowOf (open, 0, 0), "..x.....x....x..");
    EXPECT_EQ (strip.stepKeys[2].shownStep().velocity, 100) << "the keys show the fill";

    strip.rowMenuChosen (0, StepsStrip::shiftEarlierItem);
    EXPECT_EQ (rowOf (open, 0, 0), ".x.....x....x...");
    strip.rowMenuChosen (0, StepsStrip::copyRowItem);
    ASSERT_TRUE (isEnabled (strip.makeRowMenu (2), StepsStrip::pasteRowItem));
    strip.rowMenuChosen (2, StepsStrip::pasteRowItem);
    EXPECT_EQ (rowOf (open, 0, 2), rowOf (open, 0, 0));

    // Takes back the paste, and the next undo takes back the shift. The copy made between them
    // changes no pattern and so is no step in the history.
    undo();
    EXPECT_EQ (rowOf (open, 0, 2), "................");
    undo();
    EXPECT_EQ (rowOf (open, 0, 0), "..x.....x....x..");

    // The pattern: copied, pasted into pattern 3, duplicated into the next empty one, which shows.
    EXPECT_FALSE (isEnabled (strip.makePatternMenu(), StepsStrip::pastePatternItem));
    strip.patternMenuChosen (StepsStrip::copyPatternItem);
    strip.patternField().setValue (3, juce::sendNotificationSync);
    strip.patternMenuChosen (StepsStrip::pastePatternItem);
    EXPECT_EQ (rowOf (open, 2, 0), "..x.....x....x..");

    strip.patternMenuChosen (StepsStrip::duplicatePatternItem);
    // Pattern 3 was showing and pattern 4 was empty, so the copy lands at index 3 and the strip
    // moves on to it.
    EXPECT_EQ (strip.patternIndex(), 3);
    EXPECT_EQ (rowOf (open, 3, 0), "..x.....x....x..");

    strip.patternMenuChosen (StepsStrip::clearPatternItem);
    EXPECT_FALSE (open.synth.machine().patterns().pattern (3).hasSteps());
    undo();
    EXPECT_TRUE (open.synth.machine().patterns().pattern (3).hasSteps());
}

TEST (StepsStrip, DraggingThePatternsNameDropsTheSameFile)
{
    OpenStrip open;
    press (open.strip.stepKeys[0]);

    const auto folder = juce::File::createTempFile ("");
    open.strip.dragFolder = folder;
    juce::StringArray dragged;
    // Takes the place of the real drag out of the window: it records the paths and reports
    // success, so the test needs no drop target.
    open.strip.dragFilesOut = [&dragged] (const juce::StringArray& files) { dragged = files; return true; };

    press (open.strip.patternName, 30.0f);

    ASSERT_EQ (dragged.size(), 1);
    const juce::File file (dragged[0]);
    EXPECT_EQ (file, folder.getChildFile ("Pattern 1.mid"));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, open.strip.patternMidi());
    EXPECT_EQ (notesIn (written), (std::vector<int> { 36 }));

    dragged.clear();
    int clicks = 0;
    // Replacing the handler keeps a popup menu from opening during the test and counts the clicks
    // instead.
    open.strip.patternName.onClick = [&clicks] { ++clicks; };   // the menu's opening
    press (open.strip.patternName);
    EXPECT_TRUE (dragged.isEmpty()) << "a click is no drag";
    EXPECT_EQ (clicks, 1);
    folder.deleteRecursively();
}
} // namespace

TEST (StepsStrip, FactoryBeatsOfferEveryStyleAndPutTheBeatIntoTheShownPatternAsAStepCtrlZTakesBack)
{
    OpenStrip open;
    auto& strip = open.strip;
    const auto& all = beats::factoryBeats();

    // A submenu per style, in the library's order, with its beats.
    const auto menu = strip.makePatternMenu();
    // Points into a submenu owned by the menu above, so that menu has to stay alive while this is
    // used.
    const juce::PopupMenu* beatsMenu = nullptr;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Factory beats")
            beatsMenu = it.getItem().subMenu.get();

    ASSERT_NE (beatsMenu, nullptr);
    std::vector<std::string> offered;

    for (juce::PopupMenu::MenuItemIterator style (*beatsMenu); style.next();)
        for (juce::PopupMenu::MenuItemIterator beat (*style.getItem().subMenu); beat.next();)
        {
            // The beat's place in the library is its id less the first beat id. An id below that
            // would wrap round to a huge unsigned number, so the one assertion below catches both
            // ends of the range.
            const auto index = (size_t) (beat.getItem().itemID - StepsStrip::firstBeatItem);
            ASSERT_LT (index, all.size());
            EXPECT_EQ (style.getItem().text + "/" + beat.getItem().text, juce::String (all[index].path()));
            offered.push_back (all[index].path());
        }

    EXPECT_EQ (offered.size(), all.size());

    // Into the pattern shown, the keys and values showing it; Ctrl-Z takes it back whole.
    strip.patternField().setValue (6, juce::sendNotificationSync);
    // The pointer found lies in the library's own array, so subtracting the array's start gives
    // the index that the menu id is built from.
    const auto house = (int) (beats::findBeat ("House/Main") - all.data());
    strip.patternMenuChosen (StepsStrip::firstBeatItem + house);

    EXPECT_EQ (rowOf (open, 5, 0), "x...x...x...x...") << "the kick on Kick1";
    EXPECT_FALSE (open.synth.machine().patterns().pattern (0).hasSteps());
    EXPECT_TRUE (strip.stepKeys[0].shownStep().isOn());
    EXPECT_EQ (juce::roundToInt (strip.fields[4].getValue()), 124) << "the tempo shows";

    open.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_FALSE (open.synth.machine().patterns().pattern (5).hasSteps());
    // The tempo belongs to the whole set of patterns and not to the one being filled, yet the same
    // single undo has to restore it.
    EXPECT_DOUBLE_EQ (open.synth.machine().patterns().tempo(), ClockTempo::initial);
}

TEST (StepsStrip, TheChainViewEditsTheChainEachEditAStepCtrlZTakesBack)
{
    OpenStrip open;
    auto& strip = open.strip;
    auto& view = *strip.chainView;
    auto& machine = open.synth.machine();
    const auto undo = [&open] { open.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)); };
    // Writes the chain as text, pattern number from 1, then x, then bars: an entry with pattern
    // index 2 and 4 bars reads 3x4.
    const auto entries = [&machine]
    {
        const auto chain = machine.patterns().chain();
        std::string s;

        for (int i = 0; i < chain.size; ++i)
            s += (i > 0 ? " " : "") + std::to_string (chain.entries[(size_t) i].pattern + 1) + "x" + std::to_string (chain.entries[(size_t) i].bars);

        return s;
    };

    strip.patternMenuChosen (StepsStrip::showChainItem);
    ASSERT_TRUE (strip.isShowingChain());
    EXPECT_FALSE (strip.patternField().isVisible());
    EXPECT_FALSE (isEnabled (view.makeMenu(), ChainView::deleteItem)) << "an empty chain has no entry to delete";

    // Two entries, the second made pattern 3 for 4 bars by its values, then moved up.
    view.menuChosen (ChainView::insertItem);
    // An insertion adds pattern 1 for one bar and shows the new entry, so the values set below
    // edit the second entry and not the first.
    view.menuChosen (ChainView::insertItem);
    EXPECT_EQ (entries(), "1x1 1x1");
    EXPECT_EQ (view.shownEntry(), 1);
    view.fields[ChainView::patternValue].setValue (3, juce::sendNotificationSync);
    view.fields[ChainView::barsValue].setValue (4, juce::sendNotificationSync);
    EXPECT_EQ (entries(), "1x1 3x4");
    view.menuChosen (ChainView::moveUpItem);
    EXPECT_EQ (entries(), "3x4 1x1");
    // The shown entry follows the one that moved, so the deletion further down removes 3x4 and not
    // 1x1.
    EXPECT_EQ (view.shownEntry(), 0);

    view.menuChosen (ChainView::holdItem);
    EXPECT_FALSE (machine.patterns().chain().loops);
    view.menuChosen (ChainView::deleteItem);
    EXPECT_EQ (entries(), "1x1");

    // The three undos run backwards through the deletion, the hold and the move, so each is shown
    // to be a history step of its own.
    undo();
    EXPECT_EQ (entries(), "3x4 1x1");
    undo();
    EXPECT_TRUE (machine.patterns().chain().loops);
    undo();
    EXPECT_EQ (entries(), "1x1 3x4");

    // From the patterns in use: pattern 2 of two bars of eighths, pattern 5 of one.
    Pattern two;
    // Sixteen steps of an eighth last two bars, while pattern 5 keeps the default step length and
    // lasts one; hence 2x2 and 5x1. One lit step is enough for a pattern to be in use, and the
    // empty patterns are left out.
    two.stepLength = StepLength::eighth;
    two.rows[0].steps[0].velocity = 100;
    machine.patterns().edit (1, two, "pattern");
    Pattern five;
    five.rows[3].steps[9].velocity = 100;
    machine.patterns().edit (4, five, "pattern");
    view.menuChosen (ChainView::fromPatternsItem);
    EXPECT_EQ (entries(), "2x2 5x1");

    // CHAIN is the parameter; while it is on, Export MIDI writes the chain.
    EXPECT_EQ (strip.patternFileName(), "Pattern 1.mid");
    view.chainSwitch().setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (open.synth.parameters.isChain.load());
    EXPECT_EQ (strip.patternFileName(), "Chain.mid");
    // The 2 in 2x2 counts bars, not repeats: pattern 2 fills them in one pass, so its kick appears
    // once.
    EXPECT_EQ (notesIn (strip.patternMidi()), (std::vector<int> { 36, 41 })) << "pattern 2's kick, then pattern 5's fourth pad";

    view.menuChosen (ChainView::showPatternItem);
    EXPECT_FALSE (strip.isShowingChain());
    EXPECT_TRUE (strip.patternField().isVisible());
}

TEST (StepsStrip, ThePatternMenuSetsTheHumanizeEachAStep)
{
    OpenStrip open;
    auto& strip = open.strip;
    // Reads the pattern afresh at each call, so every check sees the state after the latest choice
    // or undo.
    const auto humanize = [&open] { return open.synth.machine().patterns().pattern (0).humanize; };

    EXPECT_FALSE (isEnabled (strip.makePatternMenu(), StepsStrip::newDrawItem)) << "no humanize to draw again";
    strip.patternMenuChosen (StepsStrip::firstVelocitySpreadItem + 15);
    strip.patternMenuChosen (StepsStrip::firstTimingSpreadItem + 10);
    // The fields are velocity spread, timing spread and seed. Choosing the spreads leaves the seed
    // at 0, so the nonzero seed after the new draw must come from that choice.
    EXPECT_TRUE (humanize() == (Pattern::Humanize { 15, 10, 0 }));

    strip.patternMenuChosen (StepsStrip::newDrawItem);
    EXPECT_NE (humanize().seed, 0u);
    EXPECT_EQ (open.synth.machine().history().undoName(), "new humanize draw");

    // The first undo takes back the draw and the second the timing spread, which leaves the
    // velocity spread of 15 with a seed of 0.
    open.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    open.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE (humanize() == (Pattern::Humanize { 15, 0, 0 }));
}
