/*
 * Shows two keys per pad, one calling play and the other openMenu, and finds the pad under a
 * point. The texts stay unset until showTexts() is called.
 */
#include "KeymapPage.h"
#include "editor/PanelStyle.h"

KeymapPage::KeymapPage (std::function<void (int)> play, std::function<void (int)> openMenu)
{
    panel_style::makePadKeys (nameButton, true, play);
    panel_style::makePadKeys (noteButton, false, openMenu);
    addAndMakeVisible (nameButton);
    addAndMakeVisible (noteButton);
}

void KeymapPage::showTexts (const PanelTexts& texts)
{
    for (size_t k = 0; k < nameButton.size(); ++k)
    {
        nameButton[k].setButtonText (texts.padNames[k]);
        noteButton[k].setButtonText (texts.noteNames[k]);
    }
}

int KeymapPage::padAt (juce::Point<int> panelPoint) const
{
    // Names are searched before notes, so a name wins where the two overlap. memberAt() gives a
    // negative number for no hit.
    for (const auto* keys : { &nameButton, &noteButton })
        if (const auto pad = memberAt (*keys, panelPoint); pad >= 0)
            return pad;

    return -1;
}

void KeymapPage::resized()
{
    place (nameButton, panel_layout::padNames);
    place (noteButton, panel_layout::padNotes);
}
