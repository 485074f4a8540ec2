#pragma once

#include "PanelPage.h"

#include <functional>

/** The PADS view: a key per pad, with its number, that plays the pad. */
class PadsPage : public PanelPage
{
public:
    /** play is told the pad (0 to 7). */
    explicit PadsPage (std::function<void (int)> play);

    /** The pad whose key lies under a point of the panel, or -1. */
    int padAt (juce::Point<int> panelPoint) const;

    void resized() override;

    std::array<juce::TextButton, 8> numberButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadsPage)
};
