// The factory kits: every kit of the menu has labels, pad names and eight sounds that are what
// their names say, measured; the synthesised sounds are the same on every run.

#include "editor/ZumbeloEditor.h"
#include "kits/FactoryKits.h"
#include "kits/SharedLayers.h"
#include "ZumbeloProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "FftPower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;   // kit 2's own rate: its recordings are measured as they are
// Both ends are part of the menu, so the loops below run up to and including lastKit.
constexpr int firstKit = 2, lastKit = 35;

/** Every kit's eight sounds at 44.1 kHz, made once for the whole run. */
const std::vector<PadLayer>& soundsOf (int kitNumber)
{
    // A std::map never moves its entries, so a reference handed out for one kit stays valid while
    // later kits are added. The KitSounds fixture holds such a reference for the length of a test.
    static std::map<int, std::vector<PadLayer>> made;

    // Asked with count because operator[] would itself insert an empty entry. A kit is made on its
    // first request, so a filtered run makes just the kits it needs.
    if (made.count (kitNumber) == 0)
    {
        auto& sounds = made[kitNumber];

        // Filled in pad order, so that index i here goes with padNames[i]. The result of find is
        // used without a null check: kitNumber has to be a kit of the menu.
        for (int pad = 0; pad < FactoryKit::numPads; ++pad)
            sounds.push_back (FactoryKit::find (kitNumber)->padLayer (pad, rate));
    }

    return made[kitNumber];
}

// Averages channels 0 and 1, so the layer must have both. The default of ten seconds is the length
// limit checked below and takes in a whole sound; 0.3 seconds at 44.1 kHz takes the first 13230
// frames, or fewer if the sound is shorter.
std::vector<double> monoOf (const PadLayer& layer, double seconds = 10.0)
{
    const auto n = std::min (layer.numFrames, (int) (seconds * layer.sampleRate));
    std::vector<double> mono ((size_t) n);

    for (int i = 0; i < n; ++i)
        mono[(size_t) i] = 0.5 * (layer.frames (0)[i] + layer.frames (1)[i]);

    return mono;
}

using testing_spectrum::powerSpectrum;

// The spectrum holds just the lower half of the FFT's bins, hence the factor of two: 2048 bins
// come from blocks of 4096 samples and lie 44100 / 4096 = 10.8 Hz apart. It fits only sounds made
// at this file's rate.
double binWidth (const std::vector<double>& power) { return rate / (double) (2 * power.size()); }

// The low edge is counted and the high edge is not, so adjoining bands share no bin. A silent
// signal gives 0 / 0, which is NaN and fails the EXPECT_GT checks made on it.
double bandShare (const std::vector<double>& power, double low, double high)
{
    double inBand = 0.0, total = 0.0;

    for (size_t k = 0; k < power.size(); ++k)
    {
        const auto f = (double) k * binWidth (power);
        total += power[k];
        inBand += f >= low && f < high ? power[k] : 0.0;
    }

    return inBand / total;
}

double strongestFrequency (const std::vector<double>& power)
{
    // The search starts at bin 1 so that an offset at 0 Hz cannot win, but the distance is still
    // counted from bin 0. The answer is a multiple of the bin width, with no interpolation between
    // bins.
    return (double) std::distance (power.begin(), std::max_element (power.begin() + 1, power.end())) * binWidth (power);
}

/** How much of the energy lies within 3 % of the strongest frequency: near 1 for a pure tone,
    a few hundredths for noise. */
double pitchClarity (const std::vector<double>& power)
{
    const auto f = strongestFrequency (power);
    // For low pitches 3 % is narrower than the bins can resolve: at 200 Hz it is 6 Hz, while two
    // bins are 21.5 Hz. The wider of the two is used, which is the bins up to about 718 Hz.
    const auto spread = std::max (0.03 * f, 2.0 * binWidth (power));
    // bandShare leaves out its upper edge, so the extra 1 Hz keeps a bin that lies exactly at f +
    // spread.
    return bandShare (power, f - spread, f + spread + 1.0);
}

/** Attacks in the first 100 ms: the 1 ms level rising to at least twice what it fell to. */
int onsets (const std::vector<double>& x)
{
    const auto window = (size_t) (0.001 * rate);
    std::vector<double> level;

    // Windows of 44 samples that overlap by half, so an attack is not missed for falling across a
    // window's edge. The sound must fill at least one window, or there is no level to take the
    // loudest from.
    for (size_t start = 0; start + window <= std::min (x.size(), (size_t) (0.1 * rate)); start += window / 2)
    {
        double sum = 0.0;

        for (size_t i = start; i < start + window; ++i)
            sum += x[i] * x[i];

        level.push_back (std::sqrt (sum / (double) window));
    }

    const auto loudest = *std::max_element (level.begin(), level.end());
    int count = 0;
    // Starting from 0 makes the first window above a fifth of the loudest level count as the first
    // attack.
    double lowest = 0.0;
    bool rising = false;

    for (auto v : level)
    {
        // With a loudest level of 1, the levels 0.1, 1.0, 0.3, 0.25, 0.8 give two attacks: 1.0 is
        // the first, the fall to 0.3 arms the search again, 0.25 becomes the new low, and 0.8 is
        // more than twice that. The second condition keeps ripples in a quiet tail from counting.
        if (! rising && v > 2.0 * lowest && v > 0.2 * loudest)
        {
            ++count;
            rising = true;
        }

        if (rising && v < 0.5 * loudest)
        {
            rising = false;
            // Replaces the low from before this attack, which may be 0, by the level it has now
            // faded to. Otherwise the smallest ripple would pass as twice the old low.
            lowest = v;
        }

        lowest = std::min (lowest, v);
    }

    return count;
}

enum class Kind { kick, hat, cymbal, tom, pitched, clap, other };

/** What a pad's name says it is. */
Kind kindOf (const std::string& name)
{
    const auto startsWith = [&name] (const char* prefix) { return name.rfind (prefix, 0) == 0; };
    const auto endsWith = [&name] (const char* suffix)
    {
        const std::string s (suffix);
        // The size is compared first because for a name shorter than the suffix the subtraction
        // would wrap round and compare would throw.
        return name.size() >= s.size() && name.compare (name.size() - s.size(), s.size(), s) == 0;
    };

    if (startsWith ("Kick") || name == "Boom")              return Kind::kick;
    if (startsWith ("OH") || startsWith ("CH"))             return Kind::hat;
    if (name == "Crash" || name == "Ride")                  return Kind::cymbal;
    if (startsWith ("Tom"))                                 return Kind::tom;
    if (endsWith ("Cga") || name == "Conga" || name == "Cowbel") return Kind::pitched;
    if (startsWith ("Clap"))                                return Kind::clap;
    // Names that match nothing above, Snare among them, get no check of their spectrum.
    return Kind::other;
}

std::uint64_t checksum (const PadLayer& layer)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;   // FNV-1a over the frames as 24-bit integers

    for (int ch = 0; ch < layer.audio.getNumChannels(); ++ch)
        for (int i = 0; i < layer.numFrames; ++i)
            for (auto byte : { 0, 8, 16 })
            {
                // Rounding to 24 bits means that a difference too small to change the rounded
                // value leaves the checksum alone. Negative samples wrap to two's complement, of
                // which the low three bytes are hashed: -1.0 becomes 0xff800001 and gives 01, 00,
                // 80.
                const auto value = (std::uint32_t) std::lround (layer.frames (ch)[i] * 8388607.0);
                hash = (hash ^ ((value >> byte) & 0xffu)) * 0x100000001b3ull;
            }

    return hash;
}

std::string hex (std::uint64_t value)
{
    std::ostringstream s;
    s << std::hex << value;
    return s.str();
}

//==============================================================================
TEST (FactoryKits, EveryKitOfTheMenuHasLabelsAndPadNamesThatFitTheButtons)
{
    std::set<std::string> displayNames;

    for (int number = firstKit; number <= lastKit; ++number)
    {
        SCOPED_TRACE (KitMenus::kitNames[(size_t) (number - 2)]);
        const auto* kit = FactoryKit::find (number);
        // Fatal, because the checks after it read through the pointer.
        ASSERT_NE (kit, nullptr);

        EXPECT_GT (std::strlen (kit->name), 0u);
        EXPECT_LE (std::strlen (kit->name), 11u);
        EXPECT_GT (std::strlen (kit->machine), 0u);
        EXPECT_GT (std::strlen (kit->index), 0u);
        EXPECT_TRUE (displayNames.insert (kit->name).second) << kit->name << " names two kits";

        // The display's labels: the kit name at 32 points in 250 pixels, the machine and index
        // at 10 points in 100.
        EXPECT_LE (PanelLookAndFeel::getWackyFont().withHeight (32.0f).getStringWidthFloat (kit->name), 250.0f) << kit->name;
        EXPECT_LE (PanelLookAndFeel::getBeaFont().withHeight (10.0f).getStringWidthFloat (kit->machine), 100.0f) << kit->machine;

        for (auto* padName : kit->padNames)
        {
            EXPECT_GT (std::strlen (padName), 0u);
            EXPECT_LE (std::strlen (padName), 6u) << padName;
        }
    }

    // The numbers just outside the menu at both ends, and a negative one, must give null and not a
    // neighbouring kit.
    for (auto outside : { 0, 1, 36, -2 })
        EXPECT_EQ (FactoryKit::find (outside), nullptr) << outside;
}

// One instance per test and kit number. The sounds come from the shared cache, so the tests of one
// kit do not make it again.
class KitSounds : public testing::TestWithParam<int>
{
protected:
    const FactoryKit& kit = *FactoryKit::find (GetParam());
    const std::vector<PadLayer>& sounds = soundsOf (GetParam());
};

TEST_P (KitSounds, AreNormalisedCentredClickFreeAndAtMostTenSeconds)
{
    for (size_t pad = 0; pad < sounds.size(); ++pad)
    {
        SCOPED_TRACE (kit.padNames[pad]);
        const auto& layer = sounds[pad];
        // Fatal, because the frames checked at the end reach back to numFrames - 16, which a
        // shorter layer does not have.
        ASSERT_GT (layer.numFrames, 100);
        EXPECT_LE (layer.numFrames, (int) (10.0 * rate));

        double peak = 0.0;

        for (int ch = 0; ch < layer.audio.getNumChannels(); ++ch)
        {
            const auto* x = layer.frames (ch);
            double sum = 0.0;

            for (int i = 0; i < layer.numFrames; ++i)
            {
                peak = std::max (peak, (double) std::abs (x[i]));
                sum += x[i];
            }

            EXPECT_LT (std::abs (sum / layer.numFrames), 0.001);   // DC below -60 dBFS

            // A sound that starts or ends away from zero makes a step, heard as a click, so both
            // edges of each channel must be close to silent.
            for (auto i : { 0, 1, layer.numFrames - 16, layer.numFrames - 4, layer.numFrames - 1 })
                EXPECT_LT (std::abs (x[i]), 0.003) << "frame " << i << " of " << layer.numFrames;   // -50 dBFS
        }

        // The peak is taken over all channels together, so one side may be quieter. The range is
        // -1.5 to -0.5 dBFS, a peak of about 0.84 to 0.94.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (peak), -1.0, 0.5);
    }
}

TEST_P (KitSounds, AreWhatTheirNamesSay)
{
    std::vector<double> tomPitches;

    for (size_t pad = 0; pad < sounds.size(); ++pad)
    {
        const std::string name = kit.padNames[pad];
        SCOPED_TRACE (name);
        const auto power = powerSpectrum (monoOf (sounds[pad]));
        // Pitch is read from the first 0.3 seconds, so that a long tail has no say in it; the band
        // shares of kicks, hats and cymbals use the whole sound.
        const auto attack = powerSpectrum (monoOf (sounds[pad], 0.3));

        switch (kindOf (name))
        {
            case Kind::kick:    EXPECT_GT (bandShare (power, 0.0, 150.0), 0.5); break;
            case Kind::hat:
            case Kind::cymbal:  EXPECT_GT (bandShare (power, 5000.0, rate / 2), 0.7); break;
            // Only collected here, since the rule for toms is one between pads and needs them all.
            case Kind::tom:     tomPitches.push_back (strongestFrequency (attack)); break;
            case Kind::pitched: EXPECT_GT (pitchClarity (attack), 0.4); break;
            case Kind::clap:    EXPECT_GE (onsets (monoOf (sounds[pad])), 3); break;
            case Kind::other:   break;
        }
    }

    // In pad order each tom must be higher than the next. Two toms whose peaks fall in the same
    // 10.8 Hz bin fail, and a kit with fewer than two toms has nothing to compare.
    for (size_t i = 1; i < tomPitches.size(); ++i)
        EXPECT_GT (tomPitches[i - 1], tomPitches[i]) << "tom " << i << " is not above tom " << i + 1;
}

std::string kitName (const testing::TestParamInfo<int>& info)
{
    return "Kit" + std::to_string (info.param);
}

// The end of testing::Range is exclusive, hence the added one.
INSTANTIATE_TEST_SUITE_P (FactoryKits, KitSounds, testing::Range (firstKit, lastKit + 1), kitName);

//==============================================================================
std::string checksumTable()
{
    std::ostringstream table;

    for (int number = firstKit; number <= lastKit; ++number)
        for (size_t pad = 0; pad < FactoryKit::numPads; ++pad)
            table << number << " " << pad + 1 << " " << hex (checksum (soundsOf (number)[pad])) << "\n";

    return table.str();
}

TEST (FactoryKits, SoundsAreTheSameAsTheCommittedReferenceChecksums)
{
    // ZUMBELO_WRITE_KIT_CHECKSUMS=1 rewrites the reference, once a change of sound is meant.
    const auto path = std::string (ZUMBELO_SOURCE_DIR) + "/tests/data/factory-kit-checksums.txt";
    const auto made = checksumTable();

    // The temporary stream is closed at the end of its statement, so the reading below sees the
    // complete new file.
    if (std::getenv ("ZUMBELO_WRITE_KIT_CHECKSUMS") != nullptr)
        std::ofstream (path) << made;

    std::ifstream file (path);
    std::istringstream madeLines (made);
    std::string expected, actual;
    int differences = 0;

    while (std::getline (madeLines, actual))
    {
        // With a missing or short reference nothing more is read, and each remaining line counts
        // as a difference.
        std::getline (file, expected);

        // The count goes up for each differing line, but only the first eight are printed.
        if (actual != expected && ++differences <= 8)
            ADD_FAILURE() << "kit, pad, checksum: made " << actual << ", committed " << expected;
    }

    EXPECT_EQ (differences, 0) << "sounds that differ from " << path;
}

TEST (FactoryKits, NoTwoKitsShareAllEightSounds)
{
    // The key is the list of checksums in pad order, so kits may have some sounds in common.
    std::map<std::vector<std::uint64_t>, int> kitOfSounds;

    for (int number = firstKit; number <= lastKit; ++number)
    {
        std::vector<std::uint64_t> sums;

        for (const auto& layer : soundsOf (number))
            sums.push_back (checksum (layer));

        // emplace leaves an entry that is already there untouched, so existing names the earlier
        // kit in the message.
        const auto [existing, added] = kitOfSounds.emplace (sums, number);
        EXPECT_TRUE (added) << "kits " << existing->second << " and " << number << " share all eight sounds";
    }
}
} // namespace

//==============================================================================
// Instances in one process share what they decode: a second instance of a kit at the same rate
// (another track, or the instance a host makes to restore the first one's state into) holds the
// first one's layers, not copies.

namespace
{
// Equal addresses mean one layer held in common, which equal samples would not prove. The pad must
// already have a sound with a layer.
const float* framesOfPad (ZumbeloProcessor& synth, size_t pad)
{
    return synth.engine.synth[pad].getPadSound()->getLayers().front()->frames (0);
}
} // namespace

TEST (FactoryKits, InstancesPlayingOneKitAtOneRateHoldItOnce)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    {
        // On the heap so that it can be destroyed halfway through while the second instance lives
        // on.
        auto first = std::make_unique<ZumbeloProcessor>();
        ZumbeloProcessor second, atOtherRate;
        first->prepareToPlay (48000.0, 128);
        second.prepareToPlay (48000.0, 128);
        atOtherRate.prepareToPlay (96000.0, 128);

        for (size_t pad = 0; pad < 8; ++pad)
        {
            EXPECT_EQ (framesOfPad (*first, pad), framesOfPad (second, pad)) << "pad " << pad + 1;
            EXPECT_NE (framesOfPad (*first, pad), framesOfPad (atOtherRate, pad)) << "pad " << pad + 1;
        }

        // Another kit in one instance leaves the other's sounds where they are.
        const auto* kick = framesOfPad (*first, 0);
        second.machine().chooseFactoryKit (3);
        EXPECT_NE (framesOfPad (second, 0), kick);
        EXPECT_EQ (framesOfPad (*first, 0), kick);

        // The first instance gone, the second still plays its layers, and a new one at the
        // second's kit and rate finds them.
        first.reset();
        const auto* snare = framesOfPad (second, 1);
        ZumbeloProcessor third;
        // The kit is chosen before prepareToPlay here, whereas the second instance was prepared
        // first; both orders must end on the same layers.
        third.machine().chooseFactoryKit (3);
        third.prepareToPlay (48000.0, 128);
        EXPECT_EQ (framesOfPad (third, 1), snare);
    }

    // The sharing keeps nothing alive by itself.
    EXPECT_EQ (SharedLayers::numLiveLayers(), 0);
}

TEST (FactoryKits, PadsMadeSideBySideAreThePadsMadeOneByOne)
{
    const auto& kit = *FactoryKit::find (3);
    // Pads 2 and 5 are left out, so gaps between the wanted pads are covered as well.
    const std::array<bool, FactoryKit::numPads> wanted { true, false, true, true, false, true, true, true };
    const auto made = SharedLayers::factoryLayers (kit, 48000.0, wanted);

    for (size_t pad = 0; pad < FactoryKit::numPads; ++pad)
    {
        SCOPED_TRACE ("pad " + std::to_string (pad + 1));

        EXPECT_EQ (made[pad] != nullptr, wanted[pad]);

        if (made[pad] != nullptr)
        {
            // These are two separate makes of the same pad, so their contents are compared and not
            // their addresses.
            EXPECT_EQ (checksum (*made[pad]), checksum (kit.padLayer ((int) pad, 48000.0)));
        }
    }
}
