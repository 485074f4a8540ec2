// The computer keys of the on-screen keyboard, through a real X server: JUCE reads which keys are
// down from the X server itself, so this test needs one. A real click of the mouse on a panel key
// would take the keys' focus, so it clicks the STEPS switch that way too. tests/smoke/with-xvfb.sh starts a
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

/** Presses a computer key and lets it go: its note goes on, then off, on channel 1. */
void expectPlays (NoteRecorder& notes, const KeyRow& row)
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

TEST (ComputerKeys, PlayNotes36To52WhileTheKeyboardHasFocusAndAfterTheStepsSwitch)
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
        expectPlays (notes, row);

    // The panel's STEPS switch, clicked with the mouse to open the strip and again to close it,
    // leaves the keys playing.
    for (const bool opens : { true, false })
    {
        SCOPED_TRACE (opens ? "STEPS opened" : "STEPS closed");
        const auto centre = (opens ? e.stepsOffLed : e.stepsOnLed).getScreenBounds().getCentre();
        ASSERT_TRUE (xdotool ("mousemove --sync " + juce::String (centre.x) + " " + juce::String (centre.y) + " click 1"));
        ASSERT_TRUE (runMessagesUntil ([&] { return e.isStepsStripOpen() == opens; })) << "the click missed the switch";
        expectPlays (notes, keyMap[0]);
    }

    e.removeFromDesktop();
}
} // namespace
