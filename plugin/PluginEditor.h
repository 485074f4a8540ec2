#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's own look: a bitmap master knob, and the two embedded fonts.

    Only the master-level knob uses this look-and-feel; every other control keeps JUCE's stock
    LookAndFeel_V4. The fonts are shared by every label that uses them.
*/
class OtherLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OtherLookAndFeel() = default;
    ~OtherLookAndFeel() override = default;

    /** Draws the knob overlay picture turned to the value's angle about its centre (31, 31).

        The picture is placed at the slider's own origin whatever bounds the slider is given; if
        it cannot be decoded nothing is drawn, leaving the knob seat of the background visible.
    */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    /** The small caption face, at JUCE's default height of 14: copy it and set the height on the copy. */
    static const juce::Font& getBeaFont();

    /** The large display face, at JUCE's default height of 14: copy it and set the height on the copy. */
    static const juce::Font& getWackyFont();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OtherLookAndFeel)
};
