/*
 * Styles, fills and places the labels of the kit display, driven by one table that both the
 * constructor and resized() walk.
 */
#include "KitsPage.h"

namespace
{
using namespace panel_style;
namespace layout = panel_layout;
}

// Built anew on each call, with pointers to this page's own labels. A nullptr text marks a label
// that showTexts() fills later, while the two captions keep the text given here.
std::array<LabelRow, 5> KitsPage::labelRows()
{
    return { {
        { &drumCaptionLabel,    "Drum:",  Face::bea,   10, black, layout::drumCaption },
        { &machineCaptionLabel, "Mach:",  Face::bea,   10, black, layout::machineCaption, juce::Justification::centred },
        { &kitIndexLabel,       nullptr,  Face::bea,   10, white, layout::kitIndex },
        { &machineLabel,        nullptr,  Face::bea,   10, white, layout::machineName },
        { &kitNameLabel,        nullptr,  Face::wacky, 32, black, layout::kitName },
    } };
}

KitsPage::KitsPage()
{
    for (const auto& row : labelRows())
    {
        styleLabel (row);
        addAndMakeVisible (row.label);
    }
}

void KitsPage::showTexts (const PanelTexts& texts)
{
    kitNameLabel.setText (texts.kitName, juce::dontSendNotification);
    machineLabel.setText (texts.machine, juce::dontSendNotification);
    kitIndexLabel.setText (texts.kitIndex, juce::dontSendNotification);
}

void KitsPage::resized()
{
    for (const auto& row : labelRows())
        place (*row.label, row.bounds);
}
