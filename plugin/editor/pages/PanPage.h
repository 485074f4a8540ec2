#pragma once

#include "PanelPage.h"
#include "PluginParameters.h"

/** The pan knobs: JUCE's stock knob, but the arc grows from the top, where the pad is centred,
    towards the side it is panned to. */
class PanKnobLook : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
};

/** The MIXER key's second view: a pan knob per pad, and under it the pad's place in words ("L50",
    "C", "R30"), whether the user or the host moved it. */
class PanPage : public PanelPage
{
public:
    explicit PanPage (PluginParameters&);
    ~PanPage() override;

    void resized() override;

    PanKnobLook panKnobLook;
    std::array<juce::Slider, 8> knob;
    std::array<juce::Label, 8> valueLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanPage)
};
