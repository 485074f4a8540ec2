// The computer keys of the on-screen keyboard, through a real X server: JUCE reads which keys are
// down from the X server itself, so this test needs one. tests/smoke/with-xvfb.sh starts a
// virtual one for it; without a display the test is skipped.

#include "EditorTestHelpers.h"
#include "editor/XErrors.h"

#include <cstdlib>

namespace
{
using namespace editor_testing;

struct KeyRow
{
    const char* key;     // X key name, as xdotool takes it
    int note;
};

const KeyRow keyMap[] {
    { "a", 36 }, { "w", 37 }, { "s", 38 }, { "e", 39 }, { "d", 40 }, { "f", 41 }, { "t", 42 },
    { "g", 43 }, { "y", 44 }, { "h", 45 }, { "u", 46 }, { "j", 47 }, { "k", 48 }, { "o", 49 },
    { "l", 50 }, { "p", 51 }, { "semicolon", 52 },
};

TEST (ComputerKeys, PlayNotes36To52WhileTheKeyboardHasFocus)
{
    if (std::getenv ("DISPLAY") == nullptr || std::system ("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "needs an X server and xdotool; tests/smoke/with-xvfb.sh provides both";

    ignoreXErrorsInThisProcess();
    OpenEditor open;
    auto& e = *open.editor;
    e.addToDesktop (0);
    e.setVisible (true);
    OpenEditor::click (e.keyboardOffLed);           // the keyboard strip

    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = juce::String ((juce::int64) (juce::pointer_sized_uint) peer->getNativeHandle());

    // The window takes the focus once the X server has mapped it.
    ASSERT_TRUE (runMessagesUntil ([&] { return xdotool ("windowfocus --sync " + window + " 2> /dev/null"); }));
    ASSERT_TRUE (runMessagesUntil ([peer] { return peer->isFocused(); })) << "the window never got the focus";
    e.clearDisplay();                               // gives the keyboard the focus, as every page change does
    ASSERT_TRUE (open.editor->keyboardStrip.keyboard.hasKeyboardFocus (false));

    NoteRecorder notes (open.synth.keyboardState);

    for (const auto& row : keyMap)
    {
        SCOPED_TRACE (row.key);
        notes.events.clear();

        ASSERT_TRUE (xdotool (juce::String ("keydown ") + row.key));
        ASSERT_TRUE (runMessagesUntil ([&] { return ! notes.events.empty(); })) << "no note-on";
        EXPECT_TRUE (notes.events.front().on);
        EXPECT_EQ (notes.events.front().note, row.note);
        EXPECT_EQ (notes.events.front().channel, 1);

        ASSERT_TRUE (xdotool (juce::String ("keyup ") + row.key));
        ASSERT_TRUE (runMessagesUntil ([&] { return notes.events.size() >= 2; })) << "no note-off";
        EXPECT_FALSE (notes.events[1].on);
        EXPECT_EQ (notes.events[1].note, row.note);
    }

    e.removeFromDesktop();
}
} // namespace
