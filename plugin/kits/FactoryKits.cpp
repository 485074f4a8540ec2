/*
 * Holds the constant table of 34 kits, numbered 2 to 35, and turns one pad of a kit into frames at
 * a requested rate. A caller gets a kit from find and asks it for padLayer, which tries frames
 * stored ready, then a converted recording, then synthesis through padLayerWithDecay. Whether a
 * pad's own recording pointer is null decides which path it takes, and also what isRecording and
 * chokeGroup answer; only kit 2 fills those pointers. The methods keep no state between calls, so
 * they may be called in any order. The menu arrays at the end are tied to the table by position
 * alone.
 */
#include "FactoryKits.h"
#include "SampleLoading.h"

#include "BinaryData.h"

#include <algorithm>

namespace
{
using namespace DrumRecipes;

// One row per kit of the kit menu. Pads keep the places kit 2 gives its sounds wherever a kit
// has that kind of sound (kick on 1, snare on 2, toms on 3 and 4, hats on 6 and 7), so that a
// groove written for one kit plays sensibly on another. Toms and congas are tuned from high to low.
const std::array<FactoryKit, 34> kitTable {{
    { 2, "TR8 Kit1", "TR8", "Kit-1",
      { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, Machine::tr, {},
      {{ { { BinaryData::Kick1_at44100, BinaryData::Kick1_at44100Size }, { BinaryData::Kick1_at48000, BinaryData::Kick1_at48000Size } },
         { { BinaryData::Snare_at44100, BinaryData::Snare_at44100Size }, { BinaryData::Snare_at48000, BinaryData::Snare_at48000Size } },
         { { BinaryData::Tom1_at44100,  BinaryData::Tom1_at44100Size },  { BinaryData::Tom1_at48000,  BinaryData::Tom1_at48000Size } },
         { { BinaryData::Tom2_at44100,  BinaryData::Tom2_at44100Size },  { BinaryData::Tom2_at48000,  BinaryData::Tom2_at48000Size } },
         { { BinaryData::Clap_at44100,  BinaryData::Clap_at44100Size },  { BinaryData::Clap_at48000,  BinaryData::Clap_at48000Size } },
         { { BinaryData::OH_at44100,    BinaryData::OH_at44100Size },    { BinaryData::OH_at48000,    BinaryData::OH_at48000Size } },
         { { BinaryData::CH_at44100,    BinaryData::CH_at44100Size },    { BinaryData::CH_at48000,    BinaryData::CH_at48000Size } },
         { { BinaryData::Crash_at44100, BinaryData::Crash_at44100Size }, { BinaryData::Crash_at48000, BinaryData::Crash_at48000Size } } }} },

    // TR: classic analog synthesis, clean.
    { 3, "TR8 Kit2", "TR8", "Kit-2", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, Machine::tr,
      { kick (52, 0.16f), snare (185, 0.11f), tom (190, 0.09f), tom (130, 0.14f),
        clap (1150, 0.13f), hat (8800, 0.22f), hat (9800, 0.035f), crash (8200, 0.7f) } },
    { 4, "TR8 2Toms", "TR8", "Kit-3", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, Machine::tr,
      { kick (50, 0.12f, 0.4f), snare (200, 0.09f, 0.55f), tom (165, 0.16f, 0.4f), tom (105, 0.22f, 0.4f),
        clap (1250, 0.1f, 0.4f), hat (9200, 0.18f, 0.6f), hat (10000, 0.03f, 0.6f), crash (9000, 0.6f, 0.45f) } },
    { 5, "TR8 wRim", "TR8", "Kit-4", { "Kick1", "Snare", "Tom1", "Tom2", "Rim", "OH", "CH", "Crash" }, Machine::tr,
      { kick (55, 0.14f, 0.6f), snare (210, 0.1f, 0.5f), tom (210, 0.08f), tom (140, 0.12f),
        rim (480, 0.03f), hat (8600, 0.25f, 0.45f), hat (9600, 0.04f, 0.45f), crash (8000, 0.75f) } },
    { 6, "TR8 Clap", "TR8", "Kit-5", { "Kick1", "Snare", "Tom1", "Clap2", "Clap", "OH", "CH", "Crash" }, Machine::tr,
      { kick (50, 0.15f), snare (195, 0.1f, 0.7f), tom (180, 0.1f), clap (1500, 0.06f, 0.2f),
        clap (1050, 0.18f, 0.7f), hat (9000, 0.2f), hat (9900, 0.04f), crash (8400, 0.65f) } },
    { 7, "TR8 Basic", "TR8", "Kit-6", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, Machine::tr,
      { kick (48, 0.1f, 0.3f), snare (190, 0.07f, 0.45f), tom (200, 0.07f, 0.2f), tom (125, 0.1f, 0.2f),
        clap (1300, 0.08f, 0.3f), hat (9400, 0.12f, 0.55f), hat (10200, 0.025f, 0.55f), crash (8600, 0.5f, 0.4f) } },
    { 8, "TR8 Ride", "TR8", "Kit-7", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Ride" }, Machine::tr,
      { kick (53, 0.15f), snare (205, 0.1f), tom (185, 0.1f), tom (120, 0.15f),
        clap (1100, 0.12f), hat (8900, 0.2f), hat (9700, 0.035f), ride (6500, 0.65f, 0.35f) } },
    { 9, "TR8 CowCga", "TR8", "Kit-8", { "Kick1", "Snare", "Conga", "LoCga", "Cowbel", "OH", "CH", "Crash" }, Machine::tr,
      { kick (51, 0.17f), snare (195, 0.1f), conga (330, 0.16f), conga (220, 0.2f),
        cowbell (560, 0.12f), hat (9100, 0.2f), hat (9900, 0.035f), crash (8300, 0.6f) } },
    { 10, "TR8 RdCnga", "TR8", "Kit-9", { "Kick1", "Snare", "Conga", "LoCga", "Clap", "OH", "CH", "Ride" }, Machine::tr,
      { kick (49, 0.18f, 0.4f), snare (185, 0.11f, 0.55f), conga (350, 0.15f), conga (240, 0.19f),
        clap (1150, 0.15f), hat (8700, 0.22f), hat (9500, 0.03f), ride (7000, 0.75f, 0.45f) } },
    { 11, "TR8 3Toms", "TR8", "Kit-10", { "Kick1", "Snare", "TomHi", "TomMd", "TomLo", "OH", "CH", "Crash" }, Machine::tr,
      { kick (52, 0.14f), snare (200, 0.1f), tom (230, 0.09f), tom (160, 0.12f),
        tom (110, 0.16f), hat (9000, 0.2f), hat (9800, 0.03f), crash (8500, 0.7f) } },
    { 12, "TR8 Snares", "TR8", "Kit-11", { "Kick1", "Snare", "Snare2", "Snare3", "Snare4", "OH", "CH", "Crash" }, Machine::tr,
      { kick (50, 0.14f), snare (190, 0.12f, 0.6f), snare (240, 0.07f, 0.45f), snare (160, 0.18f, 0.8f),
        snare (280, 0.05f, 0.35f), hat (9200, 0.2f), hat (10000, 0.03f), crash (8200, 0.65f) } },
    { 13, "TR8 OpHats", "TR8", "Kit-12", { "Kick1", "Snare", "Tom1", "Tom2", "OH2", "OH", "CH", "OH3" }, Machine::tr,
      { kick (54, 0.13f), snare (195, 0.1f), tom (195, 0.09f), tom (128, 0.13f),
        hat (7800, 0.35f, 0.6f), hat (9000, 0.25f), hat (9800, 0.035f), hat (10500, 0.5f, 0.3f) } },
    { 14, "TR8 BMix", "TR8", "Kit-13", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Cowbel" }, Machine::tr,
      { kick (42, 0.45f, 0.2f), snare (175, 0.14f, 0.65f), tom (140, 0.2f), tom (92, 0.3f),
        clap (950, 0.2f, 0.6f), hat (8400, 0.3f), hat (9300, 0.04f), cowbell (540, 0.1f) } },
    { 15, "TR8 KckMix", "TR8", "Kit-14", { "Kick1", "Snare", "Kick2", "Kick3", "Kick4", "OH", "CH", "Crash" }, Machine::tr,
      { kick (50, 0.14f), snare (200, 0.1f), kick (60, 0.08f, 0.8f), kick (44, 0.3f, 0.3f),
        kick (66, 0.07f, 0.8f), hat (9000, 0.2f), hat (9800, 0.035f), crash (8500, 0.6f) } },

    // AL: a late-eighties 16-bit sampler, punchy, bright and a little coarse, with short room;
    // its memory holds shorter cymbals than the analog machines ring.
    { 16, "H16 Basic", "H16-B", "Kit-1", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, Machine::al,
      { kick (58, 0.09f, 0.8f), snare (220, 0.09f, 0.65f), tom (190, 0.12f, 0.5f), tom (130, 0.16f, 0.5f),
        clap (1300, 0.1f, 0.45f), hat (9500, 0.2f, 0.4f), hat (10500, 0.03f, 0.4f), crash (8800, 0.45f, 0.6f) } },
    { 17, "H16 Kit2", "H16-B", "Kit-2", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Ride" }, Machine::al,
      { kick (54, 0.11f, 0.7f), snare (205, 0.12f, 0.75f), tom (175, 0.13f), tom (118, 0.16f),
        clap (1200, 0.14f, 0.6f), hat (9000, 0.22f, 0.35f), hat (10000, 0.04f, 0.35f), ride (7000, 0.49f, 0.4f) } },
    { 18, "H16 wRim", "H16-B", "Kit-3", { "Kick1", "Snare", "Tom1", "Tom2", "Rim", "OH", "CH", "Crash" }, Machine::al,
      { kick (60, 0.08f, 0.9f), snare (230, 0.08f, 0.6f), tom (200, 0.1f), tom (140, 0.14f),
        rim (550, 0.03f), hat (9300, 0.22f), hat (10300, 0.03f), crash (9000, 0.41f) } },
    { 19, "H16 Tamb", "H16-B", "Kit-4", { "Kick1", "Snare", "Tom1", "Tom2", "Tamb", "OH", "CH", "Crash" }, Machine::al,
      { kick (56, 0.1f, 0.8f), snare (215, 0.1f, 0.7f), tom (185, 0.11f), tom (125, 0.15f),
        tambourine (7500, 0.12f), hat (9400, 0.24f), hat (10400, 0.035f), crash (8700, 0.49f) } },
    { 20, "H16 Bell", "H16-B", "Kit-5", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Bell" }, Machine::al,
      { kick (57, 0.1f, 0.75f), snare (225, 0.09f, 0.6f), tom (195, 0.12f), tom (132, 0.16f),
        clap (1250, 0.12f), hat (9600, 0.2f), hat (10600, 0.03f), bell (880, 0.45f) } },
    { 21, "H16 Mix1", "H16-B", "Kit-6", { "Kick1", "Snare", "Conga", "Cowbel", "Clap", "OH", "CH", "Ride" }, Machine::al,
      { kick (55, 0.12f, 0.7f), snare (210, 0.11f, 0.7f), conga (300, 0.15f), cowbell (580, 0.1f),
        clap (1150, 0.13f, 0.55f), hat (9200, 0.25f), hat (10200, 0.035f), ride (7200, 0.49f, 0.3f) } },
    { 22, "H16 Mix2", "H16-B", "Kit-7", { "Kick1", "Snare", "Tom1", "Rim", "Tamb", "OH", "CH", "Crash" }, Machine::al,
      { kick (59, 0.09f, 0.85f), snare (235, 0.08f, 0.55f), tom (170, 0.13f), rim (600, 0.025f),
        tambourine (8000, 0.1f), hat (9700, 0.2f), hat (10700, 0.03f), crash (9200, 0.45f) } },
    { 23, "H16 Congas", "H16-B", "Kit-8", { "Kick1", "Snare", "HiCga", "MdCga", "LoCga", "OH", "CH", "Tamb" }, Machine::al,
      { kick (56, 0.1f, 0.7f), snare (220, 0.1f, 0.65f), conga (390, 0.12f), conga (290, 0.15f),
        conga (210, 0.2f), hat (9500, 0.22f), hat (10500, 0.03f), tambourine (7000, 0.14f) } },

    // DB: aggressive analog, a resonant peak and drive.
    { 24, "DB Basic", "Drumbrute", "Kit-1", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, Machine::db,
      { kick (50, 0.2f, 0.6f), snare (180, 0.12f, 0.55f), tom (170, 0.14f), tom (110, 0.2f),
        clap (1100, 0.14f), hat (8500, 0.25f), hat (9500, 0.04f), crash (8000, 0.7f) } },
    { 25, "DB Toms", "Drumbrute", "Kit-2", { "Kick1", "Snare", "Tom1", "Tom2", "Tom3", "OH", "CH", "Tom4" }, Machine::db,
      { kick (52, 0.18f), snare (190, 0.11f), tom (240, 0.12f), tom (180, 0.15f),
        tom (130, 0.2f), hat (8800, 0.22f), hat (9800, 0.035f), tom (90, 0.28f) } },
    { 26, "DB Toms2", "Drumbrute", "Kit-3", { "Kick1", "Snare", "Tom1", "Tom2", "Tom3", "OH", "CH", "Crash" }, Machine::db,
      { kick (47, 0.22f, 0.4f), snare (175, 0.13f, 0.6f), tom (200, 0.17f, 0.5f), tom (150, 0.2f, 0.5f),
        tom (105, 0.23f, 0.5f), hat (8600, 0.22f), hat (9600, 0.04f), crash (8200, 0.45f) } },
    { 27, "DB wClap", "Drumbrute", "Kit-4", { "Kick1", "Snare", "Tom1", "Clap2", "Clap", "OH", "CH", "Crash" }, Machine::db,
      { kick (51, 0.19f), snare (185, 0.12f), tom (160, 0.15f), clap (1600, 0.08f, 0.25f),
        clap (1000, 0.2f, 0.6f), hat (8700, 0.24f), hat (9700, 0.035f), crash (8100, 0.7f) } },
    { 28, "DB Kicks", "Drumbrute", "Kit-5", { "Kick1", "Snare", "Kick2", "Kick3", "Kick4", "OH", "CH", "Kick5" }, Machine::db,
      { kick (48, 0.22f, 0.6f), snare (180, 0.12f), kick (56, 0.12f, 0.9f), kick (40, 0.4f, 0.3f),
        kick (65, 0.08f, 1.0f), hat (8900, 0.22f), hat (9900, 0.035f), kick (45, 0.3f, 0.5f) } },
    { 29, "DB Overall", "Drumbrute", "Kit-6", { "Kick1", "Snare", "Tom1", "Cowbel", "Clap", "OH", "CH", "Ride" }, Machine::db,
      { kick (49, 0.21f, 0.5f), snare (195, 0.11f, 0.6f), tom (155, 0.16f), cowbell (600, 0.12f),
        clap (1050, 0.16f), hat (8600, 0.22f), hat (9600, 0.04f), ride (6800, 0.55f) } },

    // Nord: modelled percussion, with resonator modes ringing along; zaps, bells and metal.
    { 30, "Nord Kit1", "Nord Drum", "Kit-1", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, Machine::nord,
      { kick (55, 0.18f, 0.4f), snare (215, 0.1f, 0.55f), tom (185, 0.15f), tom (120, 0.2f),
        clap (1200, 0.12f), hat (8800, 0.22f), hat (9800, 0.035f), crash (8600, 0.65f) } },
    { 31, "Nord Zapp", "Nord Drum", "Kit-2", { "Kick1", "Snare", "Zap1", "Zap2", "Zap3", "OH", "CH", "Zap4" }, Machine::nord,
      { kick (52, 0.2f, 0.3f), snare (205, 0.11f), zap (400, 0.12f, 0.6f), zap (220, 0.18f, 0.5f),
        zap (120, 0.25f, 0.7f), hat (9000, 0.2f), hat (10000, 0.03f), zap (800, 0.08f, 0.9f) } },
    { 32, "Nord Metal", "Nord Drum", "Kit-3", { "Kick1", "Snare", "Metal1", "Metal2", "Metal3", "OH", "CH", "Metal4" }, Machine::nord,
      { kick (54, 0.17f), snare (225, 0.09f, 0.5f), metallic (320, 0.25f), metallic (520, 0.2f, 0.7f),
        metallic (210, 0.3f, 0.4f), hat (9300, 0.25f, 0.7f), hat (10300, 0.035f, 0.7f), metallic (780, 0.35f, 0.9f) } },
    { 33, "Nord Perc", "Nord Drum", "Kit-4", { "Kick1", "Snare", "HiCga", "LoCga", "Cowbel", "Bell", "CH", "Bell2" }, Machine::nord,
      { kick (56, 0.16f), snare (210, 0.1f), conga (360, 0.14f), conga (240, 0.18f),
        cowbell (620, 0.1f), bell (660, 0.45f), hat (9900, 0.035f), bell (990, 0.35f, 0.7f) } },
    { 34, "Nord Mix", "Nord Drum", "Kit-5", { "Kick1", "Snare", "Tom1", "Zap", "Clap", "OH", "CH", "Metal" }, Machine::nord,
      { kick (53, 0.19f), snare (200, 0.11f), tom (175, 0.15f), zap (300, 0.15f),
        clap (1150, 0.13f), hat (8900, 0.22f), hat (9900, 0.035f), metallic (450, 0.35f) } },

    // FX: designed effects, still a kit: a boom on pad 1, a snare-like hit on pad 2.
    { 35, "FX Drums", "DRFX", "Kit-1", { "Boom", "RevSnr", "Laser", "Drop", "Glitch", "Sweep", "Blip", "Riser" }, Machine::fx,
      { kick (40, 0.4f, 0.3f), reversed (5000, 0.8f, 0.4f), zap (600, 0.15f, 1.0f), sweep (4000, 1.2f, 0.0f),
        glitch (330, 0.6f, 0.5f), sweep (300, 1.5f, 1.0f), glitch (1200, 0.15f, 0.8f), riser (220, 2.0f, 0.5f) } },
}};
}

// Three sources are tried from cheapest to dearest: frames stored at targetRate, the 44.1 kHz
// recording converted to it, and the recipe rendered at it. For pad 0 of kit 2, 48000 returns the
// stored 48 kHz frames and 96000 converts the 44.1 kHz ones; for pad 0 of kit 3 both rates render
// the kick recipe.
PadLayer FactoryKit::padLayer (int padIndex, double targetRate) const
{
    // Nothing here checks the range, so padIndex must already be 0 to 7; a negative value would
    // turn into a huge index in this cast.
    const auto k = (size_t) padIndex;

    // storedAt returns a pointer only when there is data behind it, so no second test is needed
    // before the frames are used. Recipe pads fall through here even at 44100 and 48000, because
    // their entries are empty.
    if (const auto* stored = storedAt (padIndex, targetRate))
        return SampleLoading::fromStored (stored->data, (size_t) stored->size);

    // At any other rate the recording is converted from its own.
    if (const auto& own = samples[k].own; own.data != nullptr)
    {
        // The 44.1 kHz frames are the source for every conversion, even where the target is a
        // multiple of 48000, so the 48 kHz copy is played only at exactly its own rate.
        auto layer = SampleLoading::fromStored (own.data, (size_t) own.size);
        // A targetRate of zero or less names no rate to convert to, so the recording is handed
        // back at its own 44100 rather than passed to the converter.
        return targetRate > 0.0 ? SampleLoading::convert (layer, targetRate) : layer;
    }

    // Only pads without a recording get here. The scale of exactly 1 is what makes this result
    // match padLayerWithDecay for a pad whose decay setting is left at 1.
    return padLayerWithDecay (padIndex, targetRate, 1.0f);
}

// Tells callers which way to apply a decay setting: where this is false, the pad can be made again
// through padLayerWithDecay; where it is true, that method has no recipe of the pad's to work
// from, as kit 2 lists none.
bool FactoryKit::isRecording (int padIndex) const
{
    // The 44.1 kHz entry stands for the whole recording, since a pad in the table has either both
    // rates or neither. Rows that leave out their samples get null pointers from the member's
    // default, which reads as a recipe. A new recorded pad must therefore fill own, not just
    // at48k.
    return samples[(size_t) padIndex].own.data != nullptr;
}

// Renders from the recipe without looking at the samples, so the caller picks out recipe pads
// first, as padLayer does by trying the recordings before it calls this. The scale is passed on as
// given; decayScaleFor is what keeps a pad's setting within 0.1 to 2.
PadLayer FactoryKit::padLayerWithDecay (int padIndex, double targetRate, float decayScale) const
{
    // Each pad of each kit has noise of its own, so that two pads of one recipe still differ.
    const auto seed = 0x2545f491u * (std::uint32_t) (number * numPads + padIndex + 1);
    // The seed depends on the kit number and pad alone, so changing the decay or the rate keeps
    // the same seed and a repeated call starts from the same noise. Pad 7 of kit 2 gives 2 * 8 + 7
    // + 1 = 24 and pad 0 of kit 3 gives 25, so neighbouring kits do not overlap. The multiplier is
    // odd, so distinct inputs stay distinct after the unsigned product wraps. Renumbering a kit,
    // or changing numPads, changes the noise in its sounds.
    return DrumRecipes::render (recipes[(size_t) padIndex], sound, targetRate, seed, decayScale);
}

float FactoryKit::decayScaleFor (float decay)
{
    // Settings outside the range are pulled to its ends, so -1 gives a scale of 0.1 and 3 gives 2.
    const auto d = juce::jlimit (0.0f, 2.0f, decay);
    // A setting of 1 takes the second branch and comes back as exactly 1, with no rounding from
    // the sum, which is what padLayer passes and so what keeps the two results alike.
    return d < 1.0f ? 0.1f + 0.9f * d : d;
}

// The returned pointer refers to an entry inside this kit, so for a kit from find it stays valid
// as long as the program's table does, and the caller must not free it.
const FactoryKit::Stored* FactoryKit::storedAt (int padIndex, double rate) const
{
    // Chosen by the table's rates rather than by the frames' own header, which would have the
    // system map a page of each stored recording to read it.
    const auto& sample = samples[(size_t) padIndex];
    // Exact comparison of doubles is sound here because 44100 and 48000 are both represented
    // exactly; a rate even slightly off matches neither and leads padLayer to convert. The address
    // of an entry is never null, even where the entry is empty.
    const auto* stored = rate == Sample::ownRate ? &sample.own : rate == Sample::secondRate ? &sample.at48k : nullptr;
    // Turns an empty entry into nullptr, so that a recipe pad asked for at 44100 or 48000 is
    // reported as having nothing stored, just as any other rate is.
    return stored != nullptr && stored->data != nullptr ? stored : nullptr;
}

// Only 0 and 1 are given out here, although the pads' groups run to 4. All the hats of one kit
// share group 1, however many it has.
int FactoryKit::chokeGroup (int padIndex) const
{
    // The hats of a kit made from recipes cut each other, as a drum machine's open and closed
    // hats do; kit 2's recordings choke nothing, so that it sounds as it always has.
    const auto k = (size_t) padIndex;
    // The recipe's kind decides, not the pad's name or place: kit 13 makes pads 5 to 8 with hat
    // recipes, so "OH2" and "OH3" join "OH" and "CH" in group 1. The recording test has to stay,
    // since kit 2 leaves its recipes at their defaults and their kind says nothing about what its
    // pads play.
    return samples[k].own.data == nullptr && recipes[k].kind == DrumRecipes::Kind::hat ? 1 : 0;
}

// The result points into the constant table, so it can be kept and compared by address, and is not
// the caller's to delete. Numbers outside 2 to 35 find no row, so callers must be ready for
// nullptr.
const FactoryKit* FactoryKit::find (int number)
{
    // Looks for the number stored in the row rather than computing a position from it, so the
    // lookup does not depend on the order of the rows. Were two rows to share a number, the first
    // would win.
    const auto kit = std::find_if (kitTable.begin(), kitTable.end(),
                                   [number] (const FactoryKit& k) { return k.number == number; });
    // The end iterator must be caught before it is dereferenced; otherwise the iterator is turned
    // into a plain pointer to the row.
    return kit != kitTable.end() ? &*kit : nullptr;
}

namespace KitMenus
{
// The order is what links a label to its kit, as the wording often differs from the row's own
// name: "Metallic" at position 30 has item id 32, which find resolves to "Nord Metal". A label
// inserted in the middle would shift every later one onto the wrong kit, so a new kit's label goes
// where its number says, and the size here and in the header must grow with it.
const std::array<const char*, 34> kitNames {
    "TR Kit1", "TR Kit2", "TR 2Toms", "TR wRim", "TR AddClap", "TR Basic", "TR AddRide",
    "TR CowConga", "TR RideConga", "TR 3Toms", "TR Snares", "TR OpenHats", "TR BMix", "TR KickMix",
    "AL KitBasic", "AL Kit2", "AL wRim", "AL Tamb", "AL Bell", "AL Mix1", "AL Mix2", "AL Congas",
    "DB Basic", "DB Toms", "DB Toms2", "DB wClap", "DB Kicks", "DB Overall",
    "NordKit1", "Nord Zapp", "Metallic", "Nord Perc", "Nord Mix", "FX Drums"
};

// Item ids here run from 2 to 5. The labels are for display and do not all equal the machine
// strings in the kit table, so the two should not be matched as text.
const std::array<const char*, 4> machineNames { "Roland TR8", "Alesis H16-B", "Drumbrute", "Nord Drum" };
}
