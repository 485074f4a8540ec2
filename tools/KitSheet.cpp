// Draws every factory kit's eight sounds on one sheet, a row per kit, each sound's waveform with
// its pad name and length, so that anyone can see the kits at a glance.
//
//   zumbelo-kit-sheet <out.png>

#include "kits/FactoryKits.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Draws kits 2 to 35 into one image and saves it as a PNG at the path given as the argument. main
// sizes the sheet and calls drawKit once per kit number; drawKit writes the labels, gets each
// pad's layer and passes it to drawWaveform, which reduces its frames to one vertical line per
// pixel column. The sheet's size and the place of each cell come from the same layout constants,
// so a change to one of them moves both.
constexpr double rate = 44100.0;
constexpr int margin = 12, headerHeight = 34, labelWidth = 150, cellWidth = 126, cellHeight = 46, gap = 4;
constexpr int firstKit = 2, lastKit = 35;

const juce::Colour paper (0xff1b1d21), ink (0xffe8e6e1), faint (0xff8d9096);

/** Each machine's colour, by the treatment its kits share. */
juce::Colour colourOf (DrumRecipes::Machine machine)
{
    switch (machine)
    {
        case DrumRecipes::Machine::tr:   return juce::Colour (0xfff0a030);
        case DrumRecipes::Machine::al:   return juce::Colour (0xff4fb3e8);
        case DrumRecipes::Machine::db:   return juce::Colour (0xffe8584f);
        case DrumRecipes::Machine::nord: return juce::Colour (0xff78d27a);
        case DrumRecipes::Machine::fx:   return juce::Colour (0xffc58cf0);
    }

    return ink;
}

/** The waveform of both channels summed, as the span between its lowest and highest frame in
    each column of pixels, over the sound's whole length. */
void drawWaveform (juce::Graphics& g, const PadLayer& layer, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour.withAlpha (0.25f));
    g.drawHorizontalLine (area.getCentreY(), (float) area.getX(), (float) area.getRight());
    g.setColour (colour);

    const auto halfHeight = 0.5f * (float) area.getHeight();

    for (int x = 0; x < area.getWidth(); ++x)
    {
        // Multiplying in 64 bits keeps long sounds from overflowing. A cell's waveform is 122
        // pixels wide, so 44100 frames give column 0 the frames 0 to 360 and column 1 those from
        // 361.
        const auto from = (int) ((juce::int64) layer.numFrames * x / area.getWidth());
        // A sound with fewer frames than columns would leave some columns empty; at least one
        // frame is read for each, so neighbours may share one.
        const auto to = std::max (from + 1, (int) ((juce::int64) layer.numFrames * (x + 1) / area.getWidth()));
        // Starting both at zero ties each line to the centre, even where all its frames lie on one
        // side.
        float low = 0.0f, high = 0.0f;

        // The limit matters for a layer without frames, where to is still 1.
        for (int i = from; i < std::min (to, layer.numFrames); ++i)
        {
            const auto v = 0.5f * (layer.frames (0)[i] + layer.frames (1)[i]);
            low = std::min (low, v);
            high = std::max (high, v);
        }

        // Pixel rows grow downwards, so high is subtracted. With a half height of 19, a peak of
        // 1.0 reaches 19 pixels above the centre; the extra pixel keeps silence visible.
        g.drawVerticalLine (area.getX() + x, (float) area.getCentreY() - high * halfHeight,
                            (float) area.getCentreY() - low * halfHeight + 1.0f);
    }
}

void drawKit (juce::Graphics& g, const FactoryKit& kit, int top)
{
    const auto colour = colourOf (kit.sound);
    g.setColour (colour);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (juce::String (kit.number) + "  " + kit.name, margin, top + 4, labelWidth, 18, juce::Justification::left);
    g.setColour (faint);
    g.setFont (juce::Font (11.0f));
    // The menu names start at kit 2, so kit 2 reads entry 0 and kit 35 entry 33.
    g.drawText (juce::String (kit.machine) + " / " + kit.index + " / " + KitMenus::kitNames[(size_t) kit.number - 2],
                margin, top + 24, labelWidth, 16, juce::Justification::left);

    for (int pad = 0; pad < FactoryKit::numPads; ++pad)
    {
        const auto layer = kit.padLayer (pad, rate);
        const juce::Rectangle<int> cell (margin + labelWidth + pad * (cellWidth + gap), top, cellWidth, cellHeight);

        g.setColour (paper.brighter (0.08f));
        g.fillRect (cell);
        drawWaveform (g, layer, cell.reduced (2, 4), colour);

        g.setColour (ink);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (kit.padNames[(size_t) pad], cell.reduced (4, 1), juce::Justification::topLeft);
        g.setColour (faint);
        g.setFont (juce::Font (10.0f));
        // The layer was made at this same rate, so 22050 frames show as 500 ms.
        g.drawText (juce::String (juce::roundToInt (1000.0 * layer.numFrames / rate)) + " ms", cell.reduced (4, 1),
                    juce::Justification::bottomRight);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zumbelo-kit-sheet <out.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto numKits = lastKit - firstKit + 1;
    // This comes to 1210 by 1758 pixels. The 8 and 7 stand for the cells and the gaps between
    // them, and have to follow FactoryKit::numPads.
    juce::Image sheet (juce::Image::RGB, 2 * margin + labelWidth + 8 * cellWidth + 7 * gap,
                       2 * margin + headerHeight + numKits * (cellHeight + gap), true);

    {
        // The inner scope ends the drawing context before the image is encoded.
        juce::Graphics g (sheet);
        g.fillAll (paper);
        g.setColour (ink);
        g.setFont (juce::Font (18.0f, juce::Font::bold));
        g.drawText ("Zumbelo factory kits: each pad's sound over its whole length", margin, margin, sheet.getWidth(), 24,
                    juce::Justification::left);

        for (int number = firstKit; number <= lastKit; ++number)
            drawKit (g, *FactoryKit::find (number), margin + headerHeight + (number - firstKit) * (cellHeight + gap));
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // A FileOutputStream appends to a file that exists, so the old one has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::cerr << "zumbelo-kit-sheet: cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
