#include "PanelLookAndFeel.h"
#include "Pictures.h"

#include <Images.h>

namespace
{
// The fonts are made once, on first use, from the embedded TrueType files; JUCE falls back to its
// default typeface if the bytes cannot be read.
juce::Font makeEmbeddedFont (const char* data, int size)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)));
}

/** The two faces, released when JUCE shuts down, while its leak counters still exist: as plain
    statics they outlived those counters, and every glyph they had drawn was reported as leaked. */
struct EmbeddedFonts : public juce::DeletedAtShutdown
{
    ~EmbeddedFonts() override   { clearSingletonInstance(); }

    const juce::Font bea = makeEmbeddedFont (resource_Images_orbitronmedium_ttf, resource_Images_orbitronmedium_ttfSize);
    const juce::Font wacky = makeEmbeddedFont (resource_Images_arcade_ttf, resource_Images_arcade_ttfSize);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedFonts)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedFonts)
} // namespace

//==============================================================================
void PanelLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider&)
{
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The cache decodes each picture once; later paints only look it up.
    const auto oneX = pictures::knob.load();
    const auto knob = pictures::knob.forDensity (Picture::densityOf (g));

    if (! oneX.isValid() || ! knob.isValid())
        return;

    // Both pictures land on the 1x picture's square, turned about its centre.
    const auto size = static_cast<float> (oneX.getWidth());
    const auto toWindow = juce::AffineTransform::scale (size / static_cast<float> (knob.getWidth()));
    g.drawImageTransformed (knob, toWindow.rotated (angle, size * 0.5f, size * 0.5f), false);
}

void PanelLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                        const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    // The button keeps its 1x pictures (its size and hit area come from them); only the drawing
    // swaps in the 2x twin, stretched into the same rectangle.
    auto drawn = *image;
    const auto density = Picture::densityOf (g);

    if (const auto* picture = density > 1.0f ? pictures::findKey (*image) : nullptr)
        drawn = picture->forDensity (density);

    LookAndFeel_V4::drawImageButton (g, &drawn, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}

const juce::Font& PanelLookAndFeel::getBeaFont()
{
    return EmbeddedFonts::getInstance()->bea;
}

const juce::Font& PanelLookAndFeel::getWackyFont()
{
    return EmbeddedFonts::getInstance()->wacky;
}
