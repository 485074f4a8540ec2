#pragma once

#include "PanelPage.h"
#include "editor/ParameterControls.h"

/** The REVERB page: the reverb's amount. The effect tracks' switches show with it (EffectTracks). */
class ReverbPage : public PanelPage
{
public:
    explicit ReverbPage (ParameterControls&);

    void resized() override;

    juce::Slider reverbSlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbPage)
};
