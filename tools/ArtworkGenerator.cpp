// Draws Zumbelo's panel artwork: the rack-panel background and the bitmap keys, toggles and knob.
//
//   zumbelo-artwork <outdir>
//
// writes <outdir>/Images/<name>.png for every key picture and <outdir>/resources/background.png,
// and beside each the same drawing at twice the resolution, <name>@2x.png, for dense screens and
// large window scales. Everything is drawn from code in window pixels with a fixed random seed, so
// a run reproduces the committed files byte for byte. Light falls from the top throughout: upper
// edges catch it, lower edges are shaded.

#include "editor/PanelLayout.h"

#include <Images.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

namespace
{
using juce::Colour;
using juce::Rectangle;

constexpr float pi = juce::MathConstants<float>::pi;

//==============================================================================
// Colours of the panel and its parts.
namespace Palette
{
    const Colour metal      { 0xffc4c7cc };
    const Colour ink        { 0xff2a2c31 };
    const Colour slot       { 0xff0b0b0d };
    const Colour bezelTop   { 0xff34363b };
    const Colour bezelBottom{ 0xff1c1d20 };
    const Colour lcdTop     { 0xff6fb0e8 };
    const Colour lcdBottom  { 0xff4f93d6 };
    const Colour lcdBand    { 0xffa9d0f2 };
    const Colour keyTop     { 0xff5a5d63 };
    const Colour keyBottom  { 0xff2a2c30 };
    const Colour ledUnlit   { 0xff6d7074 };
    const Colour ledLit     { 0xff5dff7a };
    const Colour ledPlaying { 0xffffb02e };
    const Colour toggleGrey { 0xff9a9ca0 };
    const Colour green      { 0xff3ee06a };
    const Colour cyan       { 0xff38d8f0 };
    const Colour orange     { 0xffff9a2a };
}

juce::Font beaFont (float height)
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (resource_Images_orbitronmedium_ttf,
                                                                          resource_Images_orbitronmedium_ttfSize);
    return juce::Font (typeface).withHeight (height);
}

juce::Path roundedBox (Rectangle<float> area, float radius)
{
    juce::Path p;
    p.addRoundedRectangle (area, radius);
    return p;
}

/** A dark, engraved line on the metal with a light line just below it: a groove lit from the top. */
void drawGroove (juce::Graphics& g, juce::Line<float> line)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawLine (line, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.drawLine (line.getStart().x + 1.0f, line.getStart().y + 1.0f, line.getEnd().x + 1.0f, line.getEnd().y + 1.0f, 1.0f);
}

/** A rounded cut-out in the metal: black inside, its upper rim in shadow, its lower rim catching the light. */
void drawRecess (juce::Graphics& g, Rectangle<float> area, float radius, Colour inside)
{
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillPath (roundedBox (area.translated (0.0f, 1.0f).expanded (0.5f), radius + 0.5f));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillPath (roundedBox (area.translated (0.0f, -0.5f).expanded (0.5f), radius + 0.5f));
    g.setColour (inside);
    g.fillPath (roundedBox (area, radius));

    // shadow thrown by the upper rim onto the floor of the recess
    juce::ColourGradient shade (juce::Colours::black.withAlpha (0.6f), 0.0f, area.getY(),
                                juce::Colours::transparentBlack, 0.0f, area.getY() + 5.0f, false);
    g.setGradientFill (shade);
    g.fillPath (roundedBox (area, radius));
}

/** Text lettered onto the metal, with a faint highlight under each stroke as if slightly engraved. */
void drawLettering (juce::Graphics& g, const juce::String& text, juce::Font font, Rectangle<float> area,
                    juce::Justification justification, Colour colour, float weight)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification, 1);
    juce::Path path;
    glyphs.createPath (path);

    const juce::PathStrokeType thicken (weight, juce::PathStrokeType::curved);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.0f));
    g.strokePath (path, thicken, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (path);
    g.strokePath (path, thicken);
}

//==============================================================================
// The keys. A key is a dark cap on a thin black edge; below the cap a darker "skirt" shows that
// it stands up from the panel. Pressed, the cap sinks onto the skirt and darkens.

void drawKeyCap (juce::Graphics& g, Rectangle<float> area, bool pressed)
{
    const auto darken = pressed ? 0.45f : 0.0f;
    const auto body = area.reduced (0.5f);

    g.setColour (Colour (0xff050506));
    g.fillPath (roundedBox (body, 3.0f));

    const auto skirt = body.reduced (1.0f);
    g.setGradientFill ({ Palette::keyBottom.darker (darken), 0.0f, skirt.getY(),
                         Palette::keyBottom.darker (0.6f + darken), 0.0f, skirt.getBottom(), false });
    g.fillPath (roundedBox (skirt, 2.5f));

    const auto face = skirt.withTrimmedBottom (pressed ? 1.0f : 2.5f).withTrimmedTop (pressed ? 1.0f : 0.0f);
    g.setGradientFill ({ Palette::keyTop.darker (darken), 0.0f, face.getY(),
                         Palette::keyBottom.brighter (0.15f).darker (darken), 0.0f, face.getBottom(), false });
    g.fillPath (roundedBox (face, 2.5f));

    // the light from above: a bright upper rim, and a soft sheen over the top half of the cap
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.12f : 0.32f));
    g.drawLine (face.getX() + 2.5f, face.getY() + 0.5f, face.getRight() - 2.5f, face.getY() + 0.5f, 1.0f);
    g.setGradientFill ({ juce::Colours::white.withAlpha (pressed ? 0.03f : 0.08f), 0.0f, face.getY(),
                         juce::Colours::transparentWhite, 0.0f, face.getCentreY(), false });
    g.fillPath (roundedBox (face.reduced (1.0f), 2.0f));
}

void drawLed (juce::Graphics& g, Rectangle<float> bar, bool lit, Colour light = Palette::ledLit)
{
    if (lit)
    {
        for (int i = 3; i > 0; --i)
        {
            g.setColour (light.withAlpha (0.12f));
            g.fillPath (roundedBox (bar.expanded (static_cast<float> (i)), 1.5f + static_cast<float> (i)));
        }
    }

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillPath (roundedBox (bar.expanded (0.5f), 1.5f));
    const auto colour = lit ? light : Palette::ledUnlit;
    g.setGradientFill ({ colour.brighter (lit ? 0.6f : 0.3f), 0.0f, bar.getY(),
                         colour.darker (lit ? 0.1f : 0.4f), 0.0f, bar.getBottom(), false });
    g.fillPath (roundedBox (bar, 1.0f));
}

/** Draws a picture in window pixels: given the graphics and the picture's whole area. */
using Painter = std::function<void (juce::Graphics&, Rectangle<float>)>;

Painter key (bool pressed, const Painter& legend = {})
{
    return [pressed, legend] (juce::Graphics& g, Rectangle<float> area)
    {
        drawKeyCap (g, area, pressed);

        if (legend)
            legend (g, area.withTrimmedBottom (2.5f).translated (0.0f, pressed ? 1.0f : 0.0f));
    };
}

Painter ledKey (bool lit, bool pressed, Colour light = Palette::ledLit)
{
    return key (pressed, [lit, light] (juce::Graphics& g, Rectangle<float> face)
    {
        drawLed (g, { face.getCentreX() - 7.0f, face.getY() + 4.0f, 14.0f, 3.0f }, lit, light);
    });
}

Painter playKey (bool lit, bool pressed)
{
    return key (pressed, [lit] (juce::Graphics& g, Rectangle<float> face)
    {
        const auto c = face.getCentre();
        juce::Path triangle;
        triangle.addTriangle (c.x - 4.0f, c.y - 5.0f, c.x - 4.0f, c.y + 5.0f, c.x + 5.0f, c.y);
        g.setColour (lit ? Palette::green.brighter (0.3f) : Palette::green.darker (0.5f));
        g.fillPath (triangle);
    });
}

Painter stopKey (bool pressed)
{
    return key (pressed, [] (juce::Graphics& g, Rectangle<float> face)
    {
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillRoundedRectangle (Rectangle<float> (9.0f, 9.0f).withCentre (face.getCentre()), 1.0f);
    });
}

//==============================================================================
// Round toggles: a metal collar round a lens; grey when off, lit in the switch's colour when on.

void drawToggle (juce::Graphics& g, std::optional<Colour> light)
{
    const juce::Point<float> centre (13.5f, 14.0f);
    auto circle = [centre] (float radius) { return Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre); };

    g.setColour (Colour (0xff060607));
    g.fillEllipse (circle (13.0f));
    g.setGradientFill ({ Colour (0xffe4e6ea), 0.0f, centre.y - 12.0f, Colour (0xff55585e), 0.0f, centre.y + 12.0f, false });
    g.fillEllipse (circle (12.0f));
    g.setColour (Colour (0xff141416));
    g.fillEllipse (circle (9.8f));

    const auto lens = circle (9.0f);
    const auto base = light.has_value() ? *light : Palette::toggleGrey;
    juce::ColourGradient glass (base.brighter (light.has_value() ? 0.7f : 0.35f), centre.x, centre.y - 2.0f,
                                base.darker (light.has_value() ? 0.45f : 0.9f), centre.x, centre.y + 9.0f, true);
    g.setGradientFill (glass);
    g.fillEllipse (lens);

    // specular highlight from the light above
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.75f), 0.0f, centre.y - 8.0f,
                         juce::Colours::white.withAlpha (0.0f), 0.0f, centre.y - 1.0f, false });
    g.fillEllipse (centre.x - 5.5f, centre.y - 8.2f, 11.0f, 7.0f);
}

Painter toggle (std::optional<Colour> light)
{
    return [light] (juce::Graphics& g, Rectangle<float>) { drawToggle (g, light); };
}

//==============================================================================
// The knob overlay: only a dark ring and the pointer dot; the knob body is on the panel beneath.

constexpr float knobRingRadius = 26.5f, knobDotRadius = 19.5f;

void drawKnobOverlay (juce::Graphics& g, Rectangle<float>)
{
    const juce::Point<float> centre (31.0f, 31.0f);

    g.setColour (Colour (0xe0202226));
    g.drawEllipse (Rectangle<float> (knobRingRadius * 2.0f, knobRingRadius * 2.0f).withCentre (centre), 1.4f);

    const juce::Point<float> dot (centre.x, centre.y - knobDotRadius);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillEllipse (Rectangle<float> (5.6f, 5.6f).withCentre (dot.translated (0.0f, 0.7f)));
    g.setColour (Colour (0xff16171a));
    g.fillEllipse (Rectangle<float> (5.2f, 5.2f).withCentre (dot));
}

//==============================================================================
// The background: a brushed-aluminium 19-inch panel, 1000 x 162, of which the window shows
// x 0..996, y 0..158. Each control of the editor sits in a slot cut exactly round its bounds.

constexpr int panelWidth = 1000, panelHeight = 162;

/** The part of a unit the window shows, in window pixels from its top-left corner. */
struct Visible
{
    float right, bottom;
};

constexpr Visible panelVisible { 997.0f, 159.0f };
constexpr float earWidth = 25.0f;

const Rectangle<int> pushKeys[] {
    { 34, 55, 40, 22 }, { 34, 88, 40, 22 },                                       // machine and kit menus
    { 561, 56, 40, 22 }, { 561, 90, 40, 22 },                                     // kit up and down
    { 174, 131, 40, 22 }, { 240, 131, 40, 22 }, { 305, 131, 40, 22 },             // page keys
    { 371, 131, 40, 22 }, { 436, 131, 40, 22 }, { 502, 131, 40, 22 },
};
const Rectangle<int> modeKeys[] { panel_layout::keyboardSwitch, panel_layout::keymapSwitch, panel_layout::padsSwitch,
                                  panel_layout::drfxSwitch, panel_layout::stepsSwitch };
const Rectangle<int> toggles[] { { 799, 88, 27, 28 }, { 851, 88, 27, 28 }, { 902, 88, 27, 28 } };
const Rectangle<int> knob { 655, 34, 64, 64 };
const Rectangle<float> bezel { 118.0f, 29.0f, 493.0f, 96.0f };
const Rectangle<float> lcd { 160.0f, 37.0f, 395.0f, 78.0f };
constexpr float lcdBandTop = 95.0f;

/** Brushed aluminium: long horizontal streaks of smoothed noise over a soft top-lit gradient,
    across the visible part of a unit. At a higher density the rows are finer, while each
    scratch, speck and the light cover the same stretch of metal as at 1x. Each unit has a seed
    of its own, so that no two show the same streaks. */
void brushMetal (juce::Image& image, float density, juce::int64 seed, Visible visible)
{
    juce::Random random (seed);
    const auto width = image.getWidth();
    const auto smoothing = 0.12f / density;
    std::vector<float> streak (static_cast<size_t> (width));
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (auto& s : streak)
            s = random.nextFloat() * 2.0f - 1.0f;

        // smooth along the row in both directions, so each scratch runs for tens of pixels
        for (int pass = 0; pass < 2; ++pass)
        {
            float run = 0.0f;

            for (int x = 0; x < width; ++x)
                streak[static_cast<size_t> (x)] = run = run + smoothing * (streak[static_cast<size_t> (x)] - run);

            run = 0.0f;

            for (int x = width; --x >= 0;)
                streak[static_cast<size_t> (x)] = run = run + smoothing * (streak[static_cast<size_t> (x)] - run);
        }

        const auto rowTone = (random.nextFloat() - 0.5f) * 0.025f;
        const auto fy = static_cast<float> (y) / (visible.bottom * density);
        const auto light = 1.05f - 0.11f * fy;

        // The specks run along the brushing as long as a window pixel at every density: finer
        // ones would not show, and as noise they would only make the 2x file larger.
        const auto speckLength = static_cast<int> (density);
        float speck = 0.0f;

        for (int x = 0; x < width; ++x)
        {
            const auto fx = static_cast<float> (x) / (visible.right * density);
            const auto sheen = 0.035f * std::cos ((fx - 0.3f) * 2.0f * pi) * (1.0f - fy * 0.5f);

            if (x % speckLength == 0)
                speck = (random.nextFloat() - 0.5f) * 0.025f;

            const auto grain = 0.16f * streak[static_cast<size_t> (x)] + speck;
            const auto level = juce::jlimit (0.0f, 1.2f, light + sheen + rowTone + grain);
            pixels.setPixelColour (x, y, Palette::metal.withMultipliedBrightness (level));
        }
    }
}

/** Bevels the visible outline of a unit width x height in size and cuts its rack ears off from
    the face. */
void drawUnitEdges (juce::Graphics& g, Visible visible, float width, float height)
{
    for (auto earX : { 0.0f, visible.right - earWidth })
    {
        g.setColour (juce::Colours::black.withAlpha (0.06f));
        g.fillRect (earX, 0.0f, earWidth, height);
    }

    for (auto x : { earWidth, visible.right - earWidth - 1.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawLine (x - 0.5f, 0.0f, x - 0.5f, visible.bottom, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawLine (x + 0.5f, 0.0f, x + 0.5f, visible.bottom, 1.0f);
    }

    // top and left edges catch the light, bottom and right edges fall into shadow
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.fillRect (0.0f, 0.0f, visible.right, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillRect (0.0f, 1.0f, visible.right, 1.0f);
    g.fillRect (0.0f, 0.0f, 1.0f, visible.bottom);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRect (0.0f, visible.bottom - 2.0f, visible.right, 1.0f);
    g.fillRect (visible.right - 2.0f, 0.0f, 1.0f, visible.bottom);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (0.0f, visible.bottom - 1.0f, visible.right, 1.0f);
    g.fillRect (visible.right - 1.0f, 0.0f, 1.0f, visible.bottom);

    // what lies beyond the window: the rack behind the unit
    g.setColour (Colour (0xff1a1b1d));
    g.fillRect (0.0f, visible.bottom, width, height - visible.bottom);
    g.fillRect (visible.right, 0.0f, width - visible.right, height);
}

/** An oblong rack hole with a cross-head screw sitting in it. */
void drawRackScrew (juce::Graphics& g, juce::Point<float> centre)
{
    drawRecess (g, Rectangle<float> (14.0f, 9.0f).withCentre (centre), 4.5f, Colour (0xff0e0e10));

    const auto head = Rectangle<float> (10.0f, 10.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.translated (0.0f, 1.0f));
    g.setGradientFill ({ Colour (0xffeceef2), 0.0f, head.getY(), Colour (0xff76797f), 0.0f, head.getBottom(), false });
    g.fillEllipse (head);

    g.setColour (Colour (0xff3a3c41));
    const auto r = 3.4f;
    g.drawLine (centre.x - r, centre.y, centre.x + r, centre.y, 1.3f);
    g.drawLine (centre.x, centre.y - r, centre.x, centre.y + r, 1.3f);
}

/** A screw in each ear at each of the heights. */
void drawRackEars (juce::Graphics& g, Visible visible, std::initializer_list<float> heights)
{
    for (auto x : { earWidth * 0.5f, visible.right - earWidth * 0.5f })
        for (auto y : heights)
            drawRackScrew (g, { x, y });
}

void drawKeySlots (juce::Graphics& g)
{
    for (const auto& key : pushKeys)
        drawRecess (g, key.toFloat().expanded (2.0f), 3.5f, Palette::slot);

    for (const auto& key : modeKeys)
        drawRecess (g, key.toFloat().expanded (2.0f), 3.5f, Palette::slot);

    for (const auto& toggle : toggles)
    {
        const auto hole = Rectangle<float> (32.0f, 32.0f).withCentre (toggle.toFloat().getCentre());
        drawRecess (g, hole, 16.0f, Palette::slot);
    }
}

/** A dark bezel holding a blue LCD, whose lower band from bandTop down holds captions. */
void drawBezelAndGlass (juce::Graphics& g, Rectangle<float> frame, Rectangle<float> glass, float bandTop)
{
    drawRecess (g, frame.expanded (1.0f), 7.0f, Colour (0xff101012));
    g.setGradientFill ({ Palette::bezelTop, 0.0f, frame.getY(), Palette::bezelBottom, 0.0f, frame.getBottom(), false });
    g.fillPath (roundedBox (frame, 6.0f));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawLine (frame.getX() + 6.0f, frame.getY() + 0.5f, frame.getRight() - 6.0f, frame.getY() + 0.5f, 1.0f);

    // the glass sits a step below the frame
    g.setColour (juce::Colours::black);
    g.fillRect (glass.expanded (1.5f));
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawLine (glass.getX() - 1.5f, glass.getBottom() + 2.0f, glass.getRight() + 1.5f, glass.getBottom() + 2.0f, 1.0f);

    g.setGradientFill ({ Palette::lcdTop, 0.0f, glass.getY(), Palette::lcdBottom, 0.0f, bandTop, false });
    g.fillRect (glass.withBottom (bandTop));
    g.setGradientFill ({ Palette::lcdBand, 0.0f, bandTop, Palette::lcdBand.darker (0.12f), 0.0f, glass.getBottom(), false });
    g.fillRect (glass.withTop (bandTop));
    g.setColour (Palette::lcdBottom.darker (0.3f));
    g.fillRect (glass.getX(), bandTop, glass.getWidth(), 1.0f);

    // faint pixel rows of the liquid crystal, and the shadow of the frame's upper lip
    g.setColour (juce::Colours::black.withAlpha (0.035f));
    for (auto y = glass.getY() + 1.0f; y < glass.getBottom(); y += 2.0f)
        g.fillRect (glass.getX(), y, glass.getWidth(), 1.0f);

    g.setGradientFill ({ juce::Colours::black.withAlpha (0.35f), 0.0f, glass.getY(),
                         juce::Colours::transparentBlack, 0.0f, glass.getY() + 6.0f, false });
    g.fillRect (glass);
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.16f), glass.getX(), glass.getY(),
                         juce::Colours::transparentWhite, glass.getX() + 140.0f, glass.getBottom(), false });
    juce::Path glare;
    glare.addTriangle (glass.getX(), glass.getY(), glass.getX() + 170.0f, glass.getY(), glass.getX(), glass.getBottom());
    g.fillPath (glare);
}

/** The display module: its bezel and LCD, the palm badge and the kit arrows. */
void drawDisplay (juce::Graphics& g)
{
    drawBezelAndGlass (g, bezel, lcd, lcdBandTop);

    // kit arrows above and below the two kit keys
    g.setColour (Colour (0xffb8bcc2));
    juce::Path arrows;
    arrows.addTriangle (581.0f, 43.0f, 577.0f, 49.0f, 585.0f, 49.0f);
    arrows.addTriangle (577.0f, 117.0f, 585.0f, 117.0f, 581.0f, 122.0f);
    g.fillPath (arrows);
}

/** The palm badge at the left of the display: a palm on an island, against the sun setting into the sea. */
void drawPalmBadge (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto disc = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black);
    g.fillEllipse (disc.expanded (1.2f));
    g.setGradientFill ({ Colour (0xffffd75e), 0.0f, disc.getY(), Colour (0xffef5a6e), 0.0f, disc.getBottom(), false });
    g.fillEllipse (disc);

    juce::Graphics::ScopedSaveState clip (g);
    juce::Path discPath;
    discPath.addEllipse (disc);
    g.reduceClipRegion (discPath);

    // positions are given on a badge of radius 14 and scaled to the real one
    const auto s = radius / 14.0f;
    auto at = [centre, s] (float x, float y) { return juce::Point<float> (centre.x + x * s, centre.y + y * s); };

    g.setColour (Colour (0xfffff4c4));
    g.fillEllipse (Rectangle<float> (13.0f * s, 13.0f * s).withCentre (at (4.0f, 6.0f)));
    g.setColour (Colour (0xff6a2a5e));
    g.fillRect (Rectangle<float> (at (-14.0f, 6.5f), at (14.0f, 14.0f)));
    g.setColour (Colour (0xfffff4c4).withAlpha (0.6f));
    g.fillRect (Rectangle<float> (at (-1.0f, 8.0f), at (9.0f, 8.8f)));

    const Colour silhouette (0xff1c1222);
    g.setColour (silhouette);
    g.fillEllipse (Rectangle<float> (18.0f * s, 7.0f * s).withCentre (at (-4.0f, 9.5f)));

    const auto crown = at (1.0f, -4.0f);
    juce::Path trunk;
    trunk.startNewSubPath (at (-5.0f, 8.0f));
    trunk.quadraticTo (at (-5.0f, 0.0f), crown);
    g.strokePath (trunk, juce::PathStrokeType (2.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // fronds: each a leaf that arches up from the crown and droops to its tip
    const juce::Point<float> tips[] { { -11.0f, 4.0f }, { -10.0f, -3.0f }, { -3.0f, -7.0f }, { 5.0f, -7.0f }, { 11.0f, -2.0f }, { 11.0f, 5.0f } };

    for (auto tipAt : tips)
    {
        const auto tip = at (1.0f + tipAt.x, -4.0f + tipAt.y);
        const auto along = tip - crown;
        const auto normal = juce::Point<float> (-along.y, along.x) / along.getDistanceFromOrigin();
        const auto middle = (crown + tip) * 0.5f + juce::Point<float> (0.0f, -3.5f * s);
        const auto halfWidth = 3.0f * s;

        juce::Path leaf;
        leaf.startNewSubPath (crown);
        leaf.quadraticTo (middle + normal * halfWidth, tip);
        leaf.quadraticTo (middle - normal * halfWidth, crown);
        leaf.closeSubPath();
        g.fillPath (leaf);
    }
}

void drawKnobSeat (juce::Graphics& g)
{
    const juce::Point<float> centre (static_cast<float> (knob.getX()) + 31.0f, static_cast<float> (knob.getY()) + 31.0f);
    auto circle = [centre] (float radius) { return Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre); };

    // scale: eleven ticks over the knob's travel, seven o'clock to five o'clock
    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = 1.2f * pi + static_cast<float> (i) * 1.6f * pi / 10.0f;
        const auto inner = (i % 5 == 0) ? 31.5f : 32.5f;
        const auto dir = juce::Point<float> (std::sin (angle), -std::cos (angle));
        g.setColour (Palette::ink);
        g.drawLine ({ centre + dir * inner, centre + dir * 35.0f }, (i % 5 == 0) ? 1.6f : 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (circle (30.0f).translated (0.0f, 1.5f));
    g.setGradientFill ({ Colour (0xff6b6e74), 0.0f, centre.y - 29.0f, Colour (0xff2c2e32), 0.0f, centre.y + 29.0f, false });
    g.fillEllipse (circle (29.0f));

    // the turned cap: a top-lit dome with fine concentric lathe marks
    g.setGradientFill ({ Colour (0xffe6e8ec), 0.0f, centre.y - 25.0f, Colour (0xff8d9096), 0.0f, centre.y + 25.0f, false });
    g.fillEllipse (circle (25.0f));

    for (auto r = 3.0f; r < 25.0f; r += 2.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.035f));
        g.drawEllipse (circle (r), 0.8f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawEllipse (circle (24.5f), 0.8f);
}

void drawMenuIcons (juce::Graphics& g)
{
    g.setColour (Palette::ink);

    // machine: a little drum machine, a row of pads under a screen
    const Rectangle<float> machine (84.0f, 59.0f, 20.0f, 14.0f);
    g.drawRoundedRectangle (machine, 1.5f, 1.2f);
    g.fillRect (machine.getX() + 3.0f, machine.getY() + 3.0f, 8.0f, 3.0f);

    for (int i = 0; i < 4; ++i)
        g.fillRect (machine.getX() + 3.0f + static_cast<float> (i) * 3.8f, machine.getY() + 8.5f, 2.6f, 2.6f);

    // kit: a drum with two crossed sticks
    const Rectangle<float> drum (85.0f, 95.0f, 18.0f, 12.0f);
    g.drawEllipse (drum.withHeight (5.0f), 1.2f);
    g.drawLine (drum.getX() + 0.6f, drum.getY() + 2.5f, drum.getX() + 0.6f, drum.getBottom() - 2.0f, 1.2f);
    g.drawLine (drum.getRight() - 0.6f, drum.getY() + 2.5f, drum.getRight() - 0.6f, drum.getBottom() - 2.0f, 1.2f);
    juce::Path bottom;
    bottom.addCentredArc (drum.getCentreX(), drum.getBottom() - 2.5f, drum.getWidth() * 0.5f - 0.6f, 2.5f, 0.0f, 0.5f * pi, 1.5f * pi, true);
    g.strokePath (bottom, juce::PathStrokeType (1.2f));
    g.drawLine (drum.getX() + 3.0f, drum.getY() - 5.0f, drum.getCentreX() + 1.0f, drum.getY() + 1.5f, 1.2f);
    g.drawLine (drum.getRight() - 3.0f, drum.getY() - 5.0f, drum.getCentreX() - 1.0f, drum.getY() + 1.5f, 1.2f);
}

void drawNameplates (juce::Graphics& g)
{
    drawLettering (g, "Zumbelo", beaFont (25.0f), { 31.0f, 3.0f, 86.0f, 26.0f },
                   juce::Justification::centredLeft, Palette::ink, 0.9f);

    drawLettering (g, "Drum Machine", beaFont (15.0f), { 844.0f, 128.0f, 120.0f, 24.0f },
                   juce::Justification::centredRight, Palette::ink, 0.3f);
}

void drawBackground (juce::Graphics& g)
{
    drawUnitEdges (g, panelVisible, static_cast<float> (panelWidth), static_cast<float> (panelHeight));
    drawRackEars (g, panelVisible, { 24.0f, 135.0f });
    drawGroove (g, { 735.0f, 12.0f, 735.0f, 146.0f });
    drawDisplay (g);
    drawPalmBadge (g, { 139.0f, 76.0f }, 15.0f);
    drawKnobSeat (g);
    drawKeySlots (g);
    drawMenuIcons (g);
    drawNameplates (g);
}

//==============================================================================
// The STEPS strip: a second unit racked under the panel, all of it in the window, with a slot
// round each of its keys and a display of its own, where the layout table puts them.

namespace strip = panel_layout::steps;

constexpr int stripWidth = strip::width, stripHeight = strip::height;
constexpr Visible stripVisible { static_cast<float> (stripWidth), static_cast<float> (stripHeight) };

template <size_t size>
void drawSlots (juce::Graphics& g, const panel_layout::Family<size>& keys)
{
    for (const auto& key : keys)
        drawRecess (g, key.toFloat().expanded (2.0f), 3.5f, Palette::slot);
}

void drawStepsStrip (juce::Graphics& g)
{
    drawUnitEdges (g, stripVisible, stripVisible.right, stripVisible.bottom);
    drawRackEars (g, stripVisible, { 22.0f, 82.0f });

    const auto glass = strip::display.toFloat();
    drawBezelAndGlass (g, glass.expanded (6.0f, 5.0f), glass, static_cast<float> (strip::displayBandTop));

    drawSlots (g, strip::padKeys);
    drawSlots (g, strip::pageKeys);
    drawSlots (g, strip::stepKeys);
    drawSlots (g, strip::transportKeys);
}

//==============================================================================
/** The brushed metal of a unit: its noise's seed, and the part of it the window shows. */
struct Metal
{
    juce::int64 seed;
    Visible visible;
};

const Metal panelMetal { 0x5a6d62, panelVisible };
const Metal stripMetal { 0x57e975, stripVisible };

struct Artwork
{
    const char* name;                 // relative to the output directory, without ".png"
    int width, height;                // in window pixels: the size of the 1x picture
    Painter draw;
    const Metal* brushed = nullptr;   // drawn over this metal, or over nothing
};

const std::vector<Artwork>& artworks()
{
    static const std::vector<Artwork> list {
        { "resources/background", panelWidth, panelHeight, [] (juce::Graphics& g, Rectangle<float>) { drawBackground (g); }, &panelMetal },
        { "resources/steps",      stripWidth, stripHeight, [] (juce::Graphics& g, Rectangle<float>) { drawStepsStrip (g); }, &stripMetal },
        { "Images/knobb",         62, 62, drawKnobOverlay },
        { "Images/butup",         40, 22, key (false) },
        { "Images/butdown",       40, 22, key (true) },
        { "Images/ledoff",        40, 23, ledKey (false, false) },
        { "Images/ledofon",       40, 23, ledKey (false, true) },
        { "Images/ledon",         40, 23, ledKey (true, false) },
        { "Images/ledonon",       40, 23, ledKey (true, true) },
        { "Images/ledplay",       40, 23, ledKey (true, false, Palette::ledPlaying) },
        { "Images/butof",         27, 28, toggle ({}) },
        { "Images/buton",         27, 28, toggle (Palette::green) },
        { "Images/butonb",        27, 28, toggle (Palette::cyan) },
        { "Images/butonc",        27, 28, toggle (Palette::orange) },
        { "Images/playboff",      43, 23, playKey (false, false) },
        { "Images/playboffd",     43, 24, playKey (false, true) },
        { "Images/playbon",       43, 24, playKey (true, false) },
        { "Images/playbond",      43, 24, playKey (true, true) },
        { "Images/stopb",         43, 24, stopKey (false) },
        { "Images/stopbd",        43, 24, stopKey (true) },
    };
    return list;
}

/** The picture at a density of 1 (the window's own pixels) or 2 (twice as many each way). */
juce::Image render (const Artwork& artwork, int density)
{
    // The background is opaque: at 2x it is stored without an alpha channel, which only costs
    // bytes. The 1x file keeps the format it has always had.
    const auto format = artwork.brushed != nullptr && density > 1 ? juce::Image::RGB : juce::Image::ARGB;
    juce::Image image (format, artwork.width * density, artwork.height * density, true);

    if (artwork.brushed != nullptr)
        brushMetal (image, static_cast<float> (density), artwork.brushed->seed, artwork.brushed->visible);

    juce::Graphics g (image);

    if (density != 1)
        g.addTransform (juce::AffineTransform::scale (static_cast<float> (density)));

    artwork.draw (g, Rectangle<int> (artwork.width, artwork.height).toFloat());
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory() || ! file.deleteFile())
        return false;

    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zumbelo-artwork <outdir>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    for (const auto& artwork : artworks())
    {
        for (const auto& [density, suffix] : { std::pair { 1, ".png" }, std::pair { 2, "@2x.png" } })
        {
            const auto file = juce::String (artwork.name) + suffix;

            if (! writePng (render (artwork, density), outDir.getChildFile (file)))
            {
                std::cerr << "zumbelo-artwork: cannot write " << file << "\n";
                return 1;
            }
        }
    }

    return 0;
}
