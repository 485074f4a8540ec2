#pragma once

// Drum synthesis for the factory kits: a vocabulary of sound recipes (a kick, a snare, a zap...)
// and the treatment each machine gives them. Message thread or a loader thread; never audio.

#include "engine/PadSound.h"

#include <cstdint>

namespace DrumRecipes
{
enum class Kind
{
    kick, snare, rim, clap, tom, conga, hat, ride, crash, cowbell, tambourine, bell, zap, metallic,
    sweep, reversed, glitch, riser
};

/** The character a whole kit shares, applied after a recipe has made its sound. */
enum class Machine
{
    tr,     // classic analog synthesis, left clean
    al,     // a late-eighties 16-bit sampler: punchy, bright, a little coarse, short room
    db,     // aggressive analog: a resonant peak and drive
    nord,   // modelled percussion: a pair of resonator modes ring along with the hit
    fx      // designed effects, left as designed
};

/** One sound described by a few numbers whose meaning each recipe names:
    pitch   Hz: the fundamental of tonal sounds, the centre of the band of noisy ones;
    decay   seconds: how long the body rings (the whole length of an effect);
    tone    0 to 1: the recipe's colour (a kick's click, a snare's wires, a hat's metal...). */
struct Recipe
{
    Kind kind = Kind::kick;
    float pitch = 0.0f;
    float decay = 0.0f;
    float tone = 0.5f;
};

/** The sound a recipe makes on a machine at sampleRate: stereo, its peak at -1 dBFS, no DC,
    starting and ending at zero, at most ten seconds. The same arguments always give the same
    frames; seed picks the noise, so that two pads of one recipe still differ. decayScale makes
    it longer or shorter: the recipe's decay, and the length it rings for, both scaled (a scale
    of 1 is the recipe as it is). */
PadLayer render (const Recipe&, Machine, double sampleRate, std::uint32_t seed, float decayScale = 1.0f);

//==============================================================================
// The rows of the kit table read as these.
constexpr Recipe kick (float pitch, float decay, float click = 0.5f)    { return { Kind::kick, pitch, decay, click }; }
constexpr Recipe snare (float pitch, float decay, float wires = 0.6f)   { return { Kind::snare, pitch, decay, wires }; }
constexpr Recipe rim (float pitch, float decay = 0.04f)                 { return { Kind::rim, pitch, decay, 0.5f }; }
constexpr Recipe clap (float band, float tail, float spread = 0.5f)     { return { Kind::clap, band, tail, spread }; }
constexpr Recipe tom (float pitch, float decay, float stick = 0.3f)     { return { Kind::tom, pitch, decay, stick }; }
constexpr Recipe conga (float pitch, float decay, float slap = 0.3f)    { return { Kind::conga, pitch, decay, slap }; }
constexpr Recipe hat (float band, float decay, float metal = 0.5f)      { return { Kind::hat, band, decay, metal }; }
constexpr Recipe ride (float band, float decay, float ping = 0.3f)      { return { Kind::ride, band, decay, ping }; }
constexpr Recipe crash (float band, float decay, float wash = 0.5f)     { return { Kind::crash, band, decay, wash }; }
constexpr Recipe cowbell (float pitch, float decay)                     { return { Kind::cowbell, pitch, decay, 0.5f }; }
constexpr Recipe tambourine (float band, float decay)                   { return { Kind::tambourine, band, decay, 0.5f }; }
constexpr Recipe bell (float pitch, float decay, float bright = 0.5f)   { return { Kind::bell, pitch, decay, bright }; }
constexpr Recipe zap (float pitch, float decay, float sweep = 0.5f)     { return { Kind::zap, pitch, decay, sweep }; }
constexpr Recipe metallic (float pitch, float decay, float clang = 0.5f) { return { Kind::metallic, pitch, decay, clang }; }
constexpr Recipe sweep (float from, float length, float upwards = 1.0f) { return { Kind::sweep, from, length, upwards }; }
constexpr Recipe reversed (float band, float length, float wires = 0.5f) { return { Kind::reversed, band, length, wires }; }
constexpr Recipe glitch (float pitch, float length, float crush = 0.5f) { return { Kind::glitch, pitch, length, crush }; }
constexpr Recipe riser (float from, float length, float noise = 0.5f)   { return { Kind::riser, from, length, noise }; }
}
