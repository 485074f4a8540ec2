// The look: the embedded pictures and fonts, the bitmap master knob, and the artwork generator.

#include "editor/ZumbeloEditor.h"

#include <BinaryData.h>
#include <Images.h>

#include "GeneratedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// One row serves two tests: the embedded bytes are checked against it, and the generator's files
// are looked up through its path. The sizes are those of the stored file, so a 2x row holds the
// doubled numbers.
struct Picture
{
    const char* file;      // relative to the source tree, and to the generator's output directory
    const char* data;
    int size;
    int width, height;
    // Selects PNG colour type 2 and a JUCE RGB image instead of type 6 and ARGB. The macros below
    // leave it out, so their rows expect alpha.
    bool opaque = false;   // stored without an alpha channel
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Picture's namespace.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo (const Picture& picture, std::ostream* os) { *os << picture.file; }

// Builds the path and both resource symbols from one id: knobb gives "Images/knobb.png",
// resource_Images_knobb_png and resource_Images_knobb_pngSize.
#define ZUMBELO_KEY(id, w, h) { "Images/" #id ".png", resource_Images_##id##_png, resource_Images_##id##_pngSize, w, h }
// Takes the 1x size and doubles it, so butof is written as 27 by 28 and expected as 54 by 56. The
// symbol says _2x where the file says @2x, as an identifier cannot hold '@'.
#define ZUMBELO_KEY2X(id, w, h) { "Images/" #id "@2x.png", resource_Images_##id##_2x_png, resource_Images_##id##_2x_pngSize, 2 * (w), 2 * (h) }

// The generator test walks this table and derives each 2x name from it, so a new row here needs
// both files from the generator, even if the 2x one is not embedded.
const Picture pictures[] {
    { "resources/background.png", BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size, 1000, 162 },
    ZUMBELO_KEY (knobb, 62, 62),
    ZUMBELO_KEY (butup, 40, 22),     ZUMBELO_KEY (butdown, 40, 22),
    ZUMBELO_KEY (ledoff, 40, 23),    ZUMBELO_KEY (ledofon, 40, 23),
    ZUMBELO_KEY (ledon, 40, 23),     ZUMBELO_KEY (ledonon, 40, 23),
    ZUMBELO_KEY (butof, 27, 28),     ZUMBELO_KEY (buton, 27, 28),
    ZUMBELO_KEY (butonc, 27, 28),    ZUMBELO_KEY (butonb, 27, 28),
    ZUMBELO_KEY (playboff, 43, 23),  ZUMBELO_KEY (playboffd, 43, 24),
    ZUMBELO_KEY (playbon, 43, 24),   ZUMBELO_KEY (playbond, 43, 24),
    ZUMBELO_KEY (stopb, 43, 24),     ZUMBELO_KEY (stopbd, 43, 24),
    ZUMBELO_KEY (ledplay, 40, 23),
    { "resources/steps.png", resource_steps_png, resource_steps_pngSize, 997, 104 },
};

// The pictures the editor draws come at twice the resolution too.
const Picture sharpPictures[] {
    { "resources/background@2x.png", BinaryData::background_2x_png, BinaryData::background_2x_pngSize, 2000, 324, true },
    ZUMBELO_KEY2X (knobb, 62, 62),
    ZUMBELO_KEY2X (butup, 40, 22),   ZUMBELO_KEY2X (butdown, 40, 22),
    ZUMBELO_KEY2X (ledoff, 40, 23),  ZUMBELO_KEY2X (ledofon, 40, 23),
    ZUMBELO_KEY2X (ledon, 40, 23),   ZUMBELO_KEY2X (ledonon, 40, 23),
    ZUMBELO_KEY2X (butof, 27, 28),   ZUMBELO_KEY2X (buton, 27, 28),
    ZUMBELO_KEY2X (butonc, 27, 28),  ZUMBELO_KEY2X (butonb, 27, 28),
    ZUMBELO_KEY2X (ledplay, 40, 23), ZUMBELO_KEY2X (playboff, 43, 23),
    ZUMBELO_KEY2X (playboffd, 43, 24), ZUMBELO_KEY2X (playbon, 43, 24), ZUMBELO_KEY2X (playbond, 43, 24),
    { "resources/steps@2x.png", resource_steps_2x_png, resource_steps_2x_pngSize, 1994, 208, true },
};

#undef ZUMBELO_KEY
#undef ZUMBELO_KEY2X

std::string nameOf (const ::testing::TestParamInfo<Picture>& row)
{
    auto name = fs::path (row.param.file).stem().string();

    if (const auto at = name.find ('@'); at != std::string::npos)
        name = name.substr (0, at) + "_2x";

    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    return name.rfind ("background", 0) == 0 ? name : "Images_" + name;
}

/** The 2x file written beside a 1x one. */
fs::path sharpFileOf (const char* file)
{
    auto path = fs::path (file);
    return path.replace_filename (path.stem().string() + "@2x.png");
}

using generated_files::readFile;

// Each byte is widened before it is shifted, since a byte of 0x80 or more moved up 24 bits would
// not fit a signed int. The bytes 00 00 03 E8 give 3 * 256 + 232 = 1000.
std::uint32_t bigEndian (const unsigned char* bytes)
{
    return (std::uint32_t { bytes[0] } << 24) | (std::uint32_t { bytes[1] } << 16)
         | (std::uint32_t { bytes[2] } << 8) | std::uint32_t { bytes[3] };
}

//==============================================================================
class EmbeddedPicture : public ::testing::TestWithParam<Picture> {};

TEST_P (EmbeddedPicture, IsAnEightBitPngOfItsExactSizeWithAlphaWhereItHasTransparency)
{
    const auto& picture = GetParam();
    // The signature takes 8 bytes and the IHDR chunk 25, so this stops the test before the fixed
    // offsets below could read past the data.
    ASSERT_GT (picture.size, 33);
    const auto* bytes = reinterpret_cast<const unsigned char*> (picture.data);

    const unsigned char signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_TRUE (std::equal (std::begin (signature), std::end (signature), bytes));
    // The chunk's type follows the 8-byte signature and a 4-byte length, hence offset 12; width
    // and height come straight after it.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 12), 4), "IHDR");
    EXPECT_EQ (bigEndian (bytes + 16), static_cast<std::uint32_t> (picture.width));
    EXPECT_EQ (bigEndian (bytes + 20), static_cast<std::uint32_t> (picture.height));
    EXPECT_EQ (bytes[24], 8) << "bit depth";
    EXPECT_EQ (bytes[25], picture.opaque ? 2 : 6) << "colour type (RGB or RGBA)";
    EXPECT_EQ (bytes[28], 0) << "interlace";

    // Compares lengths, not contents: it catches an embedded copy that no longer has the size of
    // the file in the source tree.
    EXPECT_EQ (readFile (fs::path (ZUMBELO_SOURCE_DIR) / picture.file).size(), static_cast<size_t> (picture.size))
        << "the embedded length is the file's length";

    const auto image = juce::ImageCache::getFromMemory (picture.data, picture.size);
    // An invalid image has no size or format worth comparing, so the test ends here if decoding
    // fails.
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), picture.width);
    EXPECT_EQ (image.getHeight(), picture.height);
    EXPECT_EQ (image.getFormat(), picture.opaque ? juce::Image::RGB : juce::Image::ARGB);
    EXPECT_EQ (image.hasAlphaChannel(), ! picture.opaque);
}

INSTANTIATE_TEST_SUITE_P (Look, EmbeddedPicture, ::testing::ValuesIn (pictures), nameOf);
INSTANTIATE_TEST_SUITE_P (LookSharp, EmbeddedPicture, ::testing::ValuesIn (sharpPictures), nameOf);

// Decodes without ImageCache, which recognises an image by the address of its data; the vectors
// passed here are temporaries whose addresses can be reused. Data that cannot be decoded gives a
// null image of width 0, which then fails the size checks.
juce::Image decode (const std::vector<unsigned char>& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
}

TEST (ArtworkGenerator, ReproducesTheCommittedFilesExactlyAtBothDensities)
{
    const auto dir = generated_files::runIntoFreshDirectory (ZUMBELO_ARTWORK);
    ASSERT_FALSE (dir.empty());

    for (const auto& picture : pictures)
    {
        for (const auto& file : { fs::path (picture.file), sharpFileOf (picture.file) })
        {
            SCOPED_TRACE (file.string());
            const auto generated = readFile (fs::path (dir) / file);
            // Without this, two empty reads would compare equal below and pass.
            EXPECT_FALSE (generated.empty());
            EXPECT_TRUE (generated == readFile (fs::path (ZUMBELO_SOURCE_DIR) / file));
        }

        // Every picture, shown by the editor or not, has its twin at exactly twice the size.
        const auto sharp = decode (readFile (fs::path (dir) / sharpFileOf (picture.file)));
        EXPECT_EQ (sharp.getWidth(), 2 * picture.width) << picture.file;
        EXPECT_EQ (sharp.getHeight(), 2 * picture.height) << picture.file;
    }

    fs::remove_all (dir);
}

//==============================================================================
struct FontRole
{
    const char* role;
    // Returns a reference, which lets the test compare addresses to see that two calls give the
    // same object.
    const juce::Font& (*font)();
    const char* family;
    float heightOfCopy;
};

const FontRole fontRoles[] {
    { "bea",   PanelLookAndFeel::getBeaFont,   "Comfortaa",      8.0f },
    { "wacky", PanelLookAndFeel::getWackyFont, "DSEG14 Classic", 32.0f },
};

TEST (LookFonts, LoadTheEmbeddedFacesOnceAndKeepTheirHeight)
{
    for (const auto& row : fontRoles)
    {
        SCOPED_TRACE (row.role);
        const auto& stored = row.font();
        EXPECT_EQ (&stored, &row.font()) << "one shared font";
        ASSERT_NE (stored.getTypefacePtr(), nullptr);
        EXPECT_EQ (stored.getTypefaceName(), row.family);

        // auto drops the reference, so this is a separate Font. Resizing it must leave the shared
        // one at 14, or one caller's height would leak into the others.
        auto copy = row.font();
        copy.setHeight (row.heightOfCopy);
        EXPECT_FLOAT_EQ (copy.getHeight(), row.heightOfCopy);
        EXPECT_FLOAT_EQ (row.font().getHeight(), 14.0f);
        EXPECT_GT (copy.getStringWidthFloat ("KITS"), 0.0f) << "the face has glyphs";
    }

    EXPECT_NE (PanelLookAndFeel::getBeaFont().getTypefaceName(), PanelLookAndFeel::getWackyFont().getTypefaceName());
}

//==============================================================================
// The knob is looked at as a person would: render a real slider, then find the pointer dot.

/** The knob as a screen of the given density shows it: density device pixels per window pixel. */
juce::Image renderKnob (double value, int size = 64, int density = 1)
{
    PanelLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.5);
    slider.setValue (value, juce::dontSendNotification);
    slider.setBounds (0, 0, size, size);

    // The last argument clears the image to transparent, so any pixel with alpha afterwards was
    // painted by the slider.
    juce::Image image (juce::Image::ARGB, size * density, size * density, true);
    {
        // The inner scope ends the Graphics before the image is read.
        juce::Graphics g (image);
        // The slider keeps its window size and the transform enlarges the drawing: a 64-pixel
        // slider at density 2 fills 128 device pixels.
        g.addTransform (juce::AffineTransform::scale ((float) density));
        slider.paintEntireComponent (g, true);
    }

    slider.setLookAndFeel (nullptr);
    return image;
}

/** Where the dark marks between the hub and the ring are: the pointer dot, as an angle clockwise
    from straight up in degrees (0..360), and its distance from the knob's centre. */
struct Pointer
{
    // Zero means no dot was found. Degrees and distance are then 0 as well, which looks like a
    // pointer straight up, so check this first.
    int pixels = 0;
    double degrees = 0.0, distance = 0.0;
};

Pointer findPointer (const juce::Image& image, int density = 1)
{
    // Half of the 62-pixel picture, not half of the slider, because the picture is drawn from the
    // slider's origin.
    const double centre = 31.0 * density;
    double sumX = 0.0, sumY = 0.0;
    Pointer pointer;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // Measures from pixel centres and in window pixels, so the radii below hold at both
            // densities. At density 2, x = 63 gives (63.5 - 62) / 2 = 0.75.
            const auto dx = (x + 0.5 - centre) / density, dy = (y + 0.5 - centre) / density;
            const auto r = std::hypot (dx, dy);

            if (pixel.getAlpha() > 128 && pixel.getBrightness() < 0.3f && r > 10.0 && r < 24.0)
            {
                sumX += dx;
                sumY += dy;
                ++pointer.pixels;
            }
        }

    if (pointer.pixels > 0)
    {
        sumX /= pointer.pixels;
        sumY /= pointer.pixels;
        // Must follow the two averages, which need the raw count. At density 2 four device pixels
        // make one window pixel, so 36 become 9.
        pointer.pixels /= density * density;   // in window pixels
        // Image y grows downwards, so atan2 (x, -y) is 0 straight up and grows clockwise. A dot at
        // (-16, 0) gives -90, which the added 360 turns into 270.
        pointer.degrees = std::fmod (std::atan2 (sumX, -sumY) * 180.0 / juce::MathConstants<double>::pi + 360.0, 360.0);
        pointer.distance = std::hypot (sumX, sumY);
    }

    return pointer;
}

// The shorter way round the circle: 359 and 1 differ by 358, so the result is 2. The middle
// position needs this, as its pointer may read just under 360.
double angularGap (double a, double b)
{
    const auto gap = std::fmod (std::abs (a - b), 360.0);
    return std::min (gap, 360.0 - gap);
}

struct KnobPosition
{
    const char* name;
    double value, degrees;   // clockwise from straight up
};

TEST (LookKnob, PointerSweepsFromSevenToFiveOClockAtEveryDensity)
{
    // The sweep is 288 degrees over a range of 1.5, starting at 216. A quarter adds 72 and gives
    // 288; the middle adds 144 and reaches 360, which is 0; the maximum ends at 504, which is 144.
    const KnobPosition positions[] {
        { "minimum (7 o'clock)",  0.0,  216.0 },
        { "quarter",              0.375, 288.0 },
        { "middle (12 o'clock)",  0.75, 0.0 },
        { "maximum (5 o'clock)",  1.5,  144.0 },
    };

    // At density 2 the 2x picture is drawn; it must turn exactly as the 1x one does.
    for (const int density : { 1, 2 })
    {
        for (const auto& row : positions)
        {
            SCOPED_TRACE (std::string (row.name) + " at density " + std::to_string (density));
            const auto pointer = findPointer (renderKnob (row.value, 64, density), density);
            // Fatal, because the angle and distance mean nothing without a dot.
            ASSERT_GT (pointer.pixels, 8) << "a visible pointer dot";
            EXPECT_LT (angularGap (pointer.degrees, row.degrees), 4.0) << "pointer at " << pointer.degrees << " degrees";
            EXPECT_GT (pointer.distance, 14.0);
        }
    }
}

TEST (LookKnob, PictureSitsAtTheSliderOriginWhateverItsSize)
{
    for (const int size : { 64, 90 })
    {
        SCOPED_TRACE ("slider of " + std::to_string (size) + " pixels");
        const auto image = renderKnob (0.75, size);
        // The bounds start inside out, so the first drawn pixel sets all four, and right stays -1
        // if nothing was drawn.
        int left = size, top = size, right = -1, bottom = -1;

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    left = std::min (left, x);
                    top = std::min (top, y);
                    right = std::max (right, x);
                    bottom = std::max (bottom, y);
                }

        ASSERT_GE (right, 0) << "something was drawn";
        EXPECT_LE (right, 61) << "nothing right of the 62-pixel picture";
        EXPECT_LE (bottom, 61) << "nothing below the 62-pixel picture";
        // These are pixel indices: columns 0 to 61 have their middle at 30.5. A picture centred in
        // the 90-pixel slider would lie near 44.5. The tolerance lets one edge be a pixel short.
        EXPECT_NEAR ((left + right) / 2.0, 30.5, 0.5) << "ring centred on the picture's centre, not the slider's";
        EXPECT_NEAR ((top + bottom) / 2.0, 30.5, 0.5);
    }
}
} // namespace
