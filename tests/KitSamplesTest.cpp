// The factory kit: the generator must reproduce the committed WAV files exactly, and those files
// must be plain 24-bit stereo PCM that sound like the drums they are named after.

#include "GeneratedFiles.h"

#include "FftPower.h"

#include <gtest/gtest.h>

#include <algorithm>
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

constexpr double sampleRate = 44100.0;
// 12 bytes of RIFF header, 8 + 18 for the format chunk and 8 for the head of the data chunk.
constexpr std::size_t headerSize = 46;

struct Band
{
    double low, high, minShare;   // share of the total energy expected between low and high Hz
};

struct KitFile
{
    const char* name;
    // The size of the whole file, header included: for Kick1 (68716 - 46) / 6 = 11445 frames, or
    // 0.26 seconds.
    std::size_t bytes;
    Band band, secondBand;        // a zero minShare leaves the band unchecked
    double minRing, maxRing;      // seconds until the level stays 20 dB below its loudest
};

const KitFile kit[] {
    { "Kick1", 68716,  { 0, 200, 0.8 },        {},                     0.08, 0.25 },
    { "Snare", 84562,  { 150, 400, 0.25 },     { 1500, 12000, 0.25 },  0.08, 0.25 },
    { "Tom1",  62230,  { 170, 260, 0.6 },      {},                     0.05, 0.2 },
    { "Tom2",  143398, { 100, 165, 0.6 },      {},                     0.2, 0.45 },
    { "Clap",  182812, { 600, 3000, 0.7 },     {},                     0.08, 0.4 },
    { "OH",    41968,  { 5000, 22050, 0.9 },   {},                     0.02, 0.1 },
    { "CH",    145954, { 5000, 22050, 0.9 },   {},                     0.1, 0.4 },
    { "Crash", 780046, { 3000, 22050, 0.8 },   {},                     0.6, 2.0 },
};

// GoogleTest finds this through the type's namespace and prints the name in place of the raw bytes
// of the struct.
void PrintTo (const KitFile& file, std::ostream* os) { *os << file.name; }

using generated_files::readFile;

fs::path committed (const std::string& name)
{
    return fs::path (ZUMBELO_SOURCE_DIR) / "resources" / (name + ".wav");
}

std::uint32_t littleEndian (const std::vector<unsigned char>& bytes, std::size_t offset, int numBytes)
{
    std::uint32_t value = 0;

    // Goes from the highest byte down, shifting what it has: 44 AC 00 00 gives 0xAC44, which is
    // 44100. An offset past the end throws through at().
    for (int i = numBytes; --i >= 0;)
        value = (value << 8) | bytes.at (offset + static_cast<std::size_t> (i));

    return value;
}

std::string tag (const std::vector<unsigned char>& bytes, std::size_t offset)
{
    return { bytes.begin() + static_cast<std::ptrdiff_t> (offset), bytes.begin() + static_cast<std::ptrdiff_t> (offset + 4) };
}

struct Audio
{
    std::vector<double> left, right;

    // Relies on both sides having the same length, which decode keeps by adding to them in pairs.
    std::vector<double> mono() const
    {
        std::vector<double> m (left.size());

        for (std::size_t i = 0; i < m.size(); ++i)
            m[i] = 0.5 * (left[i] + right[i]);

        return m;
    }
};

Audio decode (const std::vector<unsigned char>& bytes)
{
    auto sample = [&bytes] (std::size_t offset)
    {
        // The shift puts the sample's sign bit at the top of 32 bits, and the division brings the
        // value back down with its sign: FF FF FF becomes -256 and then -1. The low eight bits are
        // zero, so nothing is rounded.
        const auto value = static_cast<std::int32_t> (littleEndian (bytes, offset, 3) << 8) / 256;   // sign-extend
        return value / 8388608.0;
    };

    Audio audio;

    // Six bytes make a frame, three for each side; an incomplete frame at the end is not read.
    for (auto offset = headerSize; offset + 6 <= bytes.size(); offset += 6)
    {
        audio.left.push_back (sample (offset));
        audio.right.push_back (sample (offset + 3));
    }

    return audio;
}

double decibels (double gain) { return 20.0 * std::log10 (gain); }

using testing_spectrum::powerSpectrum;

// Counts low but not high. An empty band from 0 to 0 therefore holds nothing and gives a share of
// 0.
double bandShare (const std::vector<double>& power, double low, double high)
{
    const auto binWidth = sampleRate / static_cast<double> (2 * power.size());
    double inBand = 0.0, total = 0.0;

    for (std::size_t k = 0; k < power.size(); ++k)
    {
        const auto f = static_cast<double> (k) * binWidth;
        total += power[k];

        if (f >= low && f < high)
            inBand += power[k];
    }

    return inBand / total;
}

// Time at which the 10 ms RMS level last reaches within 20 dB of its maximum.
double ringTime (const std::vector<double>& x)
{
    constexpr std::size_t window = 441;
    std::vector<double> rms;

    for (std::size_t start = 0; start + window <= x.size(); start += window)
    {
        double sum = 0.0;

        for (std::size_t i = start; i < start + window; ++i)
            sum += x[i] * x[i];

        rms.push_back (std::sqrt (sum / window));
    }

    // A tenth of the loudest level is 20 dB below it.
    const auto threshold = *std::max_element (rms.begin(), rms.end()) * 0.1;
    std::size_t last = 0;

    // Keeps the last window that is loud enough, not the first that is too quiet, so the gaps
    // between the bursts of a clap do not end its ring early.
    for (std::size_t i = 0; i < rms.size(); ++i)
        if (rms[i] >= threshold)
            last = i;

    // Measured to the end of that window: if window 9 is the last, the result is 10 * 441 / 44100
    // = 0.1 seconds.
    return static_cast<double> ((last + 1) * window) / sampleRate;
}

//==============================================================================
TEST (KitGenerator, ReproducesTheCommittedFilesExactly)
{
    const auto dir = generated_files::runIntoFreshDirectory (ZUMBELO_KITGEN);
    // Fatal, because an empty path would send the reads and the removal below to the wrong place.
    ASSERT_FALSE (dir.empty());

    for (const auto& file : kit)
    {
        SCOPED_TRACE (file.name);
        const auto generated = readFile (fs::path (dir) / (std::string (file.name) + ".wav"));
        // A file that cannot be opened reads as empty, so without this check two missing files
        // would count as equal.
        EXPECT_FALSE (generated.empty());
        EXPECT_TRUE (generated == readFile (committed (file.name)));
    }

    fs::remove_all (dir);
}

class KitSample : public ::testing::TestWithParam<KitFile>
{
protected:
    void SetUp() override
    {
        // A wrong size is fatal here, and GoogleTest then skips the test body, so the tests see
        // only files of the expected length.
        bytes = readFile (committed (GetParam().name));
        ASSERT_EQ (bytes.size(), GetParam().bytes);
        audio = decode (bytes);
    }

    std::vector<unsigned char> bytes;
    Audio audio;
};

TEST_P (KitSample, HeaderIsPlainStereo24BitPcm)
{
    const auto frames = (GetParam().bytes - headerSize) / 6;

    EXPECT_EQ (tag (bytes, 0), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes.
    EXPECT_EQ (littleEndian (bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ (tag (bytes, 8), "WAVE");
    EXPECT_EQ (tag (bytes, 12), "fmt ");
    // 16 bytes of plain PCM format and the 2-byte extension size, which is why the data tag is at
    // 38.
    EXPECT_EQ (littleEndian (bytes, 16, 4), 18u);
    EXPECT_EQ (littleEndian (bytes, 20, 2), 1u);        // PCM
    EXPECT_EQ (littleEndian (bytes, 22, 2), 2u);        // channels
    EXPECT_EQ (littleEndian (bytes, 24, 4), 44100u);
    // 44100 frames of 6 bytes.
    EXPECT_EQ (littleEndian (bytes, 28, 4), 264600u);   // bytes per second
    EXPECT_EQ (littleEndian (bytes, 32, 2), 6u);        // block align
    EXPECT_EQ (littleEndian (bytes, 34, 2), 24u);       // bits per sample
    EXPECT_EQ (littleEndian (bytes, 36, 2), 0u);        // extension size
    EXPECT_EQ (tag (bytes, 38), "data");
    EXPECT_EQ (littleEndian (bytes, 42, 4), frames * 6);
}

TEST_P (KitSample, IsNormalisedCentredAndClickFree)
{
    for (const auto* channel : { &audio.left, &audio.right })
    {
        const auto& x = *channel;
        double peak = 0.0, sum = 0.0;

        for (auto v : x)
        {
            peak = std::max (peak, std::abs (v));
            sum += v;
        }

        // Each side is held to the range by itself, so neither may be much quieter than the other.
        // A silent side gives minus infinity and fails here.
        EXPECT_GT (decibels (peak), -1.5);
        EXPECT_LT (decibels (peak), -0.5);
        EXPECT_LT (std::abs (sum / static_cast<double> (x.size())), 0.001);   // DC below -60 dBFS

        constexpr double silent = 0.003;   // -50 dBFS
        const auto frames = x.size();

        for (auto i : { std::size_t { 0 }, std::size_t { 1 }, frames - 16, frames - 8, frames - 4, frames - 1 })
            EXPECT_LT (std::abs (x[i]), silent) << "frame " << i;
    }
}

TEST_P (KitSample, SoundsLikeItsName)
{
    const auto& file = GetParam();
    const auto mono = audio.mono();
    const auto power = powerSpectrum (mono);

    // A second band left empty has a share of 0 and a minimum of 0, so it passes without a case of
    // its own.
    for (const auto& band : { file.band, file.secondBand })
        EXPECT_GE (bandShare (power, band.low, band.high), band.minShare) << band.low << " to " << band.high << " Hz";

    const auto ring = ringTime (mono);
    EXPECT_GE (ring, file.minRing);
    EXPECT_LE (ring, file.maxRing);
}

// The table's names become the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (FactoryKit, KitSample, ::testing::ValuesIn (kit),
                          [] (const testing::TestParamInfo<KitFile>& test) { return std::string (test.param.name); });
} // namespace
