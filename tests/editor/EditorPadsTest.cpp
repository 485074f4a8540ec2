// The pad controls: pad triggers that play on the next block, the note menus that retarget a pad,
// the kit and machine menus, and the on-screen keyboard's settings.

#include "EditorTestHelpers.h"
#include "model/NoteName.h"
#include "AudioTestHelpers.h"

#include <map>

namespace
{
using namespace editor_testing;
using testing_audio::Note;

constexpr int blockSize = 512;
// This is 32 whole blocks of 512, about 0.37 s at 44100 Hz. Renders are compared sample by sample,
// so both sides of a comparison have to use this same length.
constexpr int length = 16384;
// 0.2 * 127 = 25.4, which rounds to 25.
constexpr int menuVelocity = 25;   // a pad click's velocity 0.2, as a MIDI byte

/** Renders what a processor's pending keyboard events (and the notes given) play, from one block on. */
juce::AudioBuffer<float> renderFromNow (ZumbeloProcessor& synth, const std::vector<Note>& notes = {})
{
    return testing_audio::render (synth, notes, length, 44100.0, blockSize, 2, false);
}

/** What pad k sounds like on its own: a fresh processor, the pad's factory note, the click's velocity. */
juce::AudioBuffer<float> padAlone (int k)
{
    // A separate processor keeps whatever a test did to its own one, such as moved notes, a
    // reversed pad or keys still held, out of the reference sound. It has to be prepared before it
    // renders.
    ZumbeloProcessor reference;
    reference.prepareToPlay (44100.0, blockSize);
    return renderFromNow (reference, { { DrumMachine::defaultPadNote[(size_t) k], menuVelocity } });
}

// Gives the largest absolute sample difference over channels 0 and 1, so one stray sample is
// enough to fail a comparison. Both buffers need two channels, and b must be at least as long as
// a.
float difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The subtraction is done in a copy, as callers go on using both buffers. Adding b with gain
    // -1 leaves a - b: samples of 0.50 and 0.48 leave 0.02.
    juce::AudioBuffer<float> d (a);
    for (int ch = 0; ch < d.getNumChannels(); ++ch)
        d.addFrom (ch, 0, b, ch, 0, d.getNumSamples(), -1.0f);
    return std::max (d.getMagnitude (0, 0, d.getNumSamples()), d.getMagnitude (1, 0, d.getNumSamples()));
}

//==============================================================================
TEST (PadTriggers, AClickOnAPadPlaysThatPadOnTheNextBlock)
{
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE ("pad " + std::to_string (k + 1));
        // A new editor and processor for each pad, so that the held key and ringing tail of the
        // previous pad cannot mix into this one's render.
        OpenEditor open;
        NoteRecorder notes (open.synth.keyboardState);

        OpenEditor::click (open.editor->padsPage.numberButton[(size_t) k]);

        // This has to be fatal, because the checks below index the first event.
        ASSERT_EQ (notes.events.size(), 1u) << "a note-on and no note-off";
        EXPECT_TRUE (notes.events[0].on);
        EXPECT_EQ (notes.events[0].channel, 1);
        EXPECT_EQ (notes.events[0].note, DrumMachine::defaultPadNote[(size_t) k]);
        EXPECT_FLOAT_EQ (notes.events[0].velocity, 0.2f);

        // No notes are passed in: the only thing that can sound is the event the click left
        // waiting in the keyboard state.
        const auto played = renderFromNow (open.synth);
        const auto expected = padAlone (k);
        // Without this check two silent buffers would count as equal below, and a pad that plays
        // nothing would pass.
        EXPECT_GT (testing_audio::peak (expected, 0), 0.01f);
        EXPECT_LT (difference (played, expected), 1.0e-4f) << "the click sounds as the pad's own note at velocity 25";
        // Checked after the render, so playing the block must not have released the key either.
        EXPECT_TRUE (open.synth.keyboardState.isNoteOn (1, DrumMachine::defaultPadNote[(size_t) k])) << "its key stays down";
    }
}

TEST (PadTriggers, TheNameButtonsTriggerToo)
{
    OpenEditor open;
    NoteRecorder notes (open.synth.keyboardState);

    // All eight clicks go to one editor, so the recorder also shows that the events arrive in
    // click order, one for each pad.
    for (size_t k = 0; k < 8; ++k)
        OpenEditor::click (open.editor->keymapPage.nameButton[k]);

    ASSERT_EQ (notes.events.size(), 8u);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (notes.events[k].note, DrumMachine::defaultPadNote[k]);

    // A pad button has to fire when the mouse goes down, or the sound would wait for the release.
    // The note button keeps the ordinary click on release.
    EXPECT_TRUE (open.editor->keymapPage.nameButton[0].getTriggeredOnMouseDown());
    EXPECT_TRUE (open.editor->padsPage.numberButton[7].getTriggeredOnMouseDown());
    EXPECT_FALSE (open.editor->keymapPage.noteButton[0].getTriggeredOnMouseDown());
}

TEST (PadTriggers, TwoPadsOnOneNoteBothSound)
{
    OpenEditor open;
    open.editor->noteMenuChosen (2, 2);   // pad 2 onto "C1", pad 1's note
    // Pads count from 1 in noteMenuChosen and from 0 in livePads, so pad 2 is index 1. The rest of
    // the test means nothing unless both pads share the note, hence the fatal check.
    ASSERT_EQ (open.synth.engine.livePads[1].note.load(), 36);

    OpenEditor::click (open.editor->padsPage.numberButton[0]);
    const auto played = renderFromNow (open.synth);

    // The result is a mix of the two pads' own sounds: fit played = a * pad1 + b * pad2.
    const auto one = padAlone (0), two = padAlone (1);
    // Sums the products of matching samples over both channels. The sum runs over 32768 products,
    // so it is kept in double to avoid losing the small ones.
    const auto dot = [] (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        double s = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < x.getNumSamples(); ++i)
                s += (double) x.getSample (ch, i) * (double) y.getSample (ch, i);
        return s;
    };

    // Least squares: the best a and b satisfy q1 = a * p11 + b * p12 and q2 = a * p12 + b * p22.
    // The cross term p12 is needed because two drum sounds are not orthogonal.
    const auto p11 = dot (one, one), p22 = dot (two, two), p12 = dot (one, two);
    const auto q1 = dot (played, one), q2 = dot (played, two);
    // The pair is solved by Cramer's rule. With p11 = 4, p22 = 1, p12 = 1, q1 = 5 and q2 = 2, det
    // is 3 and both a and b come out as 1. det is zero only if one sound is a multiple of the
    // other, or silent.
    const auto det = p11 * p22 - p12 * p12;
    const auto a = (q1 * p22 - q2 * p12) / det, b = (q2 * p11 - q1 * p12) / det;

    // A silent pad would get a weight near 0. The bound sits well below 1, so the test does not
    // insist that the mix keeps each pad at its full solo level.
    EXPECT_GT (a, 0.3) << "pad 1 sounds";
    EXPECT_GT (b, 0.3) << "pad 2 sounds";
    EXPECT_NEAR (a, b, 0.05) << "at one velocity";

    // Rebuilds the mix from the two weights. What remains after subtracting it from the render is
    // sound that neither pad accounts for, and it must stay under 1% of the render's peak.
    auto fitted = one;
    fitted.applyGain ((float) a);
    for (int ch = 0; ch < 2; ++ch)
        fitted.addFrom (ch, 0, two, ch, 0, two.getNumSamples(), (float) b);
    EXPECT_LT (difference (played, fitted), 0.01f * testing_audio::peak (played, 0)) << "and nothing else";
}

//==============================================================================
struct NoteChoice
{
    int pad;            // 1 to 8
    // Item 1 is "Default"; from item 2 on, the note is the item plus 34, so item 2 is note 36 and
    // item 49 is note 83.
    int item;           // note menu item id
    int expectedNote;
    const char* expectedText;
};

TEST (NoteMenu, ChoicesRetargetThePadAndItsButton)
{
    // In the expected names the octave number goes up at A, not at C: 36 is "C1", but 45 is
    // already "A2" and 47 "B2". Likewise 83 reads "B5".
    const NoteChoice choices[] {
        { 6, 1,  45, "A2" },   // "Default" of pad 6
        { 3, 49, 83, "B5" },
        { 1, 2,  36, "C1" },
        { 8, 11, 45, "A2" },
        { 4, 13, 47, "B2" },
    };

    for (const auto& c : choices)
    {
        SCOPED_TRACE ("pad " + std::to_string (c.pad) + ", item " + std::to_string (c.item));
        // Each choice starts from the factory notes, so no row depends on the one before it.
        OpenEditor open;
        const auto k = (size_t) (c.pad - 1);

        if (c.item == 1)
            open.editor->noteMenuChosen (c.pad, 30);   // away first, so that "Default" has to bring it back

        open.editor->noteMenuChosen (c.pad, c.item);

        EXPECT_EQ (open.synth.engine.livePads[k].note.load(), c.expectedNote);
        EXPECT_EQ (open.editor->keymapPage.noteButton[k].getButtonText(), c.expectedText);

        // The pad answers to its new note.
        NoteRecorder none (open.synth.keyboardState);
        const auto played = renderFromNow (open.synth, { { c.expectedNote, 100 } });
        EXPECT_GT (testing_audio::peak (played, 0), 0.01f);
    }
}

TEST (NoteMenu, TheChokeSubmenuSetsThePadsGroupAndNothingElse)
{
    OpenEditor open;
    // Choke items count up from this id, and the offset is the group: none + 1 is group 1, and the
    // item itself is group 0, no choke.
    constexpr auto none = Editor::firstChokeItem;

    open.editor->noteMenuChosen (6, none + 1);
    open.editor->noteMenuChosen (7, none + 1);
    // Pad 8 goes to group 4 and then back to none. If the second choice were ignored, it would end
    // at 4 instead of 0.
    open.editor->noteMenuChosen (8, none + 4);
    open.editor->noteMenuChosen (8, none);
    open.editor->noteMenuChosen (2, none + 5);   // past the last group: no item of the menu

    const std::array<int, 8> expected { 0, 0, 0, 0, 0, 1, 1, 0 };

    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (open.synth.engine.livePads[k].chokeGroup.load(), expected[k]) << "pad " << k + 1;
        // Notes and choke groups are chosen through the same noteMenuChosen, so a choke id
        // mistaken for a note id would show up here as a moved pad.
        EXPECT_EQ (open.synth.engine.livePads[k].note.load(), DrumMachine::defaultPadNote[k]) << "pad " << k + 1;
    }
}

TEST (NoteMenu, ZumbeloMultisOutputSubmenuSendsAPadOrEveryPadAndZumbeloHasNone)
{
    // The items of a pad's "Output" submenu, with a tick where the pad stands.
    const auto outputItems = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // This iterator stays on the top level of the menu, so the "Output" entry is found there
        // and its submenu is walked by a second iterator. Separators are skipped because they have
        // no text to compare.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == "Output" && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    if (! sub.getItem().isSeparator)
                        items.add (sub.getItem().text + (sub.getItem().isTicked ? " *" : ""));

        return items;
    };

    {
        OpenEditor zumbelo;
        EXPECT_TRUE (outputItems (zumbelo.editor->makePadMenu (3)).isEmpty()) << "Zumbelo has one output";
    }

    OpenEditor open (ZumbeloProcessor::Edition::multiOutput);
    auto& e = *open.editor;
    // The third entry carries the pad's own name: "Tom1" for pad 3, and "Crash" for pad 8 at the
    // end of the test.
    EXPECT_EQ (outputItems (e.makePadMenu (3)),
               (juce::StringArray { "Auto *", "Main", "Tom1", "All pads to their own outputs", "All pads to Main" }));

    const auto automatic = PadOutput::automatic, toMain = PadOutput::main, own = PadOutput::own;
    using Outputs = std::array<PadOutput, 8>;
    // The steps build on each other, so each row lists all eight pads as the earlier rows left
    // them. The two "All pads" items change every pad, whichever pad's menu they were chosen from:
    // pad 5 and pad 8 here.
    const struct { const char* what; int pad, item; Outputs expected; } steps[] {
        { "pad 3 to Main",          3, Editor::firstOutputItem + (int) PadOutput::main,      { automatic, automatic, toMain, automatic, automatic, automatic, automatic, automatic } },
        { "every pad to its own",   5, Editor::allPadsOwnItem,                               { own, own, own, own, own, own, own, own } },
        { "pad 2 back to Auto",     2, Editor::firstOutputItem + (int) PadOutput::automatic, { own, automatic, own, own, own, own, own, own } },
        { "every pad to Main",      8, Editor::allPadsMainItem,                              { toMain, toMain, toMain, toMain, toMain, toMain, toMain, toMain } },
        { "pad 8 to its own",       8, Editor::firstOutputItem + (int) PadOutput::own,       { toMain, toMain, toMain, toMain, toMain, toMain, toMain, own } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        e.noteMenuChosen (step.pad, step.item);

        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_EQ (open.synth.machine().padOutputOf ((int) k), step.expected[k]) << "pad " << k + 1;
            EXPECT_EQ (open.synth.engine.livePads[k].note.load(), DrumMachine::defaultPadNote[k]) << "pad " << k + 1;
        }
    }

    EXPECT_EQ (outputItems (e.makePadMenu (8)), (juce::StringArray { "Auto", "Main", "Crash *", "All pads to their own outputs", "All pads to Main" }));
}

/** Every item of a menu and of its submenus, by id: its text, and a star where it is ticked. */
std::map<int, juce::String> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, juce::String> items;

    // The second argument makes the iterator enter submenus. Entries with id 0 are left out, since
    // that id stands for no choice.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (const auto& item = it.getItem(); item.itemID != 0)
        {
            // Checked before the insertion, because a repeated id would silently overwrite the
            // first entry in the map.
            EXPECT_EQ (items.count (item.itemID), 0u) << "item " << item.itemID << " twice: " << item.text;
            items[item.itemID] = item.text + (item.isTicked ? " *" : "");
        }

    return items;
}

TEST (NoteMenu, ReverseAndLayersSetThePadAndTickWhereItStands)
{
    OpenEditor open;
    auto& e = *open.editor;
    constexpr auto inTurn = Editor::firstLayerOrderItem + (int) LayerOrder::inTurn;
    constexpr auto random = Editor::firstLayerOrderItem + (int) LayerOrder::random;

    // Reverse is a toggle, so choosing it twice on pad 3 brings the pad back, while the layer
    // items each set one fixed order. Entries left out of an array are false: { true } means pad 1
    // alone, {} means no pad.
    const struct { const char* what; int pad, item; std::array<bool, 8> reversed; std::array<bool, 8> atRandom; } steps[] {
        { "pad 3 reversed",          3, Editor::reverseItem, { false, false, true }, {} },
        { "pad 8 takes its layers at random", 8, random,     { false, false, true }, { false, false, false, false, false, false, false, true } },
        { "pad 1 reversed too",      1, Editor::reverseItem, { true, false, true },  { false, false, false, false, false, false, false, true } },
        { "pad 3 forwards again",    3, Editor::reverseItem, { true },               { false, false, false, false, false, false, false, true } },
        { "pad 8 in turn again",     8, inTurn,              { true },               {} },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        e.noteMenuChosen (step.pad, step.item);

        for (size_t k = 0; k < 8; ++k)
        {
            SCOPED_TRACE ("pad " + std::to_string (k + 1));
            EXPECT_EQ (open.synth.machine().isPadReversed ((int) k), step.reversed[k]);
            EXPECT_EQ (open.synth.machine().padLayerOrder ((int) k), step.atRandom[k] ? LayerOrder::random : LayerOrder::inTurn);
            EXPECT_EQ (open.synth.engine.livePads[k].note.load(), DrumMachine::defaultPadNote[k]);

            // The menu is built anew after each step, as its ticks show the state at the time it
            // was made. The map is not const, because operator[] inserts; a missing item then
            // gives an empty text and fails the comparison.
            auto items = itemsOf (e.makePadMenu ((int) k + 1));
            EXPECT_EQ (items[Editor::reverseItem], step.reversed[k] ? "Reverse *" : "Reverse");
            EXPECT_EQ (items[inTurn], step.atRandom[k] ? "In turn" : "In turn *");
            EXPECT_EQ (items[random], step.atRandom[k] ? "Random *" : "Random");
        }
    }
}

TEST (NoteMenu, AReversedPadPlaysItsTailFirst)
{
    OpenEditor open;
    open.editor->noteMenuChosen (1, Editor::reverseItem);

    // A kick hits hardest at its start; backwards it starts in its quiet tail.
    const auto forwards = padAlone (0);
    const auto backwards = renderFromNow (open.synth, { { DrumMachine::defaultPadNote[0], menuVelocity } });
    // Looks only at the first 512 samples of the left channel, about 12 ms, where a hit and a
    // fading tail differ most.
    const auto start = [] (const juce::AudioBuffer<float>& audio) { return audio.getMagnitude (0, 0, blockSize); };

    // Makes sure the forward hit is loud at its start, so that a tenth of it is a meaningful limit
    // for the reversed one.
    EXPECT_GT (start (forwards), 0.05f);
    EXPECT_LT (start (backwards), 0.1f * start (forwards));
}

TEST (NoteMenu, NoTwoItemsOfAPadsMenuShareAnId)
{
    // Zumbelo Multi's menu, the fullest: notes, every pad's notes, choke, reverse, layers, outputs, sound.
    OpenEditor open (ZumbeloProcessor::Edition::multiOutput);

    for (int pad = 1; pad <= 8; ++pad)
    {
        SCOPED_TRACE ("pad " + std::to_string (pad));
        // The check for repeated ids happens inside itemsOf. The counts below make sure that the
        // menu really had its items, since an empty one would have no repeats either.
        const auto items = itemsOf (open.editor->makePadMenu (pad));
        EXPECT_EQ (items.count (Editor::reverseItem), 1u);
        EXPECT_EQ (items.count (Editor::allPadsMainItem), 1u);
    }
}

TEST (NoteMenu, AllPadsGoToGeneralMidiNotesAndBackToTheKits)
{
    OpenEditor open;
    // Searches the top level only, so both items have to stand directly in the pad's menu and not
    // in a submenu.
    const auto menuHas = [&open] (int item)
    {
        const auto menu = open.editor->makePadMenu (4);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == item)
                return true;

        return false;
    };
    EXPECT_TRUE (menuHas (Editor::generalMidiNotesItem));
    EXPECT_TRUE (menuHas (Editor::kitNotesItem));

    // Chosen from pad 4's menu, yet all eight pads move.
    open.editor->noteMenuChosen (4, Editor::generalMidiNotesItem);

    // TR8 Kit1: Kick1, Snare, Tom1, Tom2, Clap, OH, CH, Crash.
    const std::array<juce::String, 8> generalMidi { "C1", "D1", "D2", "F1", "D#1", "A#2", "F#1", "C#2" };

    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (open.editor->keymapPage.noteButton[k].getButtonText(), generalMidi[k]) << "pad " << k + 1;

    // A hit on 42 plays the closed hat, as its own note played it before.
    EXPECT_LT (difference (renderFromNow (open.synth, { { 42, menuVelocity } }), padAlone (6)), 1.0e-6f);

    open.editor->noteMenuChosen (4, Editor::kitNotesItem);

    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (open.synth.engine.livePads[k].note.load(), DrumMachine::defaultPadNote[k]);
        EXPECT_EQ (open.editor->keymapPage.noteButton[k].getButtonText(),
                   juce::String (noteName (DrumMachine::defaultPadNote[k]))) << "pad " << k + 1;
    }
}

TEST (NoteMenu, ADismissedMenuChangesNothing)
{
    OpenEditor open;
    // 0 is what a JUCE popup menu reports when it is closed without a choice.
    open.editor->noteMenuChosen (5, 0);

    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (open.synth.engine.livePads[k].note.load(), DrumMachine::defaultPadNote[k]);
        EXPECT_EQ (open.editor->keymapPage.noteButton[k].getButtonText(), open.synth.machine().kit().pads[k].noteName);
    }
}

//==============================================================================
// The kit and machine menus. A real choice loads its kit; dismissing a menu or choosing its
// header changes no kit and leaves the user's mix as it was.

enum class Menu { kit, machine };

struct KitChoice
{
    const char* name;
    // Tells which of the two handlers gets the item, because the same id means different things in
    // them: item 3 is kit 3 in the kit menu, but loads kit 16 in the machine menu.
    Menu menu;
    int item;
    int expectedKit;
    // True in the rows that end on another kit than 2, the one a new editor starts with. Choosing
    // kit 2 again, directly or through its machine, must leave the user's mix alone.
    bool mixReset;
};

TEST (KitMenus, ChoicesSetTheKitAndDismissalsChangeNothing)
{
    const KitChoice choices[] {
        { "kit TR Kit2",             Menu::kit,     3,  3,  true },
        { "kit FX Drums",            Menu::kit,     35, 35, true },
        { "kit TR Kit1 again",       Menu::kit,     2,  2,  false },
        { "kit menu dismissed",      Menu::kit,     0,  2,  false },
        { "kit header",              Menu::kit,     1,  2,  false },
        { "machine Roland TR8",      Menu::machine, 2,  2,  false },
        { "machine Alesis H16-B",    Menu::machine, 3,  16, true },
        { "machine Drumbrute",       Menu::machine, 4,  24, true },
        { "machine Nord Drum",       Menu::machine, 5,  30, true },
        { "machine menu dismissed",  Menu::machine, 0,  2,  false },
        { "machine header",          Menu::machine, 29, 2,  false },
    };

    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.name);
        OpenEditor open;
        auto& e = *open.editor;

        // The user's mix: faders moved, an FX track on.
        e.mixerPage.fader[0].setValue (0.3, juce::sendNotificationSync);
        OpenEditor::click (e.effectTracks.fxButton[1]);
        // Delivers what the fader and button have posted before the kit is chosen, so that a late
        // message cannot be mistaken for an effect of the choice.
        runMessages();

        if (c.menu == Menu::kit)
            e.kitMenuChosen (c.item);
        else
            e.machineMenuChosen (c.item);

        runMessages();

        EXPECT_EQ (open.synth.machine().kitNumber(), c.expectedKit);
        EXPECT_EQ (open.synth.machine().confirmedKitNumber(), c.expectedKit);
        // The parameter and the fader are checked separately, as a reset could reach one and not
        // the other. 0.3 is the user's value from above, 0.8 the one a newly loaded kit brings.
        EXPECT_NEAR (open.parameter (Param::vol (0)), c.mixReset ? 0.8f : 0.3f, 1.0e-4f);
        EXPECT_NEAR (e.mixerPage.fader[0].getValue(), c.mixReset ? 0.8 : 0.3, 1.0e-6);
        EXPECT_TRUE (e.effectTracks.fxButton[1].getToggleState()) << "no high-pass, low-pass or reverb toggle was on";
    }
}

TEST (KitMenus, AChoiceShowsTheKitsPage)
{
    OpenEditor open;
    auto& e = *open.editor;
    // Another page is opened first, so that the choice has something to switch away from.
    e.pitchPage.setVisible (true);

    e.kitMenuChosen (20);

    EXPECT_TRUE (shownOnPanel (e, open.editor->kitsPage.kitNameLabel));
    EXPECT_TRUE (shownOnPanel (e, e.kitsPage.drumCaptionLabel));
    EXPECT_FALSE (shownOnPanel (e, e.pitchPage.knob[0]));
    EXPECT_EQ (e.kitsLabel.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (e.displayLabel.findColour (juce::Label::textColourId), juce::Colours::white);
}

//==============================================================================
TEST (OnScreenKeyboard, HasItsRangeAndTheDefaultKeyMap)
{
    OpenEditor open;
    auto& keyboard = open.editor->keyboardStrip.keyboard;

    // Notes 24 to 83 make 60 keys, five full octaves, and the top key is also the highest note the
    // pads' note menu offers.
    EXPECT_EQ (keyboard.getRangeStart(), 24);
    EXPECT_EQ (keyboard.getRangeEnd(), 83);
    EXPECT_EQ (keyboard.getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);

    // keyPressed returns true for a key the keyboard maps to a note. These 17 characters are
    // JUCE's default map, one semitone each, from a up to the semicolon 16 semitones higher.
    for (auto c : juce::String ("awsedftgyhujkolp;"))
        EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress (c))) << "key " << juce::String::charToString (c);

    // Unmapped keys have to be refused, so that they remain free for other components or the host.
    for (auto c : juce::String ("qzxcvbnm1"))
        EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress (c))) << "key " << juce::String::charToString (c);
}
} // namespace
