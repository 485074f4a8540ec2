#include "PluginEditor.h"

#include <Images.h>

namespace
{
// The fonts are made once, on first use, from the embedded TrueType files; JUCE falls back to its
// default typeface if the bytes cannot be read.
juce::Font makeEmbeddedFont (const char* data, int size)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)));
}
} // namespace

//==============================================================================
void OtherLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider&)
{
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The cache decodes the picture once; later paints only look it up.
    const auto knob = juce::ImageCache::getFromMemory (resource_Images_knobb_png, resource_Images_knobb_pngSize);

    if (! knob.isValid())
        return;

    const auto centre = static_cast<float> (knob.getWidth()) * 0.5f;
    g.drawImageTransformed (knob, juce::AffineTransform::rotation (angle, centre, centre), false);
}

const juce::Font& OtherLookAndFeel::getBeaFont()
{
    static const juce::Font beaty = makeEmbeddedFont (resource_Images_orbitronmedium_ttf, resource_Images_orbitronmedium_ttfSize);
    return beaty;
}

const juce::Font& OtherLookAndFeel::getWackyFont()
{
    static const juce::Font wacky = makeEmbeddedFont (resource_Images_arcade_ttf, resource_Images_arcade_ttfSize);
    return wacky;
}
