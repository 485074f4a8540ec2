#pragma once

#include "PanelPage.h"
#include "editor/ParameterControls.h"

/** The PITCH page: a knob per pad for its pitch in semitones, the pad's number under it. */
class PitchPage : public PanelPage
{
public:
    explicit PitchPage (ParameterControls&);

    void resized() override;

    std::array<juce::Slider, 8> knob;
    std::array<juce::Label, 8> number;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchPage)
};
