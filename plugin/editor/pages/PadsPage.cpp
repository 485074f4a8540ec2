/*
 * Fills the pads page with eight keys numbered from 1 that play their pads, and finds which key
 * lies under a panel point.
 */
#include "PadsPage.h"
#include "editor/PanelStyle.h"

PadsPage::PadsPage (std::function<void (int)> play)
{
    panel_style::makePadKeys (numberButton, true, play);

    for (size_t k = 0; k < numberButton.size(); ++k)
        numberButton[k].setButtonText (juce::String ((int) k + 1));

    addAndMakeVisible (numberButton);
}

int PadsPage::padAt (juce::Point<int> panelPoint) const
{
    return memberAt (numberButton, panelPoint);
}

void PadsPage::resized()
{
    place (numberButton, panel_layout::padNumbers);
}
