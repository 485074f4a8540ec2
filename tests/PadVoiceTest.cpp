// A pad's voices: resampling quality, timing, envelope, voice stealing, layers by velocity, and
// recordings of every shape a file can have.

#include "AudioTestHelpers.h"
#include "EngineTestHelpers.h"
#include "engine/VoiceEnvelope.h"

#include <gtest/gtest.h>

using namespace testing_engine;
using testing_audio::decibels;
using testing_audio::onset;
using testing_audio::peak;
using testing_audio::rms;

namespace
{
constexpr double kitRate = 44100.0;
// At 96 kHz, the highest rate it is used with, the attack lasts 960 frames, so 2048 leaves room to
// spare.
constexpr int settled = 2048;   // past the 10 ms attack at any rate here

double levelDecibels (const juce::AudioBuffer<float>& b, int start, int length)
{
    return decibels (rms (b, 0, start, length));
}
}

TEST (PadVoiceQuality, HighFrequenciesStayFlatThroughTheRateConversion)
{
    // A 16 kHz tone recorded at 44.1 kHz and played at 48 kHz, at pitch 0.
    PadRig pad (48000.0);
    const auto tone = recording (2, (int) kitRate, kitRate, sine (16000.0));
    pad.play (tone, kitRate);
    const auto out = pad.render (24000, { { 0, 127 } });

    // Comparing with the recording's own level makes the sine's amplitude cancel out; 0.5 dB
    // allows a gain error of about 6 %.
    EXPECT_NEAR (levelDecibels (out, settled, 16000), decibels (rms (tone, 0)), 0.5);
}

TEST (PadVoiceQuality, EveryPitchAtEveryRateIsCleanAndAtTheRightFrequency)
{
    const auto tone = recording (2, (int) kitRate, kitRate, sine (5000.0));

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int pitch = -6; pitch <= 6; ++pitch)
        {
            PadRig pad (rate);
            pad.pitch = pitch;
            pad.play (tone, kitRate);
            const auto out = pad.render ((int) (rate * 0.4), { { 0, 127 } });

            // Twelve semitones double the frequency: pitch 6 gives 7071 Hz and pitch -6 gives 3536
            // Hz, both well below half of each rate here, so no part of the tone may be filtered
            // away.
            const auto frequency = 5000.0 * std::exp2 (pitch / 12.0);
            EXPECT_LT (residueRelativeToTone (out, 0, frequency, rate, settled, (int) (rate * 0.25)), -80.0)
                << "pitch " << pitch << " at " << rate << " Hz";
        }
    }
}

TEST (PadVoiceQuality, ATonePitchedAboveNyquistIsRemovedNotFolded)
{
    // 20 kHz up six semitones is 28.3 kHz: above 24 kHz, so nothing of it may sound at 48 kHz.
    PadRig pad (48000.0);
    pad.pitch = 6;
    pad.play (recording (2, (int) kitRate, kitRate, sine (20000.0)), kitRate);
    const auto out = pad.render (24000, { { 0, 127 } });

    // A sine of peak 0.5 has an rms of 0.354, about -9 dB, so the output must stay under about -89
    // dB. A folded tone would show up at 48 - 28.3 = 19.7 kHz.
    EXPECT_LT (levelDecibels (out, settled, 12000) - decibels (0.5f / std::sqrt (2.0f)), -80.0);
}

TEST (PadVoiceTiming, ANoteStartsOnItsSampleAtAnyRateAndPitch)
{
    const auto click = recording (2, 4410, kitRate, [] (int i, double) { return i < 20 ? 1.0f : 0.0f; });

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto pitch : { -6, 0, 6 })
        {
            PadRig pad (rate);
            pad.pitch = pitch;
            pad.play (click, kitRate);
            const auto out = pad.render (2000, { { 300, 127 } });
            // The threshold is low because the attack climbs from zero, by only about 0.001 a
            // frame at 96 kHz; a higher one would find the onset late.
            EXPECT_NEAR (onset (out, 0, 1.0e-3f), 300, 1) << "pitch " << pitch << " at " << rate << " Hz";
        }
}

TEST (PadVoiceTiming, TenMillisecondAttackAndTenthOfASecondRelease)
{
    const double rate = 48000.0;
    PadRig pad (rate);
    // A constant 1 at the host's rate and full velocity makes the output equal to the envelope. It
    // lasts a second, so the silence at the end comes from the release and not from the recording
    // running out.
    pad.play (recording (1, (int) rate, rate, [] (int, double) { return 1.0f; }), rate);

    const auto noteOff = 9600;   // 0.2 s
    const auto out = pad.render (19200, { { 0, 127 }, { noteOff, 0 } });

    EXPECT_NEAR (out.getSample (0, 240), 0.5f, 0.01f) << "halfway up after 5 ms";
    EXPECT_NEAR (out.getSample (0, 480), 1.0f, 0.01f) << "fully up after 10 ms";
    EXPECT_NEAR (out.getSample (0, noteOff + 2400), 0.5f, 0.01f) << "halfway down 50 ms after note-off";
    // The release takes 4800 frames, and after it the output must be exactly zero: a fade that
    // only approaches zero would fail.
    EXPECT_EQ (peak (out, 0, noteOff + 4801), 0.0f) << "silent 100 ms after note-off";
}

TEST (PadVoiceTiming, TwoVoicesPerPadAndTheOldestIsStolen)
{
    // A constant recording at velocity 127 sounds at 1 per voice. Each new hit releases the
    // voice before it; the third, 20 ms after the second, takes the first voice back.
    const double rate = 48000.0;
    PadRig pad (rate);
    pad.play (recording (1, (int) rate, rate, [] (int, double) { return 1.0f; }), rate);
    const auto out = pad.render (4800, { { 0, 127 }, { 960, 127 }, { 1920, 127 } });

    // 10 ms after the third hit: the second voice 10 ms into its release (0.9), the third fully
    // up (1.0); the first, stolen, adds nothing (it would still add about 0.7 if it sounded).
    EXPECT_NEAR (out.getSample (0, 2400), 1.9f, 0.02f);
    EXPECT_LT (peak (out, 0), 2.0f);
}

TEST (PadVoiceLayers, VelocityPicksTheLayerAndItsGain)
{
    const double rate = 48000.0;
    PadRig pad (rate);

    const auto layer = [rate] (float value, int low, int high, float gain)
    {
        auto l = SampleLoading::convert (recording (1, 4800, rate, [value] (int, double) { return value; }), 4800, rate, rate);
        l.lowestVelocity = low;
        l.highestVelocity = high;
        l.gain = gain;
        return l;
    };

    std::vector<PadLayer> layers;
    layers.push_back (layer (0.25f, 1, 63, 1.0f));
    layers.push_back (layer (0.5f, 64, 127, 0.5f));
    pad.play (std::move (layers));

    // The expected level is the recording's value times the layer's gain times velocity / 127: for
    // velocity 64, 0.5 * 0.5 * 64 / 127 = 0.126.
    const struct { int velocity; float level; } cases[] {
        { 127, 0.5f * 0.5f },
        { 64, 0.5f * 0.5f * 64.0f / 127.0f },
        { 63, 0.25f * 63.0f / 127.0f },
        { 1, 0.25f / 127.0f },
    };

    for (const auto& c : cases)
    {
        const auto out = pad.render (2400, { { 0, c.velocity } });
        EXPECT_NEAR (out.getSample (0, 1000), c.level, 1.0e-4f) << "velocity " << c.velocity;
        // The rig is shared by all cases, so the voice must be over before the next hit, or its
        // tail would add to the next level; 9600 frames are twice the release.
        pad.render (9600, { { 0, 0 } });   // let it end
    }
}

TEST (PadVoiceLayers, RecordingsOfEveryShapePlaySensibly)
{
    const struct
    {
        const char* name;
        int channels, bits;
        double rate;
        int frames;
        bool floatingPoint;
    } cases[] {
        { "no frames",               2, 24, 44100.0, 0, false },
        { "mono",                    1, 16, 44100.0, 4410, false },
        { "six channels",            6, 24, 48000.0, 4800, false },
        { "8-bit",                   2, 8, 44100.0, 4410, false },
        { "32-bit float",            2, 32, 44100.0, 4410, true },
        { "8 kHz",                   2, 16, 8000.0, 800, false },
        { "192 kHz",                 2, 24, 192000.0, 19200, false },
        { "longer than ten seconds", 1, 16, 8000.0, 8000 * 12, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The recording as a file in memory: a 1 kHz tone at half scale.
        juce::MemoryBlock file;
        {
            // The writer owns the stream and completes the file when it is destroyed, so this
            // block has to close before the bytes in file are read.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                new juce::MemoryOutputStream (file, false), c.rate, (unsigned int) c.channels, c.bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            const auto audio = recording (c.channels, c.frames, c.rate, sine (1000.0));
            writer->writeFromAudioSampleBuffer (audio, 0, c.frames);
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const double hostRate = 48000.0;
        const auto layer = SampleLoading::decode (formats, file.getData(), file.getSize(), hostRate);

        // The recording is cut at ten seconds and then counted at the host's rate: 12 s at 8 kHz
        // is 96000 frames, cut to 80000, which become 480000 at 48 kHz.
        const auto playedFrames = std::min ((double) c.frames, 10.0 * c.rate) * hostRate / c.rate;
        EXPECT_NEAR (layer.numFrames, playedFrames, 1.0);
        EXPECT_LE (layer.audio.getNumChannels(), 2);

        std::vector<PadLayer> layers;
        layers.push_back (layer);
        PadRig pad (hostRate);
        pad.play (std::move (layers));
        const auto out = pad.render ((int) playedFrames + 4800, { { 0, 127 } });

        if (c.frames == 0)
        {
            EXPECT_EQ (peak (out, 0), 0.0f);
            continue;
        }

        EXPECT_NEAR (peak (out, 0, 0, (int) playedFrames), 0.5f, 0.03f);
        EXPECT_NEAR (peak (out, 1, 0, (int) playedFrames), 0.5f, 0.03f) << "both channels sound";
        EXPECT_LT (peak (out, 0, (int) playedFrames + 64), 1.0e-3f) << "silent once the recording has ended";
    }
}

TEST (PadVoiceTiming, TheEnvelopeStepsExactlyAsJuceADSRWithoutDecay)
{
    // Attacks, holds, releases and chokes in a random order, some interrupting others, each
    // frame taken one at a time or in runs: every level is juce::ADSR's, bit for bit.
    for (const auto rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // A fixed seed per rate repeats the same actions on every run, so a failure can be
        // reproduced from the rate and action number in its message.
        juce::Random random (juce::roundToInt (rate));
        juce::ADSR reference;
        VoiceEnvelope envelope;
        reference.setSampleRate (rate);
        std::array<float, 97> levels;
        constexpr float gain = 0.73f;

        for (int action = 0; action < 400; ++action)
        {
            switch (random.nextInt (5))
            {
                // Falls through so that a start after a reset climbs from zero, while case 1 alone
                // starts from whatever level the envelope is at.
                case 0:
                    reference.reset();
                    envelope.reset();
                    [[fallthrough]];

                case 1:
                    reference.setParameters ({ 0.01f, 0.0f, 1.0f, 0.1f });
                    reference.noteOn();
                    envelope.start (rate, 0.01f, 0.1f);
                    break;

                case 2:
                    reference.noteOff();
                    envelope.release();
                    break;

                // The reference keeps the 4 ms release until the next start, so a plain release
                // drawn after a choke is compared against 4 ms as well.
                case 3:
                    reference.setParameters ({ 0.01f, 0.0f, 1.0f, 0.004f });
                    reference.noteOff();
                    envelope.release (0.004f);
                    break;

                default:
                    break;
            }

            // Up to 2999 frames pass between actions. At 192 kHz the attack takes 1920 frames and
            // the release 19200, so stages get cut short; at 8 kHz, with 80 and 800, they often
            // run to their end.
            for (int frames = random.nextInt (3000); frames > 0;)
            {
                // The range excludes its upper end, so a run asks for 1 to 97 levels, as many as
                // the array holds. While holding, or when no levels are returned, the single-frame
                // path below takes over.
                const auto run = envelope.isHolding() ? 0 : envelope.takeLevels (gain, levels.data(), std::min (frames, random.nextInt ({ 1, 98 })));

                for (int i = 0; i < run; ++i)
                    ASSERT_EQ (levels[(size_t) i], gain * reference.getNextSample()) << rate << " Hz, action " << action;

                if (run == 0)
                {
                    ASSERT_EQ (envelope.next(), reference.getNextSample()) << rate << " Hz, action " << action;
                }

                // A run of 0 still used one frame through next(), so at least 1 is taken off,
                // which also keeps the loop moving.
                frames -= std::max (1, run);
                ASSERT_EQ (envelope.isActive(), reference.isActive());
            }
        }
    }
}
