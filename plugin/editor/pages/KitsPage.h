#pragma once

#include "PanelPage.h"
#include "machine/PanelTexts.h"
#include "editor/PanelStyle.h"

/** The KITS page, the display's home: the kit's index and machine after their captions, and its
    name in the large face. Its texts are the controller's (DrumMachine::panelTexts). */
class KitsPage : public PanelPage
{
public:
    KitsPage();

    void showTexts (const PanelTexts&);
    void resized() override;

    juce::Label drumCaptionLabel, machineCaptionLabel, kitIndexLabel, machineLabel, kitNameLabel;

private:
    /** The labels, each over those before it. */
    std::array<panel_style::LabelRow, 5> labelRows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitsPage)
};
