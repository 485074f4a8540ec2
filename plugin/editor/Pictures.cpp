/*
 * Wraps the embedded image bytes as named pictures, picks the 1x or 2x bytes by screen density,
 * and finds a key's picture again from its 1x image. Decoding and sharing are left to JUCE's image
 * cache.
 */
#include "Pictures.h"

#include <BinaryData.h>
#include <Images.h>

#include <array>

juce::Image Picture::load() const
{
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image Picture::forDensity (float devicePixelsPerPixel) const
{
    // Exactly 1.0 keeps the 1x picture; 1.25 already takes the 2x one.
    return devicePixelsPerPixel > 1.0f ? juce::ImageCache::getFromMemory (data2x, size2x) : load();
}

float Picture::densityOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

namespace pictures
{
const Picture background { BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size,
                           BinaryData::background_2x_png, BinaryData::background_2x_pngSize };

// Pastes the name into the resource symbols: butup reads resource_Images_butup_png and
// resource_Images_butup_2x_png, each with its size.
#define ZUMBELO_PICTURE(name) const Picture name { resource_Images_##name##_png, resource_Images_##name##_pngSize, \
                                                   resource_Images_##name##_2x_png, resource_Images_##name##_2x_pngSize }
ZUMBELO_PICTURE (butup);  ZUMBELO_PICTURE (butdown);
ZUMBELO_PICTURE (ledoff); ZUMBELO_PICTURE (ledofon); ZUMBELO_PICTURE (ledon); ZUMBELO_PICTURE (ledonon);
ZUMBELO_PICTURE (butof);  ZUMBELO_PICTURE (buton);   ZUMBELO_PICTURE (butonc); ZUMBELO_PICTURE (butonb);
ZUMBELO_PICTURE (ledplay); ZUMBELO_PICTURE (playboff); ZUMBELO_PICTURE (playboffd); ZUMBELO_PICTURE (playbon);
ZUMBELO_PICTURE (playbond);
#undef ZUMBELO_PICTURE

const Picture stepsStrip { resource_steps_png, resource_steps_pngSize, resource_steps_2x_png, resource_steps_2x_pngSize };

const Picture knob { resource_Images_knobb_png, resource_Images_knobb_pngSize,
                     resource_Images_knobb_2x_png, resource_Images_knobb_2x_pngSize };

// Compares by identity, so oneX must come from load(); a copy with equal pixels or the 2x image
// gives nullptr. So do the background, the knob and the steps strip, which are not in the list.
const Picture* findKey (const juce::Image& oneX)
{
    // The image cache hands out the same image for the same bytes, so identity finds the picture.
    static const std::array<const Picture*, 15> keys { &butup, &butdown, &ledoff, &ledofon, &ledon, &ledonon,
                                                       &butof, &buton, &butonc, &butonb,
                                                       &ledplay, &playboff, &playboffd, &playbon, &playbond };

    for (auto* key : keys)
        if (key->load() == oneX)
            return key;

    return nullptr;
}
} // namespace pictures
