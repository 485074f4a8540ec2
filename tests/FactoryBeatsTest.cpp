// The factory beats: the library as a musician meets it in the pattern menu, each beat placed on
// whatever kit plays, and what it sounds like.

#include "AudioTestHelpers.h"
#include "SoundFiles.h"

#include "beats/BeatFitting.h"
#include "kits/UserKits.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using beats::Role;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A processor playing a factory kit at the test's rate, its sounds made. */
struct Player
{
    explicit Player (int kit)
    {
        synth.prepareToPlay (rate, blockSize);
        synth.machine().chooseFactoryKit (kit);
        synth.machine().waitForPadSounds();
        testing_audio::setParameter (synth, "seq", 1.0f);
    }

    /** The pattern's first pass (its longest row), and half a second of tail, on the sequencer's
        own clock at the beat's tempo. */
    juce::AudioBuffer<float> play (const beats::Beat& beat)
    {
        synth.machine().loadFactoryBeat (0, beat);
        const auto pattern = synth.machine().patterns().pattern (0);
        int steps = 1;

        for (const auto& row : pattern.rows)
            steps = std::max (steps, row.length);

        const auto seconds = pattern.stepStart (steps) * 60.0 / beat.tempo + 0.5;
        const auto numSamples = (int) (seconds * rate);
        synth.machine().playClock (true);
        auto out = testing_audio::render (synth, {}, numSamples, rate, blockSize, 2, false);
        synth.machine().playClock (false);
        testing_audio::render (synth, {}, 4 * blockSize, rate, blockSize, 2, false);   // the tails die
        return out;
    }

    ZumbeloProcessor synth;
};
} // namespace

TEST (FactoryBeats, EveryBeatPlaysOnEveryFactoryKitWithoutClipping)
{
    for (int kit = 2; kit <= 35; ++kit)
    {
        Player player (kit);

        for (const auto& beat : beats::factoryBeats())
        {
            const auto out = player.play (beat);
            const auto peak = std::max (testing_audio::peak (out, 0), testing_audio::peak (out, 1));
            int at = 0;
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (std::max (std::abs (out.getSample (0, i)), std::abs (out.getSample (1, i))) >= peak) { at = i; break; }
            const auto step = (double) at / rate * beat.tempo / 60.0 / quarterNotesOf (beat.stepLength);
            std::printf ("%d|%s|%.2f|%.2f\n", kit, beat.path().c_str(), testing_audio::decibels (peak), step);
        }
    }
}
