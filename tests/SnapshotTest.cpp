// The snapshot tool's pictures of the window: at 100 % every pixel as committed in docs/snapshots,
// and at 200 % as sharp as the panel's artwork allows, not a 1x picture blurred up.

#include "GeneratedFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;

const char* const pages[] { "kits", "pitch", "decay", "tone", "filter", "reverb", "mixer", "pan", "velo", "keymap", "pads", "drfx",
                           "keyboard", "steps", "chain", "beats-menu" };

juce::Image loadPng (const fs::path& file)
{
    return juce::ImageFileFormat::loadFrom (juce::File (file.string()));
}

/** The snapshot tool is run once for the whole suite, by the first test that asks: a tool that
    fails then fails that test (GoogleTest reports a failed suite set-up as skipped tests). */
class EditorSnapshots : public ::testing::Test
{
protected:
    static void TearDownTestSuite()
    {
        if (dir.has_value())
            fs::remove_all (*dir);

        dir.reset();
    }

    static const fs::path& snapshots()
    {
        if (! dir.has_value())
            dir = generated_files::runIntoFreshDirectory (ZUMBELO_SNAPSHOTS);

        return *dir;
    }

    static juce::Image shot (const std::string& name) { return loadPng (snapshots() / (name + ".png")); }

    static inline std::optional<fs::path> dir;
};

TEST_F (EditorSnapshots, At100PercentEveryPixelIsAsCommitted)
{
    ASSERT_FALSE (snapshots().empty());

    for (const auto* page : pages)
    {
        SCOPED_TRACE (page);
        const auto made = shot (page);
        const auto committed = loadPng (fs::path (ZUMBELO_SOURCE_DIR) / "docs" / "snapshots" / (std::string (page) + ".png"));
        ASSERT_TRUE (made.isValid() && committed.isValid());
        ASSERT_EQ (made.getBounds(), committed.getBounds());

        int differing = 0;
        for (int y = 0; y < made.getHeight(); ++y)
            for (int x = 0; x < made.getWidth(); ++x)
                differing += made.getPixelAt (x, y) != committed.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}

//==============================================================================
/** How wide a hard edge is along one row: the pixels of the segment [x0, x1) in its ramp, more
    than a tenth of the way from the segment's darkest brightness to its lightest and from the
    lightest back. A crisp edge has at most one such pixel (where it cuts a pixel); a blurred one
    has several. */
int rampWidth (const juce::Image& image, int y, int x0, int x1)
{
    float darkest = 1.0f, lightest = 0.0f;

    for (int x = x0; x < x1; ++x)
    {
        darkest = std::min (darkest, image.getPixelAt (x, y).getPerceivedBrightness());
        lightest = std::max (lightest, image.getPixelAt (x, y).getPerceivedBrightness());
    }

    const auto margin = 0.1f * (lightest - darkest);
    int width = 0;

    for (int x = x0; x < x1; ++x)
    {
        const auto b = image.getPixelAt (x, y).getPerceivedBrightness();
        width += (b > darkest + margin && b < lightest - margin) ? 1 : 0;
    }

    return width;
}

/** A vertical edge of the panel, where it crosses a few rows; in window pixels at 100 %. */
struct Edge
{
    const char* what;
    int x0, x1;          // a segment across the edge, dark side first
    int y0, y1;          // the rows
};

const Edge edges[] {
    { "the display's glass against its black frame", 159, 166, 100, 112 },
    { "the HIGHPASS toggle's collar against its slot", 797, 802, 100, 104 },
};

/** The widest the edge is over its rows, in a picture of the window at this density. */
int widthOf (const Edge& edge, const juce::Image& image, int density)
{
    int widest = 0;

    for (int y = edge.y0 * density; y < edge.y1 * density; ++y)
        widest = std::max (widest, rampWidth (image, y, edge.x0 * density, edge.x1 * density));

    return widest;
}

/** A 1x picture stretched to twice its size, as JUCE draws a bitmap that is scaled up. */
juce::Image stretched (const juce::Image& oneX)
{
    juce::Image image (juce::Image::ARGB, oneX.getWidth() * 2, oneX.getHeight() * 2, true);
    juce::Graphics g (image);
    g.drawImageTransformed (oneX, juce::AffineTransform::scale (2.0f));
    return image;
}

TEST_F (EditorSnapshots, At200PercentHardEdgesStayAsHardAsAt100Percent)
{
    ASSERT_FALSE (snapshots().empty());
    const auto oneX = shot ("kits"), twoX = shot ("kits@2x"), blurred = stretched (oneX);
    ASSERT_EQ (twoX.getWidth(), 2 * oneX.getWidth());
    ASSERT_EQ (twoX.getHeight(), 2 * oneX.getHeight());

    for (const auto& edge : edges)
    {
        SCOPED_TRACE (edge.what);
        const auto at100 = widthOf (edge, oneX, 1);
        const auto allowed = 2 * at100 + 1;

        EXPECT_LE (widthOf (edge, twoX, 2), allowed) << "at 200 %";
        EXPECT_GT (widthOf (edge, blurred, 2), allowed) << "the measure tells a 1x picture stretched by 2";
    }
}
} // namespace
