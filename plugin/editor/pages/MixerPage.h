#pragma once

#include "PanelPage.h"
#include "editor/ParameterControls.h"
#include "machine/PanelTexts.h"

/** The MIXER page: a fader per pad for its volume, the pad's number beside it. A fader shows its
    value in a pop-up while it moves, named after the pad's sound. */
class MixerPage : public PanelPage
{
public:
    /** The faders' pop-ups open in popupParent, over everything the window shows. */
    MixerPage (ParameterControls&, juce::Component& popupParent);

    /** Names each fader's pop-up after its pad's sound. */
    void nameFaders (const PanelTexts&);

    void resized() override;

    std::array<juce::Slider, 8> fader;
    std::array<juce::Label, 8> number;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPage)
};
