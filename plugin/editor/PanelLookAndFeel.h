#pragma once

// The window's own look: the bitmap master knob and keys, and the two embedded fonts. Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's own look: a bitmap master knob, bitmap keys sharp at every scale, and the two
    embedded fonts.

    Only the master-level knob and the bitmap keys use this look-and-feel; every other control
    keeps JUCE's stock LookAndFeel_V4. The fonts are shared by every label that uses them.
*/
class PanelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PanelLookAndFeel() = default;
    ~PanelLookAndFeel() override = default;

    /** Draws the knob overlay picture turned to the value's angle about its centre (31, 31).

        The picture is placed at the slider's own origin whatever bounds the slider is given; if
        it cannot be decoded nothing is drawn, leaving the knob seat of the background visible.
        Where the knob covers more device pixels than window pixels its 2x picture is drawn, at
        the same place and angle.
    */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    /** Draws a key's picture as JUCE does, but its 2x picture where the key covers more device
        pixels than window pixels. */
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    /** The small caption face, at JUCE's default height of 14: copy it and set the height on the copy. */
    static const juce::Font& getBeaFont();

    /** The large display face, at JUCE's default height of 14: copy it and set the height on the copy. */
    static const juce::Font& getWackyFont();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelLookAndFeel)
};
