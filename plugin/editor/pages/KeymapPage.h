#pragma once

#include "PanelPage.h"
#include "machine/PanelTexts.h"

#include <functional>

/** The KEYMAP view: each pad's note over its name. A click on a name plays the pad; a click on a
    note opens the pad's menu. Its texts are the controller's (DrumMachine::panelTexts). */
class KeymapPage : public PanelPage
{
public:
    /** play and openMenu are told the pad (0 to 7). */
    KeymapPage (std::function<void (int)> play, std::function<void (int)> openMenu);

    void showTexts (const PanelTexts&);

    /** The pad whose key lies under a point of the panel, or -1. */
    int padAt (juce::Point<int> panelPoint) const;

    void resized() override;

    std::array<juce::TextButton, 8> nameButton, noteButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeymapPage)
};
