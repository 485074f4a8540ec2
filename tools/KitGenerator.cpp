// Synthesises the factory drum kit and writes it as 24-bit stereo WAV files.
//
//   zumbelo-kitgen <outdir>
//
// Every sound is built from a few plain stages (oscillators, noise, RBJ biquads, exponential
// envelopes) and then finished the same way: DC removed, short fades at both ends and the peak
// set to -1 dBFS. Nothing depends on time or on the standard library's random engines, so the
// output is the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// Turns a table of drum pieces into WAV files. For each piece main calls its maker with a length
// in frames, passes the returned buffer to finish, which changes it in place, and has writeWav
// pack it into bytes. The makers walk the frames in time order and call each oscillator, noise
// source and filter once per frame, because these carry state from one call to the next. That
// state and its fixed seeds are created afresh in every maker call, so the pieces do not affect
// one another. Levels inside a maker are only relative, since finish sets the final one.
constexpr double sampleRate = 44100.0;
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

double timeOf (std::size_t frame) { return static_cast<double> (frame) / sampleRate; }
double decay (double t, double seconds) { return std::exp (-t / seconds); }

// xorshift32, mapped to [-1, 1).
struct Noise
{
    // The seed must not be zero: the shifts would then keep it at zero and next would return -1
    // for ever.
    std::uint32_t state;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double> (state) / 2147483648.0 - 1.0;
    }
};

// Two noise channels sharing most of their signal, so the image is wide but sums well to mono.
struct StereoNoise
{
    // The two need different seeds. With equal ones, side would be a scaled copy of shared, and
    // the result one signal louder on the left instead of a wide one.
    Noise shared, side;
    double width;

    std::array<double, 2> next()
    {
        const auto mid = shared.next();
        const auto s = width * side.next();
        // The side part has opposite signs, so it cancels when the channels are added: (mid + s) +
        // (mid - s) = 2 * mid. Each channel can reach 1 + width.
        return { mid + s, mid - s };
    }
};

// Direct form I biquad with RBJ cookbook coefficients.
struct Biquad
{
    // As they stand these pass the input through unchanged; make replaces them.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs, newest first. They belong to one signal, so each channel
    // needs a filter of its own.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    enum class Type { lowPass, highPass, bandPass };

    // The frequency has to lie between 0 and half the sample rate, and q above 0. Past half the
    // sample rate the sine turns negative, a2 exceeds 1 and the output grows without limit.
    static Biquad make (Type type, double frequency, double q)
    {
        const auto w = twoPi * frequency / sampleRate;
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / (2.0 * q);
        const auto a0 = 1.0 + alpha;

        Biquad f;
        switch (type)
        {
            case Type::lowPass:  f.b0 = (1.0 - cosW) / 2.0; f.b1 = 1.0 - cosW;    f.b2 = f.b0; break;
            case Type::highPass: f.b0 = (1.0 + cosW) / 2.0; f.b1 = -(1.0 + cosW); f.b2 = f.b0; break;
            case Type::bandPass: f.b0 = alpha;              f.b1 = 0.0;           f.b2 = -alpha; break;
        }

        // process has no a0 term, so all coefficients are divided by it here.
        f.b0 /= a0; f.b1 /= a0; f.b2 /= a0;
        f.a1 = -2.0 * cosW / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }

    // A q of 0.7071 gives the flattest pass band, 3 dB down at the cutoff.
    static Biquad lowPass (double frequency, double q = 0.7071)  { return make (Type::lowPass, frequency, q); }
    static Biquad highPass (double frequency, double q = 0.7071) { return make (Type::highPass, frequency, q); }
    static Biquad bandPass (double frequency, double q)          { return make (Type::bandPass, frequency, q); }

    double process (double x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves first; the other way round, x2 would receive the new input and the
        // previous one would be lost.
        x2 = x1; x1 = x;
        y2 = y1; y1 = y;
        return y;
    }
};

// The same filter chain for both channels.
struct StereoFilter
{
    std::vector<Biquad> left, right;

    // Members are initialised in the order they are declared, so left copies the chain before
    // right takes it over. Declaring right first would leave left with a moved-from chain.
    explicit StereoFilter (std::vector<Biquad> chain) : left (chain), right (std::move (chain)) {}

    std::array<double, 2> process (std::array<double, 2> in)
    {
        for (auto& f : left)  in[0] = f.process (in[0]);
        for (auto& f : right) in[1] = f.process (in[1]);
        return in;
    }
};

// Sine whose pitch falls from (base + bend) towards base.
struct BendingSine
{
    // The phase counts cycles from 0 to 1, not radians.
    double base, bend, bendTime, phase = 0.0;

    double next (double t)
    {
        // Read before the phase advances, so a sound starts at sin (0) = 0 without a jump.
        const auto out = std::sin (twoPi * phase);
        // Adding up small steps keeps the wave continuous while the pitch moves. For the kick the
        // pitch starts at 48 + 102 = 150 Hz and is near 85.5 Hz after 0.035 s.
        phase += (base + bend * decay (t, bendTime)) / sampleRate;
        phase -= std::floor (phase);
        return out;
    }
};

// Six detuned square waves at unrelated frequencies: the raw metal of hats and cymbals.
struct MetalCluster
{
    std::array<double, 6> frequencies;
    // Staggered so that the squares do not start in step: the first sum is 4 - 2 = 2, giving 0.33
    // instead of a full 1.
    std::array<double, 6> phases { 0.0, 0.31, 0.67, 0.13, 0.82, 0.46 };

    double next()
    {
        double sum = 0.0;

        for (std::size_t i = 0; i < phases.size(); ++i)
        {
            sum += phases[i] < 0.5 ? 1.0 : -1.0;
            phases[i] += frequencies[i] / sampleRate;
            phases[i] -= std::floor (phases[i]);
        }

        return sum / 6.0;
    }
};

struct Stereo
{
    // Both channels have the same length, which size reads from left, and start at zero so that
    // add can build up layers.
    std::vector<double> left, right;

    explicit Stereo (std::size_t frames) : left (frames), right (frames) {}
    std::size_t size() const { return left.size(); }

    void add (std::size_t i, std::array<double, 2> v) { left[i] += v[0]; right[i] += v[1]; }
    void add (std::size_t i, double v) { left[i] += v; right[i] += v; }
};

//==============================================================================
Stereo kick (std::size_t frames)
{
    Stereo out (frames);
    BendingSine body { 48.0, 102.0, 0.035 };
    Noise noise { 0x1badb002u };
    auto clickFilter = Biquad::bandPass (3000.0, 0.8);

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto t = timeOf (i);
        const auto thump = body.next (t) * decay (t, 0.07);
        // The click is gone almost at once: after 10 ms its envelope is exp (-5), below 0.01.
        const auto click = clickFilter.process (noise.next()) * decay (t, 0.002);
        out.add (i, thump + 0.6 * click);
    }

    return out;
}

Stereo snare (std::size_t frames)
{
    Stereo out (frames);
    BendingSine low { 188.0, 18.0, 0.02 }, high { 330.0, 20.0, 0.02 };
    StereoNoise noise { { 0x5eed0001u }, { 0x5eed0002u }, 0.12 };
    StereoFilter snares ({ Biquad::highPass (1200.0), Biquad::lowPass (9000.0) });

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto t = timeOf (i);
        const auto tone = low.next (t) * decay (t, 0.05) + 0.6 * high.next (t) * decay (t, 0.035);
        const auto wires = snares.process (noise.next());
        // The drum's tone goes equally to both channels; only the wires below differ between left
        // and right.
        out.add (i, tone);
        out.add (i, { 1.6 * wires[0] * decay (t, 0.08), 1.6 * wires[1] * decay (t, 0.08) });
    }

    return out;
}

// The pitches scale together, so one recipe serves both toms. At 200 Hz the head falls from 240 to
// 200 and the overtone from 378 towards 318, fading in 0.4 of the ring time.
Stereo tom (std::size_t frames, double pitch, double ringTime)
{
    Stereo out (frames);
    BendingSine head { pitch, 0.2 * pitch, 0.03 };
    BendingSine overtone { 1.59 * pitch, 0.3 * pitch, 0.02 };
    Noise noise { 0x70e70e01u };
    auto stickFilter = Biquad::lowPass (4000.0);

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto t = timeOf (i);
        const auto body = head.next (t) * decay (t, ringTime)
                        + 0.25 * overtone.next (t) * decay (t, 0.4 * ringTime);
        const auto stick = stickFilter.process (noise.next()) * decay (t, 0.0015);
        out.add (i, body + 0.3 * stick);
    }

    return out;
}

Stereo clap (std::size_t frames)
{
    // The hands hit in the centre; the room behind them swells up after the last one and is wide.
    Stereo out (frames);
    Noise handsNoise { 0xc1a9c1a9u };
    StereoNoise roomNoise { { 0x0dd5eedu }, { 0xa11ce5u }, 0.3 };
    auto hands = Biquad::bandPass (1200.0, 2.0);
    StereoFilter room ({ Biquad::bandPass (1400.0, 0.8) });
    // Must stay in ascending order, because the room's tail starts from the last entry.
    const std::array<double, 4> burstTimes { 0.0, 0.010, 0.021, 0.031 };

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto t = timeOf (i);
        double bursts = 0.0;

        // Takes the strongest burst and not the sum, so each hit starts at exactly 1. At 10 ms the
        // first has fallen to 0.08 and the second takes over.
        for (auto start : burstTimes)
            if (t >= start)
                bursts = std::max (bursts, decay (t - start, 0.004));

        const auto clapping = bursts * hands.process (handsNoise.next());
        // Held at zero until the last burst, which makes the tail's first factor 1 - 1 = 0 and
        // keeps the room silent until then.
        const auto sinceLast = std::max (0.0, t - burstTimes.back());
        // A quick rise times a slow fall: 8 ms after the last burst it is 0.3 * 0.63 * 0.93, about
        // 0.18.
        const auto tail = 0.3 * (1.0 - decay (sinceLast, 0.008)) * decay (sinceLast, 0.11);
        // Runs from the first frame although still muted, so the filter has settled when the tail
        // opens.
        const auto reverb = room.process (roomNoise.next());
        out.add (i, clapping);
        out.add (i, { tail * reverb[0], tail * reverb[1] });
    }

    return out;
}

Stereo hat (std::size_t frames, double ringTime)
{
    Stereo out (frames);
    MetalCluster metal { { 271.3, 393.7, 467.9, 563.1, 618.4, 847.2 } };
    StereoNoise sizzle { { 0x4a7c0001u }, { 0x4a7c0002u }, 0.3 };
    StereoFilter filter ({ Biquad::bandPass (9000.0, 1.0), Biquad::highPass (7000.0), Biquad::highPass (7000.0) });

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto t = timeOf (i);
        const auto m = metal.next();
        const auto s = sizzle.next();
        // The metal is the same on both sides; only the small share of noise makes the image wide.
        const auto bright = filter.process ({ m + 0.15 * s[0], m + 0.15 * s[1] });
        const auto level = decay (t, ringTime);
        out.add (i, { level * bright[0], level * bright[1] });
    }

    return out;
}

Stereo crash (std::size_t frames)
{
    Stereo out (frames);
    MetalCluster metal { { 331.5, 442.3, 587.9, 702.1, 851.6, 1093.4 } };
    StereoNoise wash { { 0xc4a5b001u }, { 0xc4a5b002u }, 0.4 };
    StereoFilter lowBand ({ Biquad::bandPass (4500.0, 0.8), Biquad::highPass (2500.0) });
    StereoFilter highBand ({ Biquad::bandPass (8500.0, 0.9), Biquad::highPass (2500.0) });

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto t = timeOf (i);
        const auto m = metal.next();
        const auto n = wash.next();
        const std::array<double, 2> raw { 0.5 * m + 0.6 * n[0], 0.5 * m + 0.6 * n[1] };
        const auto a = lowBand.process (raw);
        // Both bands filter the same raw signal side by side and are added below, so neither
        // removes what the other lets through.
        const auto b = highBand.process (raw);
        // The shares add up to 1 at the start. The short one gives the strike and the long one the
        // ring: after 0.5 s about 0.22 is left, nearly all of it from the second.
        const auto level = 0.45 * decay (t, 0.08) + 0.55 * decay (t, 0.55);
        out.add (i, { level * (a[0] + b[0]), level * (a[1] + b[1]) });
    }

    return out;
}

//==============================================================================
// Strips DC, fades both ends to zero and sets the peak to -1 dBFS.
void finish (Stereo& sound)
{
    // Needs at least 882 frames, the length of the fade-out; with fewer, the index counted back
    // from the end would wrap round.
    const auto frames = sound.size();
    const auto fadeIn = static_cast<std::size_t> (0.0005 * sampleRate);
    const auto fadeOut = static_cast<std::size_t> (0.02 * sampleRate);

    auto rampUp = [] (std::size_t i, std::size_t length)
    {
        return 0.5 - 0.5 * std::cos (pi * static_cast<double> (i) / static_cast<double> (length));
    };

    for (auto* channel : { &sound.left, &sound.right })
    {
        auto& x = *channel;
        // Made anew for each channel, so that the left one's history does not leak into the right.
        auto dcBlocker = Biquad::highPass (20.0);

        for (auto& v : x)
            v = dcBlocker.process (v);

        for (std::size_t i = 0; i < fadeIn; ++i)
            x[i] *= rampUp (i, fadeIn);

        for (std::size_t i = 0; i < fadeOut; ++i)
            x[frames - 1 - i] *= rampUp (i, fadeOut);

        // Whatever mean is left goes out through a Hann-shaped bump, which keeps both ends at zero.
        double mean = 0.0, windowSum = 0.0;
        std::vector<double> window (frames);

        for (std::size_t i = 0; i < frames; ++i)
        {
            window[i] = 0.5 - 0.5 * std::cos (twoPi * static_cast<double> (i) / static_cast<double> (frames - 1));
            // Holds the plain sum, not the average; dividing by windowSum below takes the place of
            // dividing by the frame count.
            mean += x[i];
            windowSum += window[i];
        }

        // The amounts taken off add up to the whole sum, so the mean becomes zero: with a sum of 3
        // and a windowSum of 6000, a frame in the middle loses 0.0005.
        for (std::size_t i = 0; i < frames; ++i)
            x[i] -= mean * window[i] / windowSum;
    }

    // One peak for both channels and one gain from it, so the balance between left and right stays
    // as it was made.
    double peak = 0.0;

    for (auto* channel : { &sound.left, &sound.right })
        for (auto v : *channel)
            peak = std::max (peak, std::abs (v));

    // The target is about 0.891, so a peak of 2 gives a gain of 0.446. Comes last because the
    // steps above change the peak; a silent sound would divide by zero.
    const auto gain = std::pow (10.0, -1.0 / 20.0) / peak;

    for (auto* channel : { &sound.left, &sound.right })
        for (auto& v : *channel)
            v *= gain;
}

// Lowest byte first, as WAV requires: 18 in four bytes becomes 12 00 00 00 in hex. Higher bytes
// beyond numBytes are dropped.
void put (std::vector<unsigned char>& bytes, std::uint32_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        bytes.push_back (static_cast<unsigned char> ((value >> (8 * i)) & 0xffu));
}

// Reads exactly four characters and leaves out the terminating zero, so a shorter tag would read
// past its end.
void putTag (std::vector<unsigned char>& bytes, const char* tag)
{
    bytes.insert (bytes.end(), tag, tag + 4);
}

bool writeWav (const std::string& path, const Stereo& sound)
{
    constexpr std::uint32_t channels = 2, bytesPerSample = 3;
    // Six bytes a frame, so 130000 frames take 780000. The size is always even, and the chunk
    // needs no padding byte.
    const auto dataSize = static_cast<std::uint32_t> (sound.size() * channels * bytesPerSample);

    std::vector<unsigned char> bytes;
    putTag (bytes, "RIFF");
    // Counts what follows this field: 4 for "WAVE", 8 + 18 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    put (bytes, 4 + 26 + 8 + dataSize, 4);
    putTag (bytes, "WAVE");
    putTag (bytes, "fmt ");
    // Sixteen bytes of format fields and the two-byte extension size at their end.
    put (bytes, 18, 4);
    put (bytes, 1, 2);                                              // PCM
    put (bytes, channels, 2);
    put (bytes, static_cast<std::uint32_t> (sampleRate), 4);
    put (bytes, static_cast<std::uint32_t> (sampleRate) * channels * bytesPerSample, 4);
    put (bytes, channels * bytesPerSample, 2);
    put (bytes, 8 * bytesPerSample, 2);
    put (bytes, 0, 2);                                              // no extension
    putTag (bytes, "data");
    put (bytes, dataSize, 4);

    for (std::size_t i = 0; i < sound.size(); ++i)
    {
        for (auto v : { sound.left[i], sound.right[i] })
        {
            // Limits to the 24-bit range. The bounds are long because std::lround returns long and
            // std::clamp needs one type.
            const auto level = std::clamp (std::lround (v * 8388607.0), -8388608L, 8388607L);
            // The cast wraps negative values to two's complement, whose low three bytes are the
            // 24-bit sample: -2 is written as fe ff ff.
            put (bytes, static_cast<std::uint32_t> (level), 3);
        }
    }

    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    // Also false when the file could not be opened, for instance because the folder does not
    // exist; nothing here creates it.
    return file.good();
}

struct KitPiece
{
    const char* name;
    // Fixes the sound's length, whatever its envelope still holds at that point; finish fades the
    // last 20 ms.
    std::size_t frames;
    std::function<Stereo (std::size_t)> make;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zumbelo-kitgen <outdir>\n";
        return 2;
    }

    const std::vector<KitPiece> kit {
        { "Kick1", 11445, kick },
        { "Snare", 14086, snare },
        { "Tom1", 10364, [] (std::size_t n) { return tom (n, 200.0, 0.055); } },
        { "Tom2", 23892, [] (std::size_t n) { return tom (n, 125.0, 0.125); } },
        { "Clap", 30461, clap },
        { "OH", 6987, [] (std::size_t n) { return hat (n, 0.03); } },
        { "CH", 24318, [] (std::size_t n) { return hat (n, 0.09); } },
        { "Crash", 130000, crash },
    };

    for (const auto& piece : kit)
    {
        auto sound = piece.make (piece.frames);
        finish (sound);
        const auto path = std::string (argv[1]) + "/" + piece.name + ".wav";

        // Stops at the first failure; files already written stay where they are.
        if (! writeWav (path, sound))
        {
            std::cerr << "zumbelo-kitgen: cannot write " << path << "\n";
            return 1;
        }
    }

    return 0;
}
