// Opening and closing the window, many times: the attachments come and go with each editor,
// the processor's own components outlive it, and nothing of a dead editor stays bound to them.
// The sanitizer configuration runs this under AddressSanitizer and LeakSanitizer.

#include "EditorTestHelpers.h"

namespace
{
using namespace editor_testing;

std::vector<juce::Component*> processorComponents (MultiOutSynth& p)
{
    std::vector<juce::Component*> list { &p.kitNameLabel, &p.machineLabel, &p.kitIndexLabel, &p.keyboardComponent() };

    for (auto* row : { &p.padNameButton, &p.padNumberButton, &p.padNoteButton })
        for (auto& b : *row)
            list.push_back (&b);

    return list;
}

TEST (EditorLifecycle, OpeningAndClosingManyTimesLeavesTheProcessorIntactAndUnbound)
{
    MultiOutSynth synth;
    synth.prepareToPlay (44100.0, 512);
    NoteRecorder notes (synth.keyboardState);

    // State the user made in an earlier window.
    synth.selectedPad = 3;
    synth.menuNote = 70;
    synth.changenote();
    synth.keyboardState.noteOn (1, 60, 0.5f);
    const auto kitName = synth.kitNameLabel.getText();

    for (int round = 0; round < 25; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        {
            std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (synth.createEditor()));
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (synth.parameters.numAttachments(), PluginParameters::numParameters);

            for (auto* c : processorComponents (synth))
                EXPECT_EQ (c->getParentComponent(), &editor->content);

            // Use the window a little, so that its callbacks have something to leave behind.
            OpenEditor::click (editor->highpassButton);
            OpenEditor::click (editor->highpassButton);
            editor->volumeSlider[(size_t) (round % 8)].setValue (0.5, juce::sendNotificationAsync);
            OpenEditor::click (synth.padNumberButton[(size_t) (round % 8)]);
        }

        EXPECT_EQ (synth.parameters.numAttachments(), 0);

        for (auto* c : processorComponents (synth))
            EXPECT_EQ (c->getParentComponent(), nullptr);

        // A dead editor's listener or callback would be called here (and trip the sanitizer).
        const auto before = notes.events.size();
        for (auto* row : { &synth.padNumberButton, &synth.padNameButton, &synth.padNoteButton })
            for (auto& b : *row)
                OpenEditor::click (b);
        runMessages();

        // The pad triggers need only the processor and still play; the note buttons do nothing.
        EXPECT_EQ (notes.events.size(), before + 16);
        EXPECT_EQ (synth.padNoteButton[2].getButtonText(), "A#4");
        EXPECT_EQ (synth.kitNameLabel.getText(), kitName);
        EXPECT_TRUE (synth.keyboardState.isNoteOn (1, 60)) << "a key left pressed stays pressed";
    }
}

TEST (EditorLifecycle, DestroyingTheProcessorAfterItsEditorsIsClean)
{
    for (int round = 0; round < 3; ++round)
    {
        auto synth = std::make_unique<MultiOutSynth>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (synth->createEditor());
        editor->setSize (997, 230);
        editor.reset();
        synth.reset();
        runMessages();
    }
}
} // namespace
