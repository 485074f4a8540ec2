#pragma once

#include "PanelPage.h"
#include "editor/ParameterControls.h"

/** The FILTER page: the high-pass and low-pass cut-off knobs over their captions. The effect
    tracks' switches show with it (EffectTracks). */
class FilterPage : public PanelPage
{
public:
    explicit FilterPage (ParameterControls&);

    void resized() override;

    juce::Label highpassLabel, lowpassLabel;
    juce::Slider highpassSlider, lowpassSlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPage)
};
