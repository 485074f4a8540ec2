// The user's own sounds in the window: files dropped on pad buttons, the pad menu's sound items,
// the kit menu's user and Hydrogen kits, and the display's message line.

#include "EditorTestHelpers.h"
#include "SoundFiles.h"

namespace
{
using namespace editor_testing;
using namespace sound_files;

/** The centre of a component of the panel, in the window's coordinates, as a drop reports it. */
juce::Point<int> windowCentreOf (const Editor& editor, const juce::Component& c)
{
    return editor.getLocalPoint (c.getParentComponent(), c.getBounds().getCentre());
}
}

TEST (SoundDrops, FilesDroppedOnAPadButtonLoadOntoThatPadAndTheOnesAfterIt)
{
    ScopedHome home;
    const auto a = writeTone (home.folder.getChildFile ("Alpha.wav"), 300.0);
    const auto b = writeTone (home.folder.getChildFile ("Beta.aiff"), 300.0);

    for (const auto scale : { 100, 200 })
    {
        OpenEditor open;
        auto& e = *open.editor;
        e.setScalePercent (scale);
        OpenEditor::click (e.keymapOffLed);   // the KEYMAP view: the pads' name buttons
        ASSERT_TRUE (shownOnPanel (e, open.editor->keymapPage.nameButton[2]));

        const auto onPad3 = windowCentreOf (e, open.editor->keymapPage.nameButton[2]);
        EXPECT_TRUE (e.isInterestedInFileDrag ({ a.getFullPathName() }));
        e.filesDropped ({ a.getFullPathName(), b.getFullPathName() }, onPad3.x, onPad3.y);

        ASSERT_TRUE (open.synth.machine().waitForPadSounds (10000));
        EXPECT_TRUE (runMessagesUntil ([&] { return open.editor->keymapPage.nameButton[3].getButtonText() == "Beta"; })) << scale << " %";
        EXPECT_EQ (open.editor->keymapPage.nameButton[2].getButtonText(), "Alpha");
        EXPECT_EQ (open.synth.machine().kit().pads[1].name, "Snare");

        // Off the pads, a drop loads nothing.
        e.filesDropped ({ a.getFullPathName() }, 5, 5);
        EXPECT_EQ (e.padAt ({ 5, 5 }), -1);
    }
}

TEST (SoundDrops, AFileThatFailsSaysSoOnTheDisplayAndTheDropFindsPadsInThePadsViewToo)
{
    ScopedHome home;
    const auto text = home.folder.getChildFile ("notes.wav");
    text.replaceWithText ("no audio here");
    OpenEditor open;
    auto& e = *open.editor;
    OpenEditor::click (e.padsOffLed);   // the PADS view: the pads' number buttons

    const auto onPad8 = windowCentreOf (e, open.editor->padsPage.numberButton[7]);
    e.filesDropped ({ text.getFullPathName() }, onPad8.x, onPad8.y);
    ASSERT_TRUE (open.synth.machine().waitForPadSounds (10000));

    EXPECT_TRUE (runMessagesUntil ([&] { return open.editor->messageLabel.getText().contains ("not an audio file"); }))
        << open.editor->messageLabel.getText();
    EXPECT_TRUE (open.editor->messageLabel.isVisible());
    EXPECT_TRUE (open.synth.machine().padSourceOf (7).isKit());
}

TEST (SoundMenus, ResetAndInstrumentItemsOfThePadMenuAndUserKitsInTheKitMenu)
{
    ScopedHome home;
    writeHydrogenKit (home.hydrogenKits.getChildFile ("Tiny"), "Tiny Kit",
                      { { "Kick", 36, -1, { { 60.0, 0.0f, 1.0f } } }, { "Snare", 38, -1, { { 300.0, 0.0f, 1.0f } } },
                        { "Clave", 75, -1, { { 2500.0, 0.0f, 1.0f } } } });
    OpenEditor open;
    auto& e = *open.editor;

    // The kit menu lists the kits the scan found, under their heading; the item loads the kit.
    e.kitMenuChosen (Editor::firstLibraryKitItem);   // before the menu ever opened: nothing listed yet
    EXPECT_NE (open.editor->kitsPage.kitNameLabel.getText(), "Tiny Kit");
    ASSERT_TRUE (runMessagesUntil ([&] { return ! open.synth.machine().kitLibrary.entries().empty(); }));

    juce::StringArray items;
    int tinyKit = 0;

    const auto menu = e.makeKitMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.add (it.getItem().text);
        tinyKit = it.getItem().text == "Tiny Kit" ? it.getItem().itemID : tinyKit;
    }

    EXPECT_EQ (items.indexOf ("Hydrogen") + 1, items.indexOf ("Tiny Kit"));
    EXPECT_EQ (items[items.size() - 1], "Save kit...");
    e.kitMenuChosen (tinyKit);
    ASSERT_TRUE (open.synth.machine().waitForPadSounds (10000));
    runMessages();
    EXPECT_EQ (open.editor->kitsPage.kitNameLabel.getText(), "Tiny Kit");
    EXPECT_EQ (open.editor->keymapPage.nameButton[0].getButtonText(), "Kick");

    // Pad 3 took the clave; the pad menu gives it the snare instead, then its kit's sound back.
    EXPECT_EQ (open.synth.machine().kit().pads[2].name, "Clave");
    e.noteMenuChosen (3, Editor::firstInstrumentItem + 1);
    ASSERT_TRUE (open.synth.machine().waitForPadSounds (10000));
    EXPECT_TRUE (runMessagesUntil ([&] { return open.editor->keymapPage.nameButton[2].getButtonText() == "Snare"; }));

    e.noteMenuChosen (3, Editor::resetSoundItem);
    EXPECT_EQ (open.editor->keymapPage.nameButton[2].getButtonText(), "Tom1");
    EXPECT_TRUE (open.synth.machine().padSourceOf (2).isKit());

    // A factory kit from the menu replaces every pad's own sound.
    e.kitMenuChosen (3);
    EXPECT_TRUE (open.synth.machine().padSourceOf (0).isKit());
    EXPECT_EQ (open.editor->keymapPage.nameButton[0].getButtonText(), "Kick1");
}
