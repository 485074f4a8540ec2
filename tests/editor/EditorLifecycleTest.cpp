// Opening and closing the window, many times: the attachments and listeners come and go with each
// editor, each shows what the processor holds, and nothing of a dead editor stays bound to it.
// The sanitizer configuration runs this under AddressSanitizer and LeakSanitizer.

#include "EditorTestHelpers.h"

namespace
{
using namespace editor_testing;

TEST (EditorLifecycle, OpeningAndClosingManyTimesShowsTheProcessorsStateAndLeavesNothingBound)
{
    ZumbeloProcessor synth;
    synth.prepareToPlay (44100.0, 512);
    NoteRecorder notes (synth.keyboardState);

    // State the user made in an earlier window.
    synth.machine().setPadNote (2, 70);
    synth.keyboardState.noteOn (1, 60, 0.5f);
    const auto kitName = synth.machine().panelTexts().kitName;

    for (int round = 0; round < 25; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        {
            std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (synth.createEditor()));
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->controls.numAttachments(), panelParameters);

            // Every window shows what the processor holds, also what changed while none was open.
            EXPECT_EQ (editor->keymapPage.noteButton[2].getButtonText(), "A#4");
            EXPECT_EQ (editor->kitsPage.kitNameLabel.getText(), kitName);
            EXPECT_EQ (editor->keymapPage.nameButton[(size_t) (round % 8)].getButtonText(), synth.machine().kit().pads[(size_t) (round % 8)].name);

            // Use the window a little, so that its callbacks have something to leave behind.
            const auto before = notes.events.size();
            OpenEditor::click (editor->highpassButton);
            OpenEditor::click (editor->highpassButton);
            editor->mixerPage.fader[(size_t) (round % 8)].setValue (0.5, juce::sendNotificationAsync);
            OpenEditor::click (editor->padsPage.numberButton[(size_t) (round % 8)]);
            EXPECT_EQ (notes.events.size(), before + 1) << "a pad key plays its pad";
        }

        // A dead editor's listener or callback would be called here (and trip the sanitizer).
        synth.machine().setPadNote (2, 71);
        synth.machine().setPadNote (2, 70);
        synth.machine().chooseFactoryKit (synth.machine().kitNumber());
        runMessages();

        EXPECT_EQ (synth.machine().panelTexts().noteNames[2], "A#4");
        EXPECT_TRUE (synth.keyboardState.isNoteOn (1, 60)) << "a key left pressed stays pressed";
    }
}

TEST (EditorLifecycle, DestroyingTheProcessorAfterItsEditorsIsClean)
{
    for (int round = 0; round < 3; ++round)
    {
        auto synth = std::make_unique<ZumbeloProcessor>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (synth->createEditor());
        editor->setSize (997, 230);
        editor.reset();
        synth.reset();
        runMessages();
    }
}
} // namespace
