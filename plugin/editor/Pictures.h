#pragma once

// The panel's embedded pictures, each at two densities. Message thread (the image cache).

#include <juce_graphics/juce_graphics.h>

/** A picture of the panel and the same drawing at twice the resolution (the artwork generator
    writes both). Where one window pixel covers more than one device pixel (a scale above 100 %,
    a dense display, a host's scale) the 2x picture is drawn into the same place, so the panel
    stays sharp instead of a 1x bitmap being blurred up.
*/
struct Picture
{
    const char* data;
    int size;
    const char* data2x;
    int size2x;

    /** The 1x picture, decoded once and kept by the image cache. */
    juce::Image load() const;

    /** The picture to draw where each window pixel covers this many device pixels. */
    juce::Image forDensity (float devicePixelsPerPixel) const;

    /** How many device pixels a window pixel covers in this graphics context. */
    static float densityOf (juce::Graphics&);
};

namespace pictures
{
extern const Picture background;
extern const Picture knob;
extern const Picture butup, butdown, ledoff, ledofon, ledon, ledonon, butof, buton, butonc, butonb;
extern const Picture ledplay, playboff, playboffd, playbon, playbond;

/** The STEPS strip's own unit, all of it in the window. */
extern const Picture stepsStrip;

/** The key picture whose 1x image this is, or nullptr. */
const Picture* findKey (const juce::Image& oneX);
}
