#pragma once

#include "PanelPage.h"
#include "editor/ParameterControls.h"

/** The knobs of the pads' views: JUCE's stock knob, but the arc grows from where the knob's travel
    starts or, on a knob with two sides (pan, tone), from the top, where it stands at neither. */
class PadKnobLook : public juce::LookAndFeel_V4
{
public:
    enum class ArcFrom { start, centre };

    explicit PadKnobLook (ArcFrom from) : arcFrom (from) {}

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

private:
    ArcFrom arcFrom;
};

/** A view of the display with a knob per pad, bound to one family of parameters (the pans, the
    decays, the tones or the velocity responses), and under each knob its value in the parameter's
    words ("L50", "35 %", "Dark 20"), whether the user or the host moved it. A double-click
    returns a knob to the parameter's default. */
class PadKnobsPage : public PanelPage
{
public:
    /** The parameter of a pad (0 to 7): Param::pan and its like. */
    using Family = int (*) (int padIndex);

    PadKnobsPage (ParameterControls&, Family, PadKnobLook::ArcFrom);
    ~PadKnobsPage() override;

    void resized() override;

    PadKnobLook knobLook;
    std::array<juce::Slider, 8> knob;
    std::array<juce::Label, 8> valueLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadKnobsPage)
};
