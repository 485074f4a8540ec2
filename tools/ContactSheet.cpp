// Renders every embedded picture and both embedded fonts onto one sheet, to review the artwork
// as the plug-in really decodes it.
//
//   zumbelo-contact-sheet <out.png>

#include "editor/PanelLayout.h"
#include "editor/PanelLookAndFeel.h"
#include "editor/PanelStyle.h"

#include <BinaryData.h>
#include <Images.h>

#include <iostream>

namespace
{
// Lays out one tall picture from top to bottom: the assembled panel, the bare background, a grid
// of the separate key pictures, and a strip for each font sample. Each block's function takes the
// y where it starts and returns the y where the next may start, so main can nest the calls. The
// tables supply what is drawn, and the assembled panel looks up its key pictures by name in the
// same table that fills the grid. JUCE has to be running before the first picture or font is used,
// so main starts it ahead of all drawing.
struct Picture
{
    const char* name;
    const char* data;
    int size;
};

// Builds the name and both data symbols from one word, so the three cannot drift apart: knobb
// gives "knobb", resource_Images_knobb_png and resource_Images_knobb_pngSize.
#define ZUMBELO_PICTURE(id) { #id, resource_Images_##id##_png, resource_Images_##id##_pngSize }

// The grid follows this order. findPicture returns the first entry that matches, so the names have
// to stay unique.
const Picture keys[] {
    ZUMBELO_PICTURE (knobb),   ZUMBELO_PICTURE (butup),     ZUMBELO_PICTURE (butdown),
    ZUMBELO_PICTURE (ledoff),  ZUMBELO_PICTURE (ledofon),   ZUMBELO_PICTURE (ledon),
    ZUMBELO_PICTURE (ledonon), ZUMBELO_PICTURE (butof),     ZUMBELO_PICTURE (buton),
    ZUMBELO_PICTURE (butonc),  ZUMBELO_PICTURE (butonb),    ZUMBELO_PICTURE (playboff),
    ZUMBELO_PICTURE (playboffd), ZUMBELO_PICTURE (playbon), ZUMBELO_PICTURE (playbond),
    ZUMBELO_PICTURE (stopb),   ZUMBELO_PICTURE (stopbd),
};

#undef ZUMBELO_PICTURE

struct FontSample
{
    const char* role;
    // A getter and not a font, so that setting up the table before main makes no font; drawFonts
    // calls it once JUCE is running.
    const juce::Font& (*font)();
    float height;
    const char* text;
};

const FontSample fontSamples[] {
    { "wacky 32", PanelLookAndFeel::getWackyFont, 32.0f, "TR8 Kit1  Kit-1 0123456789" },
    { "bea 10",   PanelLookAndFeel::getBeaFont,   10.0f, "Drum: 2   Mach: TR8   Roland TR8  Alesis H16-B  Drumbrute" },
    { "bea 8",    PanelLookAndFeel::getBeaFont,   8.0f,  "KITS   PITCH   FILTER   REVERB   MIXER   DISPLAY" },
};

// The panel as the editor assembles it at open: the keys, toggles and knob at their places,
// the captions in their fonts, and the KITS page in the display.
namespace at = panel_layout;
using panel_style::Face;

struct Placed
{
    // Has to match a name in keys letter for letter, or findPicture returns a null image and the
    // place stays empty without an error.
    const char* picture;
    // Only the top left corner is used for drawing; the picture keeps its own size whatever the
    // box measures.
    at::Box bounds;
};

const Placed placedKeys[] {
    { "butup", at::machineMenuKey }, { "butup", at::kitMenuKey },   { "butup", at::kitUpKey },      { "butup", at::kitDownKey },
    { "butup", at::kitsKey },        { "butup", at::pitchKey },     { "butup", at::filterKey },     { "butup", at::reverbPageKey },
    { "butup", at::mixerKey },       { "butup", at::displayKey },
    { "ledoff", at::keyboardSwitch }, { "ledon", at::keymapSwitch }, { "ledoff", at::padsSwitch },  { "ledoff", at::drfxSwitch },
    { "ledoff", at::stepsSwitch },
    { "buton", at::highpassKey },    { "butof", at::lowpassKey },   { "butonb", at::reverbKey },
};

struct Caption
{
    const char* text;
    at::Box bounds;
    Face face;
    float height;
    // ARGB with alpha first: 0xff00008b is an opaque dark blue. A value without the leading ff
    // would be transparent.
    juce::uint32 colour;
    juce::Justification justification;
};

const Caption captions[] {
    { "Volume",   at::volumeCaption,   Face::plain, 12.0f, 0xff000000, juce::Justification::centredLeft },
    { "KEYBOARD", at::keyboardCaption, Face::plain, 10.0f, 0xff000000, juce::Justification::centredLeft },
    { "KEYMAP",   at::keymapCaption,   Face::plain, 10.0f, 0xff000000, juce::Justification::centredLeft },
    { "PADS",     at::padsCaption,     Face::plain, 10.0f, 0xff000000, juce::Justification::centredLeft },
    { "DRFX",     at::drfxCaption,     Face::plain, 10.0f, 0xff000000, juce::Justification::centredLeft },
    { "STEPS",    at::stepsCaption,    Face::plain, 10.0f, 0xff000000, juce::Justification::centredLeft },
    { "HIGHPASS", at::highpassTitle,   Face::plain, 10.0f, 0xff00008b, juce::Justification::centredLeft },
    { "LOWPASS",  at::lowpassTitle,    Face::plain, 10.0f, 0xff00008b, juce::Justification::centredLeft },
    { "REVERB",   at::reverbTitle,     Face::plain, 10.0f, 0xff00008b, juce::Justification::centredLeft },
    { "KITS",     at::kitsSection,     Face::bea,    8.0f, 0xff000000, juce::Justification::centredLeft },
    { "PITCH",    at::pitchSection,    Face::bea,    8.0f, 0xff000000, juce::Justification::centredLeft },
    { "FILTER",   at::filterSection,   Face::bea,    8.0f, 0xff000000, juce::Justification::centredLeft },
    { "REVERB",   at::reverbSection,   Face::bea,    8.0f, 0xff000000, juce::Justification::centredLeft },
    { "MIXER",    at::mixerSection,    Face::bea,    8.0f, 0xff000000, juce::Justification::centredLeft },
    { "DISPLAY",  at::displaySection,  Face::bea,    8.0f, 0xff000000, juce::Justification::centredLeft },
    { "Drum:",    at::drumCaption,     Face::bea,   10.0f, 0xff000000, juce::Justification::centredLeft },
    { "Mach:",    at::machineCaption,  Face::bea,   10.0f, 0xff000000, juce::Justification::centred },
    { "2",        at::kitIndex,        Face::bea,   10.0f, 0xffffffff, juce::Justification::centredLeft },
    { "TR8",      at::machineName,     Face::bea,   10.0f, 0xffffffff, juce::Justification::centredLeft },
    { "TR8 Kit1", at::kitName,         Face::wacky, 32.0f, 0xff000000, juce::Justification::centredLeft },
};

// Ten cells fill a row exactly: (1040 - 2 * 20) / 100 = 10.
constexpr int sheetWidth = 1040, margin = 20, cellWidth = 100, cellHeight = 96;
const juce::Colour paper { 0xffe9eaec }, ink { 0xff202226 }, lcd { 0xff5c9fdc };

/** A checkerboard under each picture, so that its transparent parts show as such. */
void drawChecker (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr int square = 4;

    for (int y = area.getY(); y < area.getBottom(); y += square)
        for (int x = area.getX(); x < area.getRight(); x += square)
        {
            // Counts squares from the area's own corner, so the board starts light wherever it
            // lies; one square to the right gives (1 + 0) % 2 = 1, a dark one.
            const bool dark = (((x - area.getX()) / square + (y - area.getY()) / square) % 2) != 0;
            g.setColour (dark ? juce::Colour (0xffc8c9cc) : juce::Colour (0xfff4f4f6));
            // Cuts the last column and row at the edge: a width of 70 holds 17 whole squares and a
            // strip of 2 pixels.
            g.fillRect (x, y, juce::jmin (square, area.getRight() - x), juce::jmin (square, area.getBottom() - y));
        }
}

// Compares the text of the names, not the pointers. The image cache can hand back a picture it has
// already decoded, which suits a key that is placed many times.
juce::Image findPicture (const juce::String& name)
{
    for (const auto& key : keys)
        if (name == key.name)
            return juce::ImageCache::getFromMemory (key.data, key.size);

    return {};
}

/** Draws the panel at the editor's size, with a label's usual 5-pixel side border. */
void drawAssembledPanel (juce::Graphics& g, juce::Point<int> origin)
{
    // Restores the caller's origin and clip on return, so that the blocks below still count from
    // the sheet's corner.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (origin);
    g.reduceClipRegion (at::panel);
    g.drawImageAt (juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size), 0, 0);

    // Later drawing covers earlier, so the keys follow the background and the captions come last.
    for (const auto& key : placedKeys)
        g.drawImageAt (findPicture (key.picture), key.bounds.getX(), key.bounds.getY());

    // Declared before the knob so that it outlives it: a component does not own the look it is
    // given.
    PanelLookAndFeel look;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&look);
    knob.setRange (0.0, 1.5);
    // Two thirds of the way along the range: 1.0 of 1.5.
    knob.setValue (1.0);
    knob.setBounds (at::levelKnob);
    {
        juce::Graphics::ScopedSaveState knobState (g);
        // A component paints from its own (0, 0), so the origin moves to the knob's place first.
        // The inner saved state takes this back before the captions, whose boxes count from the
        // panel's corner.
        g.setOrigin (knob.getPosition());
        knob.paintEntireComponent (g, true);
    }
    knob.setLookAndFeel (nullptr);

    for (const auto& caption : captions)
    {
        g.setColour (juce::Colour (caption.colour));
        g.setFont (panel_style::fontOf (caption.face, caption.height));
        // Keeps to one line and may squeeze the text to 70 % of its width before shortening it.
        g.drawFittedText (caption.text, caption.bounds.reduced (5, 1),
                          caption.justification, 1, 0.7f);
    }
}

int drawPanel (juce::Graphics& g, int top)
{
    g.setColour (ink);
    g.setFont (juce::Font (14.0f));
    g.drawText ("the panel as the editor shows it at open", margin, top, 600, 18, juce::Justification::centredLeft);
    drawAssembledPanel (g, { margin, top + 22 });
    // Called with a top of 20, this gives 20 + 22 + 159 + 20 = 221 as the start of the next block.
    return top + 22 + 159 + margin;
}

int drawBackground (juce::Graphics& g, int top)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size);
    g.setColour (ink);
    g.setFont (juce::Font (14.0f));
    g.drawText ("background (temp_binary_data_1), " + juce::String (background.getWidth()) + " x "
                    + juce::String (background.getHeight()),
                margin, top, 600, 18, juce::Justification::centredLeft);
    g.drawImageAt (background, margin, top + 22);
    // Uses the decoded height, so a background of another size moves the blocks below it by
    // itself.
    return top + 22 + background.getHeight() + margin;
}

int drawKeys (juce::Graphics& g, int top)
{
    const int perRow = (sheetWidth - 2 * margin) / cellWidth;

    for (int i = 0; i < static_cast<int> (std::size (keys)); ++i)
    {
        const auto& key = keys[i];
        const auto image = juce::ImageCache::getFromMemory (key.data, key.size);
        // Entry 13 lands in column 3 of row 1, at x = 20 + 3 * 100 = 320 and y = top + 96. The 8
        // pixels taken off keep neighbouring cells apart.
        const juce::Rectangle<int> cell (margin + (i % perRow) * cellWidth, top + (i / perRow) * cellHeight,
                                         cellWidth - 8, cellHeight - 8);
        // The frame runs from 1 to 67 pixels below the cell's top, which leaves 69 to 88 for the
        // caption.
        const auto frame = juce::Rectangle<int> (70, 66).withCentre ({ cell.getCentreX(), cell.getY() + 34 });
        drawChecker (g, frame);
        // Drawn at its real size with no clip, so a picture larger than the frame runs over its
        // edges.
        g.drawImageAt (image, frame.getCentreX() - image.getWidth() / 2, frame.getCentreY() - image.getHeight() / 2);

        g.setColour (ink);
        g.setFont (juce::Font (12.0f));
        g.drawText (juce::String (key.name) + "  " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()),
                    cell.withTop (frame.getBottom() + 2), juce::Justification::centredTop);
    }

    // Rounds up so that a partly filled row counts: (17 + 10 - 1) / 10 = 2.
    const int rows = (static_cast<int> (std::size (keys)) + perRow - 1) / perRow;
    return top + rows * cellHeight + margin / 2;
}

int drawFonts (juce::Graphics& g, int top)
{
    for (const auto& sample : fontSamples)
    {
        // A copy, because the getter returns a const reference and the height is changed next.
        auto font = sample.font();
        font.setHeight (sample.height);
        const auto rowHeight = static_cast<int> (sample.height) + 14;

        g.setColour (ink);
        g.setFont (juce::Font (12.0f));
        g.drawText (juce::String (sample.role) + " - " + font.getTypefaceName() + " " + font.getTypefaceStyle(),
                    margin, top, 260, rowHeight, juce::Justification::centredLeft);

        // The label column takes 270 pixels, which leaves the strip 1040 - 40 - 270 = 730.
        const juce::Rectangle<int> strip (margin + 270, top, sheetWidth - 2 * margin - 270, rowHeight);
        g.setColour (lcd);
        g.fillRect (strip);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText (sample.text, strip.reduced (8, 0), juce::Justification::centredLeft);
        top += rowHeight + 6;
    }

    // The last sample has already left 6 pixels below it, so this brings the gap to exactly one
    // margin.
    return top + margin - 6;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zumbelo-contact-sheet <out.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // The height is working room that is cropped later. The blocks need 589 rows plus the
    // background's height, so a background of up to 311 rows fits; further pictures or font
    // samples use up that room.
    juce::Image sheet (juce::Image::RGB, sheetWidth, 900, true);
    int bottom = 0;

    {
        // The context ends with this block, so drawing is finished before the image is cropped and
        // written.
        juce::Graphics g (sheet);
        g.fillAll (paper);
        // Runs from the inside out: panel, background, keys, fonts.
        bottom = drawFonts (g, drawKeys (g, drawBackground (g, drawPanel (g, margin))));
    }

    sheet = sheet.getClippedImage (sheet.getBounds().withHeight (bottom));
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // FileOutputStream adds to the end of an existing file, so an earlier sheet has to be removed
    // first.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::cerr << "zumbelo-contact-sheet: cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
