#include "DrumRecipes.h"
#include "SampleLoading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

// Every recipe is a few plain stages (oscillators, xorshift noise, RBJ biquads, exponential
// envelopes) written out per frame, so that what it does reads as a description of the sound.
// Nothing depends on time or on the standard library's random engines: the same recipe, machine,
// rate and seed always give the same frames.

namespace DrumRecipes
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr double samplerRate = 26040.0;   // the sixteen-bit sampler's own clock

double decay (double t, double seconds) { return std::exp (-t / seconds); }

/** sin (2 pi cycles), from a polynomial: a sound calls it for every frame of every partial,
    and the library's sine would be most of the cost of a kit change. Error below 1e-5. */
double sine (double cycles)
{
    auto x = cycles - std::floor (cycles);           // [0, 1)
    x = x < 0.5 ? x : x - 1.0;                       // [-0.5, 0.5)
    x = x > 0.25 ? 0.5 - x : (x < -0.25 ? -0.5 - x : x);
    const auto y = twoPi * x, y2 = y * y;
    return y * (1.0 + y2 * (-1.0 / 6.0 + y2 * (1.0 / 120.0 + y2 * (-1.0 / 5040.0 + y2 * (1.0 / 362880.0)))));
}

/** An exponential decay stepped by one multiplication per frame, from 1 towards 0. */
struct Decay
{
    double value = 1.0, factor;

    Decay (double seconds, double rate) : factor (std::exp (-1.0 / (seconds * rate))) {}

    double next()
    {
        const auto v = value;
        value = value > 1.0e-30 ? value * factor : 0.0;
        return v;
    }
};

/** A sine at a fixed frequency, from a rotating vector: four multiplications a frame. */
struct Rotor
{
    double c = 1.0, s = 0.0, cosStep, sinStep;

    Rotor (double frequency, double rate)
        : cosStep (std::cos (twoPi * frequency / rate)), sinStep (std::sin (twoPi * frequency / rate)) {}

    double next()
    {
        const auto out = s;
        const auto nextC = c * cosStep - s * sinStep;
        s = s * cosStep + c * sinStep;
        c = nextC;
        return out;
    }
};

/** A phase in cycles, kept in [0, 1). */
struct Phase
{
    double value = 0.0;

    double advance (double frequency, double rate)
    {
        const auto v = value;
        value += frequency / rate;
        value -= value >= 1.0 ? 1.0 : 0.0;
        return v;
    }
};

// xorshift32, mapped to [-1, 1).
struct Noise
{
    std::uint32_t state;

    explicit Noise (std::uint32_t seed) : state (seed != 0 ? seed : 0x9e3779b9u) {}

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double> (state) / 2147483648.0 - 1.0;
    }
};

// Direct form I biquad with RBJ cookbook coefficients; frequencies stay below Nyquist.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    enum class Type { lowPass, highPass, bandPass, peak, highShelf };

    static Biquad make (Type type, double frequency, double q, double rate, double gainDb = 0.0)
    {
        const auto w = twoPi * std::min (frequency, 0.45 * rate) / rate;
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / (2.0 * q);
        const auto A = std::pow (10.0, gainDb / 40.0);

        Biquad f;
        double a0 = 1.0 + alpha;

        switch (type)
        {
            case Type::lowPass:  f.b0 = (1.0 - cosW) / 2.0; f.b1 = 1.0 - cosW;    f.b2 = f.b0; break;
            case Type::highPass: f.b0 = (1.0 + cosW) / 2.0; f.b1 = -(1.0 + cosW); f.b2 = f.b0; break;
            case Type::bandPass: f.b0 = alpha;              f.b1 = 0.0;           f.b2 = -alpha; break;
            case Type::peak:
                f.b0 = 1.0 + alpha * A; f.b1 = -2.0 * cosW; f.b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                f.a1 = -2.0 * cosW / a0; f.a2 = (1.0 - alpha / A) / a0;
                f.b0 /= a0; f.b1 /= a0; f.b2 /= a0;
                return f;
            case Type::highShelf:
            {
                const auto root = 2.0 * std::sqrt (A) * alpha;
                f.b0 = A * ((A + 1.0) + (A - 1.0) * cosW + root);
                f.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW);
                f.b2 = A * ((A + 1.0) + (A - 1.0) * cosW - root);
                a0 = (A + 1.0) - (A - 1.0) * cosW + root;
                f.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW) / a0;
                f.a2 = ((A + 1.0) - (A - 1.0) * cosW - root) / a0;
                f.b0 /= a0; f.b1 /= a0; f.b2 /= a0;
                return f;
            }
        }

        f.b0 /= a0; f.b1 /= a0; f.b2 /= a0;
        f.a1 = -2.0 * cosW / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }

    double process (double x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x;
        y2 = y1; y1 = y;
        return y;
    }

    // New coefficients for a moving filter, keeping its state.
    void retune (const Biquad& other)
    {
        b0 = other.b0; b1 = other.b1; b2 = other.b2; a1 = other.a1; a2 = other.a2;
    }
};

/** The sound being made, written straight into the layer the pad will play: two channels at
    one rate, and the filters a recipe needs at that rate. */
struct Sound
{
    double rate;
    PadLayer layer;
    float* left;
    float* right;

    Sound (double sampleRate, double seconds)
        : rate (sampleRate),
          layer (PadLayer::withLength (2, (int) std::max (1.0, std::ceil (seconds * sampleRate)), sampleRate)),
          left (layer.audio.getWritePointer (0, PadLayer::margin)),
          right (layer.audio.getWritePointer (1, PadLayer::margin))
    {
        juce::FloatVectorOperations::clear (left, layer.numFrames);
        juce::FloatVectorOperations::clear (right, layer.numFrames);
    }

    std::size_t size() const { return (std::size_t) layer.numFrames; }
    double timeOf (std::size_t frame) const { return (double) frame / rate; }
    std::array<float*, 2> channels() const { return { left, right }; }

    void add (std::size_t i, double v) { left[i] += (float) v; right[i] += (float) v; }
    void add (std::size_t i, double l, double r) { left[i] += (float) l; right[i] += (float) r; }

    Biquad lowPass (double f, double q = 0.7071) const  { return Biquad::make (Biquad::Type::lowPass, f, q, rate); }
    Biquad highPass (double f, double q = 0.7071) const { return Biquad::make (Biquad::Type::highPass, f, q, rate); }
    Biquad bandPass (double f, double q) const          { return Biquad::make (Biquad::Type::bandPass, f, q, rate); }
};

// A sine whose pitch falls from (base + bend) towards base.
struct BendingSine
{
    double base, bend;
    Decay bendDecay;
    Phase phase;

    BendingSine (double baseHz, double bendHz, double bendTime, double rate)
        : base (baseHz), bend (bendHz), bendDecay (bendTime, rate) {}

    double next (double rate)
    {
        return sine (phase.advance (base + bend * bendDecay.next(), rate));
    }
};

// Six square waves at unrelated frequencies: the raw metal of hats, cymbals and jingles.
struct MetalCluster
{
    std::array<double, 6> frequencies;
    std::array<double, 6> phases { 0.0, 0.31, 0.67, 0.13, 0.82, 0.46 };

    MetalCluster (std::array<double, 6> base, double scale)
    {
        for (std::size_t i = 0; i < base.size(); ++i)
            frequencies[i] = base[i] * scale;
    }

    double next (double rate)
    {
        double sum = 0.0;

        for (std::size_t i = 0; i < phases.size(); ++i)
        {
            sum += phases[i] < 0.5 ? 1.0 : -1.0;
            phases[i] += frequencies[i] / rate;
            phases[i] -= phases[i] >= 1.0 ? 1.0 : 0.0;
        }

        return sum / 6.0;
    }
};

constexpr std::array<double, 6> hatMetal { 271.3, 393.7, 467.9, 563.1, 618.4, 847.2 };
constexpr std::array<double, 6> cymbalMetal { 331.5, 442.3, 587.9, 702.1, 851.6, 1093.4 };

/** Noise for both channels that shares most of its signal: wide, but it sums well to mono. */
struct StereoNoise
{
    Noise shared, side;
    double width;

    std::array<double, 2> next()
    {
        const auto mid = shared.next();
        const auto s = width * side.next();
        return { mid + s, mid - s };
    }
};

/** The same chain of filters on each channel. */
struct StereoChain
{
    std::vector<Biquad> left, right;

    explicit StereoChain (std::vector<Biquad> chain) : left (chain), right (std::move (chain)) {}

    std::array<double, 2> process (std::array<double, 2> in)
    {
        for (auto& f : left)  in[0] = f.process (in[0]);
        for (auto& f : right) in[1] = f.process (in[1]);
        return in;
    }
};

//==============================================================================
// The drums. Each fills a Sound long enough for its decay; the finishing stages come later.
// Envelopes and oscillators are stepped frame by frame rather than computed from the time: a kit
// change makes eight sounds on the message thread, and exp and sin per frame would be most of it.

void kickDrum (const Recipe& r, Sound& out, std::uint32_t seed)
{
    BendingSine body (r.pitch, 2.2 * r.pitch, 0.03, out.rate);
    Decay level (r.decay, out.rate), clickLevel (0.002, out.rate);
    Noise noise { seed };
    auto clickFilter = out.bandPass (3000.0, 0.8);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto thump = body.next (out.rate) * level.next();
        const auto click = clickFilter.process (noise.next()) * clickLevel.next();
        out.add (i, thump + 1.2 * r.tone * click);
    }
}

void snareDrum (const Recipe& r, Sound& out, std::uint32_t seed)
{
    BendingSine low (r.pitch, 0.1 * r.pitch, 0.02, out.rate), high (1.76 * r.pitch, 0.1 * r.pitch, 0.02, out.rate);
    Decay lowLevel (0.05, out.rate), highLevel (0.035, out.rate), wireLevel (r.decay, out.rate);
    StereoNoise noise { Noise { seed }, Noise { seed ^ 0x5eed0002u }, 0.12 };
    StereoChain wires ({ out.highPass (1200.0), out.lowPass (9000.0) });
    const auto body = 1.4 - r.tone, snap = 2.6 * r.tone;

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto drum = body * (low.next (out.rate) * lowLevel.next() + 0.6 * high.next (out.rate) * highLevel.next());
        const auto w = wires.process (noise.next());
        const auto level = snap * wireLevel.next();
        out.add (i, drum + level * w[0], drum + level * w[1]);
    }
}

void rimShot (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // A stick on the hoop: two stiff modes and a sharp click, with the low end taken away.
    Noise noise { seed };
    auto cut = out.highPass (300.0);
    Phase phase;
    Decay first (r.decay, out.rate), second (0.6 * r.decay, out.rate), click (0.001, out.rate);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto p = phase.advance (r.pitch, out.rate);
        const auto modes = sine (p) * first.next() + 0.6 * sine (3.7 * p) * second.next();
        out.add (i, cut.process (modes + 0.8 * noise.next() * click.next()));
    }
}

void handClap (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // Several hands hit within a few milliseconds in the centre; the room swells up after the
    // last one and is wide.
    Noise handsNoise { seed };
    StereoNoise roomNoise { Noise { seed ^ 0x0dd5eedu }, Noise { seed ^ 0xa11ce5u }, 0.3 };
    auto hands = out.bandPass (r.pitch, 2.0);
    StereoChain room ({ out.bandPass (1.15 * r.pitch, 0.8) });
    const auto gap = 0.007 + 0.008 * r.tone;
    const std::array<double, 4> bursts { 0.0, gap, 2.1 * gap, 3.1 * gap };
    Decay burst (0.004, out.rate), swell (0.008, out.rate), tail (r.decay, out.rate);
    std::size_t started = 0;

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // Each burst starts the hands' envelope again; the room starts after the last one.
        if (started < bursts.size() && out.timeOf (i) >= bursts[started])
        {
            burst.value = 1.0;
            ++started;
        }

        const auto clapping = burst.next() * hands.process (handsNoise.next());
        const auto roomLevel = started == bursts.size() ? 0.3 * (1.0 - swell.next()) * tail.next() : 0.0;
        const auto reverb = room.process (roomNoise.next());
        out.add (i, clapping + roomLevel * reverb[0], clapping + roomLevel * reverb[1]);
    }
}

void tomDrum (const Recipe& r, Sound& out, std::uint32_t seed)
{
    BendingSine head (r.pitch, 0.2 * r.pitch, 0.03, out.rate), overtone (1.59 * r.pitch, 0.3 * r.pitch, 0.02, out.rate);
    Decay headLevel (r.decay, out.rate), overtoneLevel (0.4 * r.decay, out.rate), stickLevel (0.0015, out.rate);
    Noise noise { seed };
    auto stickFilter = out.lowPass (4000.0);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto body = head.next (out.rate) * headLevel.next() + 0.25 * overtone.next (out.rate) * overtoneLevel.next();
        const auto stick = stickFilter.process (noise.next()) * stickLevel.next();
        out.add (i, body + r.tone * stick);
    }
}

void congaDrum (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // A tight skin: nearly one pure mode, which settles a little after the hand lands on it.
    BendingSine skin (r.pitch, 0.15 * r.pitch, 0.008, out.rate);
    Decay level (r.decay, out.rate), slapLevel (0.004, out.rate);
    Noise noise { seed };
    auto slapFilter = out.bandPass (4.0 * r.pitch, 1.5);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto slap = slapFilter.process (noise.next()) * slapLevel.next();
        out.add (i, skin.next (out.rate) * level.next() + r.tone * slap);
    }
}

void metalNoise (Sound& out, std::uint32_t seed, MetalCluster metal, double metalLevel, double noiseLevel,
                 StereoChain filter, double fastLevel, double fastDecay, double slowDecay)
{
    StereoNoise sizzle { Noise { seed }, Noise { seed ^ 0x4a7c0002u }, 0.3 };
    Decay fast (fastDecay, out.rate), slow (slowDecay, out.rate);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto m = metalLevel * metal.next (out.rate);
        const auto s = sizzle.next();
        const auto bright = filter.process ({ m + noiseLevel * s[0], m + noiseLevel * s[1] });
        const auto level = fastLevel * fast.next() + (1.0 - fastLevel) * slow.next();
        out.add (i, level * bright[0], level * bright[1]);
    }
}

void hiHat (const Recipe& r, Sound& out, std::uint32_t seed)
{
    const auto scale = r.pitch / 9000.0;
    metalNoise (out, seed, MetalCluster (hatMetal, scale), r.tone, 0.1 + 0.6 * (1.0 - r.tone),
                StereoChain ({ out.bandPass (r.pitch, 1.0), out.highPass (7000.0 * scale), out.highPass (7000.0 * scale) }),
                0.0, r.decay, r.decay);
}

void rideCymbal (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // A washy top, and a ping that sits just above the hat range so the ride still reads bright.
    metalNoise (out, seed, MetalCluster (cymbalMetal, r.pitch / 6000.0), 0.6, 0.4,
                StereoChain ({ out.bandPass (r.pitch, 0.7), out.highPass (4500.0) }), 0.3, 0.05, r.decay);

    Phase phase;
    Decay ping (0.6 * r.decay, out.rate);

    for (std::size_t i = 0; i < out.size(); ++i)
        out.add (i, 0.25 * r.tone * sine (phase.advance (0.9 * r.pitch, out.rate)) * ping.next());
}

void crashCymbal (const Recipe& r, Sound& out, std::uint32_t seed)
{
    const auto scale = r.pitch / 8500.0;
    StereoChain low ({ out.bandPass (4500.0 * scale, 0.8), out.highPass (3000.0) });
    StereoChain high ({ out.bandPass (r.pitch, 0.9), out.highPass (3000.0) });
    MetalCluster metal (cymbalMetal, scale);
    StereoNoise wash { Noise { seed }, Noise { seed ^ 0xc4a5b002u }, 0.4 };
    Decay hit (0.08, out.rate), ring (r.decay, out.rate);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto m = 0.5 * metal.next (out.rate);
        const auto n = wash.next();
        const std::array<double, 2> raw { m + 1.2 * r.tone * n[0], m + 1.2 * r.tone * n[1] };
        const auto a = low.process (raw);
        const auto b = high.process (raw);
        const auto level = 0.45 * hit.next() + 0.55 * ring.next();
        out.add (i, level * (0.6 * a[0] + b[0]), level * (0.6 * a[1] + b[1]));
    }
}

void cowBell (const Recipe& r, Sound& out, std::uint32_t)
{
    // Two square waves a bit less than a fifth apart, rounded off by a low pass.
    Phase first, second;
    auto round1 = out.lowPass (2.2 * r.pitch), round2 = out.lowPass (2.2 * r.pitch);
    Decay strike (0.012, out.rate), ring (r.decay, out.rate);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto squares = (first.advance (r.pitch, out.rate) < 0.5 ? 0.5 : -0.5)
                           + (second.advance (1.48 * r.pitch, out.rate) < 0.5 ? 0.5 : -0.5);
        const auto level = 0.6 * strike.next() + 0.4 * ring.next();
        out.add (i, level * round2.process (round1.process (squares)));
    }
}

void tambourineShake (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // The jingles ring again at each of three quick shakes.
    MetalCluster jingles (hatMetal, r.pitch / 2500.0);
    StereoNoise rattle { Noise { seed }, Noise { seed ^ 0x7a3b0002u }, 0.4 };
    StereoChain filter ({ out.bandPass (r.pitch, 1.5), out.highPass (5000.0) });
    const std::array<double, 3> shakes { 0.0, 0.016, 0.034 };
    const std::array<double, 3> strength { 1.0, 0.55, 0.8 };
    Decay shake (0.012, out.rate), ring (r.decay, out.rate);
    std::size_t started = 0;
    double shakeLevel = 0.0;

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        if (started < shakes.size() && out.timeOf (i) >= shakes[started])
        {
            shake.value = 1.0;
            shakeLevel = strength[started++];
        }

        const auto level = shakeLevel * shake.next() + 0.3 * ring.next();
        const auto m = 0.6 * jingles.next (out.rate);
        const auto n = rattle.next();
        const auto y = filter.process ({ m + 0.5 * n[0], m + 0.5 * n[1] });
        out.add (i, level * y[0], level * y[1]);
    }
}

void struckBell (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // Inharmonic partials over a strong fundamental; the higher a partial, the sooner it dies.
    constexpr std::array<double, 6> ratios { 1.0, 2.0, 2.76, 3.0, 4.07, 5.4 };
    constexpr std::array<double, 6> levels { 1.0, 0.45, 0.3, 0.2, 0.16, 0.1 };
    std::vector<Rotor> partials;
    std::vector<Decay> rings;
    Decay strikeLevel (0.002, out.rate);
    Noise noise { seed };
    auto strike = out.highPass (2000.0);

    for (std::size_t k = 0; k < ratios.size(); ++k)
    {
        partials.emplace_back (ratios[k] * r.pitch, out.rate);
        rings.emplace_back (r.decay / (1.0 + 0.6 * (double) k), out.rate);
    }

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        double sum = 0.0;

        for (std::size_t k = 0; k < ratios.size(); ++k)
        {
            if (rings[k].value < 1.0e-3)   // 60 dB down: the partial has died away
                continue;

            const auto weight = k == 0 ? 1.0 : (0.3 + r.tone);
            sum += weight * levels[k] * partials[k].next() * rings[k].next();
        }

        out.add (i, sum + 0.2 * strike.process (noise.next()) * strikeLevel.next());
    }
}

void zapSweep (const Recipe& r, Sound& out, std::uint32_t)
{
    // A sine that starts far above its pitch and dives onto it: the synth-drum zap.
    const auto start = (4.0 + 14.0 * r.tone) * r.pitch;
    Decay dive (0.02 + 0.1 * r.decay, out.rate), level (r.decay, out.rate);
    Phase phase;

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto p = phase.advance (r.pitch + start * dive.next(), out.rate);
        out.add (i, (sine (p) + 0.3 * sine (2.0 * p)) * level.next());
    }
}

void metalHit (const Recipe& r, Sound& out, std::uint32_t)
{
    // Two FM pairs at inharmonic ratios, mixed differently on each side for width; the index
    // falls faster than the level, so the clang settles into a ring.
    Phase carrier1, carrier2;
    Rotor modulator1 (1.414 * r.pitch, out.rate), modulator2 (1.73 * r.pitch, out.rate);
    Decay index (0.4 * r.decay, out.rate), level (r.decay, out.rate);
    const auto depth = (1.0 + 5.0 * r.tone) / twoPi;   // in cycles

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto modulation = depth * index.next();
        const auto low = sine (carrier1.advance (r.pitch, out.rate) + modulation * modulator1.next());
        const auto high = sine (carrier2.advance (2.76 * r.pitch, out.rate) + modulation * modulator2.next());
        const auto l = level.next();
        out.add (i, l * (low + 0.5 * high), l * (low - 0.4 * high));
    }
}

//==============================================================================
// Effects: each lasts its decay, which is its whole length.

void filterSweep (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // Noise through a resonant band that glides four octaves, loud at once and dying away, so
    // that it still lands on the beat it is played on.
    StereoNoise noise { Noise { seed }, Noise { seed ^ 0x51eeu }, 0.5 };
    const auto length = (double) out.size() / out.rate;
    const auto upwards = r.tone >= 0.5;
    auto left = out.bandPass (r.pitch, 6.0), right = left;

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto x = (double) i / (double) out.size();

        if (i % 32 == 0)
        {
            const auto centre = r.pitch * std::pow (16.0, upwards ? x : 1.0 - x);
            const auto tuned = out.bandPass (centre, 6.0);
            left.retune (tuned);
            right.retune (tuned);
        }

        const auto n = noise.next();
        const auto level = (1.0 - decay (x * length, 0.01)) * (1.0 - x) * (0.4 + 0.6 * decay (x * length, 0.5 * length));
        out.add (i, 3.0 * level * left.process (n[0]), 3.0 * level * right.process (n[1]));
    }
}

void reversedHit (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // A snare-and-cymbal hit played backwards: it swells to its attack and stops there.
    StereoNoise noise { Noise { seed }, Noise { seed ^ 0x4e7e45u }, 0.35 };
    StereoChain bright ({ out.bandPass (r.pitch, 0.8), out.highPass (800.0) });
    BendingSine drum (190.0, 20.0, 0.02, out.rate);
    const auto length = (double) out.size() / out.rate;
    Decay drumLevel (0.08, out.rate), level (0.25 * length, out.rate);
    const auto n = out.size();

    for (std::size_t i = 0; i < n; ++i)
    {
        const auto body = (1.0 - r.tone) * drum.next (out.rate) * drumLevel.next();
        const auto hiss = bright.process (noise.next());
        const auto l = 0.15 + 0.85 * level.next();   // from a hiss, so that the pad is heard on its beat
        out.left[n - 1 - i] += (float) (body + l * hiss[0]);
        out.right[n - 1 - i] += (float) (body + l * hiss[1]);
    }
}

void glitchBurst (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // Sixteen steps, each a tone at a chosen interval, a noise burst or a rest, then crushed to
    // few levels and held over several frames.
    Noise chooser { seed }, noise { seed ^ 0x61177cu };
    const auto steps = std::size_t { 16 };
    const auto stepLength = std::max<std::size_t> (1, out.size() / steps);
    constexpr std::array<double, 4> intervals { 1.0, 1.5, 2.0, 3.0 };
    const auto levels = std::pow (2.0, 3.0 + 5.0 * (1.0 - r.tone));
    const auto hold = std::size_t (1) + (std::size_t) (6.0 * r.tone * out.rate / 44100.0);

    double phase = 0.0, frequency = r.pitch, held = 0.0;
    int kind = 0;

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto inStep = i % stepLength;

        if (inStep == 0)
        {
            const auto pick = (chooser.next() + 1.0) * 0.5;
            kind = i == 0 || pick < 0.55 ? 0 : (pick < 0.85 ? 1 : 2);   // it starts on a tone, on the beat
            frequency = r.pitch * intervals[(std::size_t) ((chooser.next() + 1.0) * 2.0) % intervals.size()];
        }

        // One-millisecond ramps at the edges of each step keep the steps from clicking.
        const auto ramp = std::min (1.0, std::min ((double) inStep, (double) (stepLength - inStep)) / (0.001 * out.rate));
        const auto stepDecay = decay ((double) inStep / out.rate, 0.4 * (double) stepLength / out.rate);
        const auto tone = phase < 0.5 ? 0.8 : -0.8;
        const auto source = kind == 0 ? tone : (kind == 1 ? noise.next() : 0.0);
        phase += frequency / out.rate;
        phase -= std::floor (phase);

        if (i % hold == 0)
            held = std::round (source * stepDecay * levels) / levels;

        out.add (i, ramp * held);
    }
}

void riserSwell (const Recipe& r, Sound& out, std::uint32_t seed)
{
    // A bright tone climbing two octaves under noise that opens up with it, growing to the end.
    StereoNoise noise { Noise { seed }, Noise { seed ^ 0x71532u }, 0.5 };
    auto left = out.highPass (r.pitch), right = left;
    double phase = 0.0, frequency = r.pitch;
    const auto climb = std::pow (4.0, 1.0 / (double) out.size());   // two octaves over the whole length

    for (std::size_t i = 0; i < out.size(); ++i, frequency *= climb)
    {
        const auto x = (double) i / (double) out.size();

        if (i % 32 == 0)
        {
            const auto tuned = out.highPass (2.0 * frequency);
            left.retune (tuned);
            right.retune (tuned);
        }

        const auto tone = sine (phase) + 0.5 * sine (2.0 * phase) + 0.33 * sine (3.0 * phase);
        phase += frequency / out.rate;
        phase -= std::floor (phase);

        const auto n = noise.next();
        const auto level = 0.2 + 0.8 * x * x;   // heard from the start, so that it lands on its beat
        out.add (i, level * (0.5 * tone + r.tone * left.process (n[0])), level * (0.5 * tone + r.tone * right.process (n[1])));
    }
}

//==============================================================================
struct Design
{
    void (*make) (const Recipe&, Sound&, std::uint32_t);
    double fixedSeconds, decays;   // length: fixedSeconds + decays x the recipe's decay
};

Design designOf (Kind kind)
{
    switch (kind)
    {
        case Kind::kick:       return { kickDrum,        0.02, 5.0 };
        case Kind::snare:      return { snareDrum,       0.05, 5.0 };
        case Kind::rim:        return { rimShot,         0.02, 5.0 };
        case Kind::clap:       return { handClap,        0.05, 4.5 };
        case Kind::tom:        return { tomDrum,         0.02, 5.0 };
        case Kind::conga:      return { congaDrum,       0.02, 5.0 };
        case Kind::hat:        return { hiHat,           0.01, 5.0 };
        case Kind::ride:       return { rideCymbal,      0.05, 4.0 };
        case Kind::crash:      return { crashCymbal,     0.05, 4.0 };
        case Kind::cowbell:    return { cowBell,         0.03, 5.0 };
        case Kind::tambourine: return { tambourineShake, 0.06, 4.5 };
        case Kind::bell:       return { struckBell,      0.02, 4.0 };
        case Kind::zap:        return { zapSweep,        0.02, 5.0 };
        case Kind::metallic:   return { metalHit,        0.02, 4.5 };
        case Kind::sweep:      return { filterSweep,     0.0, 1.0 };
        case Kind::reversed:   return { reversedHit,     0.0, 1.0 };
        case Kind::glitch:     return { glitchBurst,     0.0, 1.0 };
        case Kind::riser:      return { riserSwell,      0.0, 1.0 };
    }

    return { kickDrum, 0.02, 6.0 };
}

//==============================================================================
// The machines.

void scaleToPeak (Sound& sound, double target)
{
    float peak = 1.0e-12f;

    for (auto* x : sound.channels())
        peak = std::max (peak, juce::FloatVectorOperations::findMaximum (x, (int) sound.size()));

    for (auto* x : sound.channels())
        peak = std::max (peak, -juce::FloatVectorOperations::findMinimum (x, (int) sound.size()));

    for (auto* x : sound.channels())
        juce::FloatVectorOperations::multiply (x, (float) (target / peak), (int) sound.size());
}

// Both channels in one loop: their two recursions overlap in the processor instead of waiting
// on each other's latency, which halves the cost of a pass.
void filterEach (Sound& sound, const Biquad& filter)
{
    auto left = filter, right = filter;

    for (std::size_t i = 0; i < sound.size(); ++i)
    {
        sound.left[i] = (float) left.process (sound.left[i]);
        sound.right[i] = (float) right.process (sound.right[i]);
    }
}

/** tanh's shape, from a rational function: the drive runs on every frame of a kit. */
double softClip (double x)
{
    x = std::clamp (x, -3.0, 3.0);
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}

// Punch from a soft clip, a brighter top, a room a few metres across heard through its first
// reflections, then twelve-bit steps.
void sixteenBitSampler (Sound& sound)
{
    scaleToPeak (sound, 1.0);
    const auto n = sound.size();

    for (auto* x : sound.channels())
        for (std::size_t i = 0; i < n; ++i)
            x[i] = (float) (softClip (1.6 * x[i]) / softClip (1.6));

    filterEach (sound, Biquad::make (Biquad::Type::highShelf, 4000.0, 0.7071, sound.rate, 4.0));

    struct Reflection { double leftMs, rightMs, gain; };
    constexpr std::array<Reflection, 5> room {{ { 5.3, 6.1, 0.32 }, { 9.7, 11.3, 0.24 }, { 14.1, 16.7, 0.18 },
                                                 { 21.9, 19.3, 0.12 }, { 29.5, 33.1, 0.08 } }};
    const std::vector<float> dryLeft (sound.left, sound.left + n), dryRight (sound.right, sound.right + n);
    std::vector<float> wet (n);

    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const auto& dry = ch == 0 ? dryRight : dryLeft;   // each side hears the other's walls
        auto* target = sound.channels()[ch];
        std::fill (wet.begin(), wet.end(), 0.0f);

        for (const auto& reflection : room)
        {
            const auto delay = (std::size_t) std::lround ((ch == 0 ? reflection.leftMs : reflection.rightMs) * 0.001 * sound.rate);

            if (delay < n)
                juce::FloatVectorOperations::addWithMultiply (wet.data() + delay, dry.data(), (float) reflection.gain, (int) (n - delay));
        }

        auto damping = Biquad::make (Biquad::Type::lowPass, 6000.0, 0.7071, sound.rate);

        for (std::size_t i = 0; i < n; ++i)
            target[i] += (float) damping.process (wet[i]);
    }

    // Twelve-bit steps; the sampler's own lower clock is the rate the sound is made at (render).
    scaleToPeak (sound, 1.0);

    for (auto* x : sound.channels())
        for (std::size_t i = 0; i < n; ++i)
        {
            const auto scaled = x[i] * 2048.0f;
            x[i] = (float) (int) (scaled + (scaled >= 0.0f ? 0.5f : -0.5f)) / 2048.0f;   // to the nearest step
        }
}

// A resonant peak at the sound's own pitch, then the drive that flattens it into the mix.
void analogDrive (Sound& sound, const Recipe& recipe)
{
    filterEach (sound, Biquad::make (Biquad::Type::peak, std::max (40.0, (double) recipe.pitch), 5.0, sound.rate, 9.0));
    scaleToPeak (sound, 1.0);

    for (auto* x : sound.channels())
        for (std::size_t i = 0; i < sound.size(); ++i)
            x[i] = (float) softClip (2.0 * x[i]);
}

// Two tuned modes, the second a little wider than a ninth above, ring along with the hit.
void resonatorModes (Sound& sound, const Recipe& recipe)
{
    const auto f = (double) recipe.pitch;
    const auto secondSounds = 2.32 * f < 0.45 * sound.rate;

    const auto first = Biquad::make (Biquad::Type::bandPass, f, 30.0, sound.rate);
    const auto second = Biquad::make (Biquad::Type::bandPass, 2.32 * f, 30.0, sound.rate);
    std::array<Biquad, 4> modes { first, first, second, second };   // left and right of each
    const auto secondLevel = secondSounds ? 0.8 : 0.0;

    for (std::size_t i = 0; i < sound.size(); ++i)
    {
        const double l = sound.left[i], r = sound.right[i];
        sound.left[i] = (float) (l + 1.5 * modes[0].process (l) + secondLevel * modes[2].process (l));
        sound.right[i] = (float) (r + 1.5 * modes[1].process (r) + secondLevel * modes[3].process (r));
    }
}

double lengthOf (const Recipe& recipe, Machine machine)
{
    const auto design = designOf (recipe.kind);
    auto seconds = design.fixedSeconds + design.decays * (double) recipe.decay;

    if (machine == Machine::al)
        seconds += 0.05;   // the room's reflections

    return std::clamp (seconds, 0.02, 10.0);
}

//==============================================================================
// Strips DC, fades both ends to zero and sets the peak to -1 dBFS.
void finish (Sound& sound)
{
    const auto frames = sound.size();
    const auto fadeIn = std::max<std::size_t> (1, (std::size_t) (0.001 * sound.rate));
    const auto fadeOut = std::min (frames / 2, (std::size_t) (0.02 * sound.rate));

    auto rampUp = [] (std::size_t i, std::size_t length)
    {
        return 0.5 - 0.5 * std::cos (pi * static_cast<double> (i) / static_cast<double> (length));
    };

    auto leftBlocker = Biquad::make (Biquad::Type::highPass, 20.0, 0.7071, sound.rate), rightBlocker = leftBlocker;
    double leftMean = 0.0, rightMean = 0.0;

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto fade = i < fadeIn ? rampUp (i, fadeIn) : (i >= frames - fadeOut ? rampUp (frames - 1 - i, fadeOut) : 1.0);
        const auto l = fade * leftBlocker.process (sound.left[i]);
        const auto r = fade * rightBlocker.process (sound.right[i]);
        sound.left[i] = (float) l;
        sound.right[i] = (float) r;
        leftMean += l;
        rightMean += r;
    }

    // Whatever mean is left goes out through a Hann-shaped bump, which keeps both ends at zero.
    // The bump's cosine is stepped by rotation rather than called per frame.
    if (frames >= 3)
    {
        const auto bumpSum = 0.5 * (double) (frames - 1);
        leftMean /= bumpSum;
        rightMean /= bumpSum;
        const auto step = twoPi / (double) (frames - 1);
        const auto cosStep = std::cos (step), sinStep = std::sin (step);
        double c = 1.0, s = 0.0;

        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto bump = 0.5 - 0.5 * c;
            sound.left[i] -= (float) (leftMean * bump);
            sound.right[i] -= (float) (rightMean * bump);
            const auto nextC = c * cosStep - s * sinStep;
            s = s * cosStep + c * sinStep;
            c = nextC;
        }
    }

    scaleToPeak (sound, std::pow (10.0, -1.0 / 20.0));
}
} // namespace

PadLayer render (const Recipe& original, Machine machine, double sampleRate, std::uint32_t seed, float decayScale)
{
    // The length scales with the decay, so that the fixed parts of a sound (a click, a room)
    // do not hold a longer decay back from ringing longer in proportion.
    auto recipe = original;
    recipe.decay *= decayScale;
    const auto seconds = std::clamp (lengthOf (original, machine) * (double) decayScale, 0.02, 10.0);

    // The sampler machine makes its sounds at its own clock, and they reach the host's rate
    // through the band-limited conversion a recording takes: its narrower band is part of its
    // sound, and making fewer frames keeps its kit changes as quick as the others'.
    const auto sampled = machine == Machine::al && sampleRate > samplerRate;
    Sound sound (sampled ? samplerRate : sampleRate, seconds);
    designOf (recipe.kind).make (recipe, sound, seed);

    switch (machine)
    {
        case Machine::al:   sixteenBitSampler (sound); break;
        case Machine::db:   analogDrive (sound, recipe); break;
        case Machine::nord: resonatorModes (sound, recipe); break;
        case Machine::tr:
        case Machine::fx:   break;
    }

    finish (sound);

    if (! sampled)
        return std::move (sound.layer);

    float* frames[] { sound.left, sound.right };
    const juce::AudioBuffer<float> recording (frames, 2, (int) sound.size());
    auto layer = SampleLoading::convert (recording, (int) sound.size(), samplerRate, sampleRate);
    const auto peak = layer.audio.getMagnitude (0, layer.audio.getNumSamples());

    if (peak > 0.0f)
        layer.audio.applyGain ((float) std::pow (10.0, -1.0 / 20.0) / peak);   // the conversion's overshoot taken back

    // The conversion's kernel spreads the first and last frames a little; the ends go back to zero.
    const auto fadeIn = std::min (layer.numFrames / 2, (int) (0.001 * sampleRate));
    const auto fadeOut = std::min (layer.numFrames / 2, (int) (0.005 * sampleRate));

    for (int ch = 0; ch < layer.audio.getNumChannels(); ++ch)
    {
        auto* x = layer.audio.getWritePointer (ch, PadLayer::margin);

        for (int i = 0; i < fadeIn; ++i)
            x[i] *= (float) (0.5 - 0.5 * std::cos (pi * i / fadeIn));

        for (int i = 0; i < fadeOut; ++i)
            x[layer.numFrames - 1 - i] *= (float) (0.5 - 0.5 * std::cos (pi * i / fadeOut));
    }

    return layer;
}
}
