// The scale on a real (virtual) X screen, with the real mouse: a right-click on the panel opens
// the scale menu at the window's scale, and the corner grip drags the window between the steps.
// tests/smoke/with-xvfb.sh starts an X server for it; without a display the tests are skipped.

#include "EditorTestHelpers.h"
#include "editor/UserSettings.h"
#include "editor/XErrors.h"

#include <cstdlib>

namespace
{
using namespace editor_testing;

juce::Component* openMenuWindow()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == "menu" && c->isShowing())
            return c;

    return nullptr;
}

/** The editor on the screen at its top-left corner; the mouse moves in screen pixels. */
struct OnScreen : OpenEditor
{
    OnScreen()
    {
        ignoreXErrorsInThisProcess();
        editor->addToDesktop (0);
        editor->setTopLeftPosition (0, 0);
        editor->setVisible (true);
    }

    ~OnScreen() { editor->removeFromDesktop(); }

    bool mapped() { return runMessagesUntil ([this] { return editor->getPeer() != nullptr && editor->isShowing(); }); }
};

bool haveScreen()
{
    return std::getenv ("DISPLAY") != nullptr && std::system ("command -v xdotool > /dev/null") == 0;
}

TEST (ScaleOnScreen, ARightClickOnThePanelOpensTheScaleMenuAtTheWindowsScale)
{
    if (! haveScreen())
        GTEST_SKIP() << "needs an X server and xdotool; tests/smoke/with-xvfb.sh provides both";

    OnScreen screen;
    auto& e = *screen.editor;
    e.setScalePercent (150);
    ASSERT_TRUE (screen.mapped());

    // The bare metal right of the volume knob, at (740, 130) of the 100 % panel.
    ASSERT_TRUE (xdotool ("mousemove 1110 195 click 3"));
    ASSERT_TRUE (runMessagesUntil ([] { return openMenuWindow() != nullptr; })) << "no menu opened";
    EXPECT_FLOAT_EQ (openMenuWindow()->getDesktopScaleFactor(), 1.5f) << "the menu's text is scaled as the window";

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessagesUntil ([] { return openMenuWindow() == nullptr; }));
    EXPECT_EQ (e.getScalePercent(), 150) << "dismissing the menu changes nothing";
}

TEST (ScaleOnScreen, DraggingTheCornerWithTheMouseLandsOnAStep)
{
    if (! haveScreen())
        GTEST_SKIP() << "needs an X server and xdotool; tests/smoke/with-xvfb.sh provides both";

    OnScreen screen;
    auto& e = *screen.editor;
    e.setScalePercent (100);
    ASSERT_TRUE (screen.mapped());

    ASSERT_TRUE (xdotool ("mousemove 990 152 mousedown 1"));
    ASSERT_TRUE (xdotool ("mousemove 1150 180"));
    ASSERT_TRUE (xdotool ("mousemove 1240 192"));
    ASSERT_TRUE (xdotool ("mouseup 1"));
    ASSERT_TRUE (runMessagesUntil ([&e] { return e.getScalePercent() == 125; })) << "at " << e.getScalePercent() << " %";
    EXPECT_EQ (e.getWidth(), 1246);
    EXPECT_EQ (e.getHeight(), 198);
    EXPECT_EQ (UserSettings::loadScale(), 125);
}
} // namespace
