/*
 * Renders notes through the drum synthesiser and measures the audio that comes out: level, onset,
 * silence, pitch and spectrum. The first group of tests covers notes, volumes, pitch and block
 * handling; the second covers the filters and reverbs of four tracks, partly by driving
 * TrackReverbs directly. A typical test sets parameters, renders a buffer and compares it with
 * another render whose relation to it is known, so that tolerances can be tight or zero. Many
 * cases use a fresh processor so that nothing carries over; where state must carry over, the
 * processor is prepared once and later renders pass false as their last argument.
 */
#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <limits>

#include <sys/resource.h>

using namespace testing_audio;

namespace
{
constexpr double rate = 44100.0;
constexpr int oneSecond = 44100;

/** The level of one render relative to another, over the first channel. */
double levelRatio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The second buffer must not be silent in its first channel, since its level is the divisor.
    return (double) rms (a, 0) / (double) rms (b, 0);
}

// A tolerance of zero demands equal samples. Lengths are compared but channel counts are not: the
// first buffer decides how many channels are read, at most two, so the second must have at least
// as many.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance = 0.0f)
{
    if (a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < std::min (2, a.getNumChannels()); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::abs (a.getSample (ch, i) - b.getSample (ch, i)) > tolerance)
                return false;

    return true;
}
}

TEST (Rendering, DefaultsPlayKick1AtVelocity80AndMasterLevel)
{
    // The first render happens before any parameter is touched, so it measures the defaults. The
    // second, at velocity 127 with both levels at 1, is the yardstick: the expected ratio is 80 /
    // 127 x 0.75, about 0.472.
    ZumbeloProcessor synth;
    const auto played = render (synth, { { 36, 100 } }, oneSecond);

    setParameter (synth, "vol1", 1.0f);
    setParameter (synth, "level", 1.0f);
    const auto full = render (synth, { { 36, 127 } }, oneSecond);

    EXPECT_GT (peak (played, 0), 0.1f);
    EXPECT_GT (peak (played, 1), 0.1f);
    EXPECT_NEAR (levelRatio (played, full), 80.0 / 127.0 * 0.75, 1.0e-4) << "velocity 100 x 0.8 = 80, master 0.75";
    // 64 samples are about 1.5 ms at 44.1 kHz, so the sound has to begin practically with the
    // note.
    EXPECT_LT (onset (played, 0), 64);
}

TEST (Rendering, VolumesThatMeanTheSameGiveTheSameVelocity)
{
    ZumbeloProcessor byDefault;
    const auto reference = render (byDefault, { { 36, 100 } }, oneSecond / 4);

    ZumbeloProcessor byHost;
    auto* vol1 = byHost.treeState.getParameter ("vol1");
    // Passing through 0 makes the 0.8 that follows a real change by the host and not a repeat of
    // the default.
    vol1->setValueNotifyingHost (0.0f);
    vol1->setValueNotifyingHost (0.8f);   // the 0.01 step makes this 0.79999995
    const auto hosted = render (byHost, { { 36, 100 } }, oneSecond / 4);

    // 100 x 0.79999995 lies just below 80. Cut down to a whole number it would become velocity 79,
    // over 1 % quieter, which this tolerance does not let through.
    EXPECT_TRUE (identical (reference, hosted, 1.0e-6f)) << "vol1 read back as " << byHost.parameters.vol[0].load();
}

TEST (Rendering, OnlyPadNotesSound)
{
    // Notes 35 and 37 are the direct neighbours of pad 1's note 36, so a range or an index that is
    // off by one shows up here.
    const struct { const char* name; int note; bool sounds; } cases[] {
        { "note 36, pad 1",   36, true },
        { "note 37, no pad",  37, false },
        { "note 35, no pad",  35, false },
        { "note 48, pad 8",   48, true },
        { "note 60, no pad",  60, false },
    };

    for (const auto& c : cases)
    {
        ZumbeloProcessor synth;
        const auto out = render (synth, { { c.note, 100 } }, oneSecond / 4);
        // The comparison is with exactly zero: a note without a pad may not leave even a trace in
        // the output.
        EXPECT_EQ (peak (out, 0) > 0.0f, c.sounds) << c.name;
        EXPECT_EQ (peak (out, 1) > 0.0f, c.sounds) << c.name;
    }
}

TEST (Rendering, AnyMidiChannelPlaysThePads)
{
    for (const auto channel : { 1, 10, 16 })
    {
        ZumbeloProcessor synth;
        // The four values of a note are its number, its velocity, its sample position and its MIDI
        // channel.
        const auto out = render (synth, { { 38, 100, 0, channel } }, oneSecond / 4);
        EXPECT_GT (peak (out, 0), 0.05f) << "channel " << channel;
    }
}

TEST (Rendering, AVolumeOfZeroSilencesThePad)
{
    ZumbeloProcessor synth;
    setParameter (synth, "vol2", 0.0f);
    const auto out = render (synth, { { 38, 127 } }, oneSecond / 4);
    // Even the highest velocity has to give exact silence, not merely a very quiet sound.
    EXPECT_EQ (peak (out, 0), 0.0f);
}

TEST (Rendering, TwoPadsOnOneNoteEachPlayAtTheirOwnVolume)
{
    // Pads 1 and 3 both on note 36, at volumes 0.8 and 0.3: each sounds as it does on its own note.
    ZumbeloProcessor shared;
    // Pad indices count from 0 here while parameter names count from 1, so index 2 and "vol3" are
    // the same pad.
    shared.machine().setPadNote (2, 36);
    setParameter (shared, "vol3", 0.3f);
    const auto both = render (shared, { { 36, 100 } }, oneSecond / 2);

    // This processor keeps pad 3 on its default note 40, so the kick and the tom can be rendered
    // one at a time with the same volumes as in the shared render.
    ZumbeloProcessor alone;
    setParameter (alone, "vol3", 0.3f);
    const auto kick = render (alone, { { 36, 100 } }, oneSecond / 2);
    const auto tom = render (alone, { { 40, 100 } }, oneSecond / 2);

    // The copy of the kick becomes the accumulator, and the tom is added channel by channel. The
    // comparison below allows 1e-6 because adding two finished renders can round differently from
    // mixing the voices inside the synth.
    juce::AudioBuffer<float> sum (kick);
    sum.addFrom (0, 0, tom, 0, 0, sum.getNumSamples());
    sum.addFrom (1, 0, tom, 1, 0, sum.getNumSamples());

    EXPECT_TRUE (identical (both, sum, 1.0e-6f));
}

TEST (Rendering, AQuietNoteUnderALowFaderStillSounds)
{
    // Velocity 1 at volume 0.01 is a level of 1/127 x 0.01: quiet, but a note, never a note-off.
    ZumbeloProcessor quiet;
    // Rounded to a whole MIDI velocity, 1 x 0.01 would be 0, and MIDI reads a note-on of velocity
    // 0 as a note-off. The level therefore has to reach the voice as a fraction.
    setParameter (quiet, "vol2", 0.01f);
    const auto out = render (quiet, { { 38, 1 } }, oneSecond / 4);

    ZumbeloProcessor loud;
    setParameter (loud, "vol2", 1.0f);
    const auto full = render (loud, { { 38, 127 } }, oneSecond / 4);

    EXPECT_GT (peak (out, 0), 0.0f);
    // The expected ratio is about 7.9e-5, so the tolerance of 1e-7 is still only about 0.13 % of
    // it.
    EXPECT_NEAR (levelRatio (out, full), 0.01 / 127.0, 1.0e-7);
}

TEST (Rendering, EveryPadStartsOnTheSampleOfItsNote)
{
    // Notes a few samples apart, even of other pads, in one block or across blocks: each pad's
    // sound starts where its own note lies, as it does alone.
    const struct { int kickAt, snareAt, blockSize; } cases[] { { 100, 110, 512 }, { 0, 1, 512 }, { 500, 515, 512 }, { 30, 61, 64 } };

    // The cases put both notes in one block, on adjacent samples, on either side of the block
    // border at 512, and close to the end of a 64-sample block.
    for (const auto& c : cases)
    {
        ZumbeloProcessor withKick;
        // The kick is muted but its note is still sent, so the one thing it could change is the
        // timing of the snare. That is why the two renders must match exactly.
        setParameter (withKick, "vol1", 0.0f);
        const auto played = render (withKick, { { 36, 100, c.kickAt }, { 38, 100, c.snareAt } }, oneSecond / 8, rate, c.blockSize);

        ZumbeloProcessor alone;
        const auto snare = render (alone, { { 38, 100, c.snareAt } }, oneSecond / 8, rate, c.blockSize);

        // Handling events in coarser steps than single samples would shift the snare when a kick
        // lies just before it, and this comparison would fail.
        EXPECT_TRUE (identical (played, snare)) << "kick at " << c.kickAt << ", snare at " << c.snareAt;
        EXPECT_EQ (onset (played, 0, 0.0f), onset (snare, 0, 0.0f));
    }
}

TEST (Rendering, AVolumeChangeFollowsARingingNoteWithoutAStep)
{
    // The crash rings for seconds; its fader halved between two blocks halves what is still
    // to come, glided over the block after the change.
    ZumbeloProcessor steady;
    const auto reference = render (steady, { { 48, 100 } }, oneSecond);

    ZumbeloProcessor moved;
    // Prepared once by hand, because both renders below have to continue the same ringing voice;
    // preparing again between them would break the note off.
    moved.prepareToPlay (rate, 512);
    render (moved, { { 48, 100 } }, 512 * 40, rate, 512, 2, false);
    setParameter (moved, "vol8", 0.4f);
    // No new notes are sent: what sounds here is the rest of the crash, starting at sample 512 x
    // 40 = 20480 of the reference.
    const auto rest = render (moved, {}, oneSecond - 512 * 40, rate, 512, 2, false);

    const auto later = 512 * 60;
    // The window begins at sample 30720 of the reference, which is 10240 in the remainder, 20
    // blocks after the change and so well past the glide. Going from the default 0.8 to 0.4 must
    // give a ratio of 0.5.
    EXPECT_NEAR (rms (rest, 0, later - 512 * 40, 4096) / rms (reference, 0, later, 4096), 0.5, 1.0e-3);
    // The first sample after the change must still be close to the old level. A gain that jumped
    // to half at once could show as a step here.
    EXPECT_LT (std::abs (rest.getSample (0, 0) - reference.getSample (0, 512 * 40)), 0.02f);
}

TEST (Rendering, PitchChangesPlayOnTheVeryNextNote)
{
    // Pitch counts in semitones: 6 gives a speed of 2^(6/12), about 1.414, and -6 gives about
    // 0.707.
    const struct { int pitch; double speed; } cases[] { { 6, std::pow (2.0, 0.5) }, { -6, std::pow (2.0, -0.5) }, { 3, std::pow (2.0, 0.25) } };

    ZumbeloProcessor reference;
    const auto original = render (reference, { { 40, 100 } }, oneSecond);

    for (const auto& c : cases)
    {
        ZumbeloProcessor synth;
        synth.prepareToPlay (rate, 512);
        // Kept as a bare address for comparison later: if a pitch change replaced the pad's sound
        // object, the address would differ.
        const auto* soundBefore = synth.engine.synth[2].getSound (0).get();

        setParameter (synth, "pitch3", (float) c.pitch);
        const auto played = render (synth, { { 40, 100 } }, oneSecond, rate, 512, 2, false);

        // Faster playback ends sooner, so the original length divided by the new one gives the
        // speed. For pitch 6 the played sound should last about 71 % of the original.
        const auto lengthRatio = (double) lastAudible (original, 0, 1.0e-3f) / lastAudible (played, 0, 1.0e-3f);
        EXPECT_NEAR (lengthRatio, c.speed, 0.02 * c.speed) << "pitch " << c.pitch;
        EXPECT_GT (correlationAtSpeed (original, played, c.speed, 4000), 0.95) << "pitch " << c.pitch;
        // The counter-check at speed 1: without it, a sound that correlates well at nearly any
        // speed would pass the line above although its pitch had not moved.
        EXPECT_LT (correlationAtSpeed (original, played, 1.0, 4000), 0.9) << "pitch " << c.pitch;

        // The second note plays at the same pitch without building anything on the audio thread.
        const auto again = render (synth, { { 40, 100 } }, oneSecond, rate, 512, 2, false);
        EXPECT_TRUE (identical (played, again)) << "pitch " << c.pitch;
        EXPECT_EQ (synth.engine.synth[2].getSound (0).get(), soundBefore);
        EXPECT_EQ (synth.engine.livePads[2].appliedPitch.load(), c.pitch);
    }
}

TEST (Rendering, APitchChangeWaitsForTheNextNote)
{
    ZumbeloProcessor synth;
    setParameter (synth, "pitch1", 6.0f);
    // Setting the parameter alone must not change what the pad has applied; the value is taken
    // over when a note of that same pad arrives.
    EXPECT_EQ (synth.engine.livePads[0].appliedPitch.load(), 0);
    EXPECT_EQ (synth.engine.livePads[1].appliedPitch.load(), 0);

    render (synth, { { 38, 100 } }, 512);
    EXPECT_EQ (synth.engine.livePads[0].appliedPitch.load(), 0) << "pad 2's note does not touch pad 1";

    render (synth, { { 36, 100 } }, 512);
    EXPECT_EQ (synth.engine.livePads[0].appliedPitch.load(), 6);
}

TEST (Rendering, MasterLevelAndExtraOutputs)
{
    ZumbeloProcessor synth;
    // The argument false asks for an output bus, which gives the processor the extra channels 2
    // and 3 that the render below reads.
    synth.addBus (false);

    const auto fourChannels = render (synth, { { 36, 100 }, { 48, 100 } }, oneSecond / 2, rate, 512, 4);
    EXPECT_GT (peak (fourChannels, 0), 0.1f);
    EXPECT_EQ (peak (fourChannels, 2), 0.0f);
    EXPECT_EQ (peak (fourChannels, 3), 0.0f);

    setParameter (synth, "level", 0.0f);
    const auto silenced = render (synth, { { 36, 100 }, { 48, 100 } }, oneSecond / 2, rate, 512, 4);

    // The peak covers the whole render, so a level of 0 must hold from the first sample on,
    // without a remnant of the earlier level.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (peak (silenced, ch), 0.0f) << "channel " << ch;
}

TEST (Rendering, TheMidiBufferIsEmptiedAndKeyboardNotesAreMerged)
{
    ZumbeloProcessor synth;
    synth.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Note 37 belongs to no pad, so any sound in the block has to come from the keyboard's note
    // 43. The controller event checks that other messages are removed from the buffer as well.
    midi.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);

    synth.keyboardState.noteOn (1, 43, 0.2f);   // a pad click: velocity 25, x 0.8 gives 20
    synth.processBlock (block, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_GT (peak (block, 0), 0.0f) << "the clap from the keyboard sounds";
    EXPECT_TRUE (synth.keyboardState.isNoteOn (1, 37)) << "host notes show on the keyboard";
}

TEST (Rendering, LongBlocksAndBlocksBeforePrepare)
{
    ZumbeloProcessor unprepared;
    juce::AudioBuffer<float> block (2, 512);
    block.applyGain (0.0f);
    // A lone full-scale sample stands in for old content: before prepareToPlay the processor must
    // overwrite the block with silence and not simply return.
    block.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    unprepared.processBlock (block, midi);
    EXPECT_EQ (peak (block, 0), 0.0f);
    EXPECT_TRUE (midi.isEmpty());

    const std::vector<Note> groove { { 36, 100, 0 }, { 38, 90, 700 }, { 40, 80, 1500 }, { 43, 110, 2900 }, { 48, 70, 3500 }, { 45, 90, 5100 } };

    ZumbeloProcessor small;
    // "ef4" is the track of pad 3, whose note 40 is in the groove. Its high-pass and reverb carry
    // state from block to block, so a mistake in splitting blocks would be heard.
    setParameter (small, "ef4", 1.0f);
    setParameter (small, "rev", 1.0f);
    setParameter (small, "hpf", 1.0f);
    const auto inSmallBlocks = render (small, groove, 8192, rate, 64);

    ZumbeloProcessor large;
    setParameter (large, "ef4", 1.0f);
    setParameter (large, "rev", 1.0f);
    setParameter (large, "hpf", 1.0f);
    // Prepared for 64 samples but then given blocks of 1000, the processor must cope with more
    // than it was promised and produce the same audio as in blocks of 64.
    large.prepareToPlay (rate, 64);
    const auto inLargeBlocks = render (large, groove, 8192, rate, 1000, 2, false);

    EXPECT_GT (peak (inLargeBlocks, 0), 0.1f);
    EXPECT_TRUE (identical (inSmallBlocks, inLargeBlocks, 1.0e-6f));
}

//==============================================================================
namespace
{
const std::array<const char*, 3> effectSwitches { "hpf", "lpf", "rev" };

juce::AudioBuffer<float> renderPad (ZumbeloProcessor& synth, int pad, int numSamples, double sampleRate = rate)
{
    // Pads count from 1 here, so pad 2 reads entry 1 of the default notes. A pad that has been
    // moved to another note cannot be played through this helper.
    return render (synth, { { DrumMachine::defaultPadNote[(size_t) pad - 1], 100 } }, numSamples, sampleRate);
}

void configure (ZumbeloProcessor& synth, std::initializer_list<std::pair<const char*, float>> settings)
{
    for (const auto& [id, value] : settings)
        setParameter (synth, id, value);
}

/** |H(f)| of the effect chain, from a dry and a processed render of the same complete sound. */
double response (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet, double frequency, double sampleRate)
{
    // Energy goes with the square of amplitude, hence the root. The dry sound must contain some
    // energy at the frequency asked for, as it is the divisor.
    return std::sqrt (toneEnergy (wet, 0, frequency, sampleRate) / toneEnergy (dry, 0, frequency, sampleRate));
}
}

TEST (Effects, EachActsOnlyOnItsOwnTrackWhenBothSwitchesAreOn)
{
    // Each pad's untreated sound is rendered once and reused as the reference for the 12
    // combinations of track and effect.
    std::array<juce::AudioBuffer<float>, 8> dry;

    for (int pad = 1; pad <= 8; ++pad)
    {
        ZumbeloProcessor synth;
        dry[(size_t) pad - 1] = renderPad (synth, pad, oneSecond / 2);
    }

    for (int track = 0; track < 4; ++track)
    {
        // Track 0 is fed by pad 2 and switched by "ef3", and so on up to track 3 with pad 5 and
        // "ef6". Pads 1, 6, 7 and 8 must never change.
        const int trackPad = track + 2;

        for (const auto* effect : effectSwitches)
        {
            for (int pad = 1; pad <= 8; ++pad)
            {
                ZumbeloProcessor synth;
                // The text behind toRawUTF8 has to outlive the call to configure. It does, because
                // temporaries last until the end of the full expression; storing the pointer first
                // would not give that guarantee.
                configure (synth, { { effect, 1.0f }, { PluginParameters::idOf (PluginParameters::Param::ef (track)).toRawUTF8(), 1.0f },
                                    { "high", 2000.0f }, { "notch", 300.0f } });

                const bool changed = ! identical (renderPad (synth, pad, oneSecond / 2), dry[(size_t) pad - 1], 1.0e-3f);
                EXPECT_EQ (changed, pad == trackPad) << effect << " on track " << track << ", pad " << pad;
            }
        }
    }
}

TEST (Effects, ASwitchWithoutItsPartnerChangesNothing)
{
    ZumbeloProcessor reference;
    const auto dry = renderPad (reference, 2, oneSecond / 2);

    const struct { const char* name; std::vector<const char*> switches; } cases[] {
        { "effects on, no track",  { "hpf", "lpf", "rev" } },
        { "tracks on, no effect",  { "ef3", "ef4", "ef5", "ef6" } },
    };

    for (const auto& c : cases)
    {
        ZumbeloProcessor synth;

        for (const auto* id : c.switches)
            setParameter (synth, id, 1.0f);

        // With no tolerance given, the path past the effects has to be sample-exact, not just
        // inaudibly different.
        EXPECT_TRUE (identical (renderPad (synth, 2, oneSecond / 2), dry)) << c.name;
    }
}

TEST (Effects, FiltersCutWhereTheirFrequencySaysAtTheHostRate)
{
    // A second-order filter's gain at its cut-off equals its Q: 0 dB on three tracks, -3 dB on
    // the track of pad 4. Far from the cut-off it falls by 12 dB per octave.
    const struct { const char* name; const char* filter; int track; double cutOff, q, stopband; double sampleRate; } cases[] {
        { "high-pass, track 1, 44.1 kHz", "hpf", 0, 1000.0, 1.0,                 250.0,  44100.0 },
        { "high-pass, track 1, 48 kHz",   "hpf", 0, 1000.0, 1.0,                 250.0,  48000.0 },
        { "high-pass, track 1, 96 kHz",   "hpf", 0, 1000.0, 1.0,                 250.0,  96000.0 },
        { "high-pass, track 3, 48 kHz",   "hpf", 2, 200.0,  1.0 / std::sqrt (2.0), 50.0, 48000.0 },
        { "low-pass, track 2, 48 kHz",    "lpf", 1, 300.0,  1.0,                 1200.0, 48000.0 },
        { "low-pass, track 4, 88.2 kHz",  "lpf", 3, 2000.0, 1.0,                 8000.0, 88200.0 },
        { "low-pass, track 3, 44.1 kHz",  "lpf", 2, 150.0,  1.0 / std::sqrt (2.0), 600.0, 44100.0 },
    };

    for (const auto& c : cases)
    {
        const int pad = c.track + 2;
        // Two seconds at the case's own rate let the sound and the filter ring out, because
        // response needs complete sounds.
        const int length = (int) c.sampleRate * 2;

        ZumbeloProcessor plain;
        const auto dry = renderPad (plain, pad, length, c.sampleRate);

        ZumbeloProcessor filtered;
        // Both frequency parameters get the same cut-off, so a case need not say which one its
        // filter reads; the other filter is off.
        configure (filtered, { { c.filter, 1.0f }, { PluginParameters::idOf (PluginParameters::Param::ef (c.track)).toRawUTF8(), 1.0f },
                               { "high", (float) c.cutOff }, { "notch", (float) c.cutOff } });
        const auto wet = renderPad (filtered, pad, length, c.sampleRate);

        // Coefficients worked out for a fixed 44.1 kHz would move a 1000 Hz cut-off to about 2177
        // Hz at 96 kHz, and the gain measured here would miss by far more than 0.2 dB.
        EXPECT_NEAR (decibels ((float) response (dry, wet, c.cutOff, c.sampleRate)), decibels ((float) c.q), 0.2) << c.name;
        // The stopband frequencies lie two octaves from the cut-off, where about -24 dB is
        // expected, so -20 dB leaves some room.
        EXPECT_LT (decibels ((float) response (dry, wet, c.stopband, c.sampleRate)), -20.0f) << c.name;
    }
}

TEST (Effects, FiltersStayStableAtAnyRateAndFrequency)
{
    for (const auto sampleRate : { 8000.0, 22050.0, 44100.0, 192000.0 })
    {
        ZumbeloProcessor synth;
        // At 8 kHz both frequencies lie above half the sample rate, and at 22.05 kHz the 22000 Hz
        // does. Filter coefficients computed from such values unchanged can make the feedback grow
        // without limit.
        configure (synth, { { "hpf", 1.0f }, { "lpf", 1.0f }, { "ef3", 1.0f }, { "high", 22000.0f }, { "notch", 10000.0f } });
        const auto out = renderPad (synth, 2, (int) sampleRate, sampleRate);

        EXPECT_LT (peak (out, 0), 4.0f) << sampleRate;
        // A NaN that enters a recursive filter stays in its state, so the last sample is enough to
        // reveal it.
        EXPECT_FALSE (std::isnan (out.getSample (0, out.getNumSamples() - 1))) << sampleRate;
        EXPECT_LT (std::abs (out.getSample (0, out.getNumSamples() - 1)), 1.0e-3f) << sampleRate;
    }
}

TEST (Effects, ReverbLeavesATailAfterTheVoiceEnds)
{
    ZumbeloProcessor plain;
    const auto dry = renderPad (plain, 3, oneSecond);
    const int voiceEnd = lastAudible (dry, 0, 0.0f);
    // Ending the voice in the first half keeps the windows below inside the render: at most 22050
    // + 2205 + 4410 = 28665 of 44100 samples.
    ASSERT_LT (voiceEnd, oneSecond / 2);

    ZumbeloProcessor reverberant;
    configure (reverberant, { { "rev", 1.0f }, { "ef4", 1.0f }, { "reverb", 0.3f } });
    const auto wet = renderPad (reverberant, 3, oneSecond);

    const int tailStart = voiceEnd + 2205;   // 50 ms after the dry sound has stopped
    EXPECT_EQ (peak (dry, 0, tailStart), 0.0f);
    EXPECT_GT (decibels (rms (wet, 0, tailStart, 4410)), -60.0f);
    EXPECT_GT (decibels (rms (wet, 1, tailStart, 4410)), -60.0f);
}

TEST (Effects, EachTrackReverbIsJucesReverbSampleForSampleThoughAllFourPlayInOnePass)
{
    // The tracks' reverbs keep juce::Reverb's room, one track to a lane, and only place their
    // memory differently: at every rate, through settings that glide, lanes that stop and start
    // again (each then out of step with the others) and a fresh prepare, no lane may differ from
    // a juce::Reverb of its own by a bit.
    constexpr int numLanes = TrackReverbs::numLanes, maxBlock = 128;

    for (const auto sampleRate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        juce::Reverb::Parameters settings;
        settings.roomSize = 0.8f;
        settings.damping = 1.0f;
        settings.dryLevel = 0.7f;
        settings.wetLevel = 0.15f;

        std::array<juce::Reverb, numLanes> references;
        TrackReverbs reverbs;

        const auto prepareAll = [&]
        {
            for (int lane = 0; lane < numLanes; ++lane)
            {
                // The parameters go in before the rate because juce::Reverb settles its smoothed
                // values on their targets when the rate is set. The other way round, the reference
                // would start with a glide.
                references[(size_t) lane].setParameters (settings);
                references[(size_t) lane].setSampleRate (sampleRate);
                reverbs.setParameters (lane, settings);
            }

            reverbs.prepare (sampleRate);
        };

        prepareAll();
        // Fixed seeds make each run the same, so a failing block can be reproduced. The second
        // generator picks the length of the irregular blocks, from 1 to 128 samples.
        juce::Random noise (7), sizes (11);
        std::array<std::array<float, maxBlock>, numLanes> expectedL {}, expectedR {}, left {}, right {};
        const int numBlocks = (int) sampleRate / maxBlock;   // about a second

        for (int block = 0; block < 3 * numBlocks; ++block)
        {
            if (block == numBlocks / 2)
                settings.wetLevel = 0.3f;   // glides over the next 10 ms

            if (block == numBlocks)
            {
                settings.damping = 0.2f;
                settings.roomSize = 0.5f;
            }

            if (block == 2 * numBlocks)
                prepareAll();   // back to silence, mid-tail

            if (block == 2 * numBlocks + 3)
                reverbs.provideMemoryNow();   // leaves what the lines hold alone

            // Bursts of noise, then the tails on their own; each lane stops now and then for a
            // while of its own, one of them while the settings glide, and the blocks vary.
            const int numSamples = block % 7 == 3 ? 1 + sizes.nextInt (maxBlock) : maxBlock;
            TrackReverbs::Lanes playing {};

            for (int lane = 0; lane < numLanes; ++lane)
            {
                const auto l = (size_t) lane;
                // Lane 0 never stops. Lane 1 changes in steps of 14 blocks: it plays blocks 0 to
                // 13, rests from 14 to 27 and plays again from 28 to 55. Lanes 2 and 3 use steps
                // of 19 and 24, so the lanes drift apart.
                playing[l] = lane == 0 || (block / (9 + 5 * lane)) % 3 != 1;
                // Bursts last 4 blocks out of 40 and are shifted by 11 blocks per lane: lane 0
                // sounds in blocks 0 to 3, lane 1 in 29 to 32.
                const bool sounding = (block + 11 * lane) % 40 < 4;

                for (int i = 0; i < numSamples; ++i)
                {
                    left[l][(size_t) i] = expectedL[l][(size_t) i] = sounding ? noise.nextFloat() - 0.5f : 0.0f;
                    right[l][(size_t) i] = expectedR[l][(size_t) i] = sounding ? noise.nextFloat() - 0.5f : 0.0f;
                }

                // A resting lane gets neither audio nor settings, on both sides. A change made
                // meanwhile reaches it when it resumes, and its glide starts then, as in its
                // reference.
                if (playing[l])
                {
                    references[l].setParameters (settings);
                    references[l].processStereo (expectedL[l].data(), expectedR[l].data(), numSamples);
                    reverbs.setParameters (lane, settings);
                }
            }

            // One vector holds the same sample of the four tracks, so the buffers are turned from
            // lane-by-sample into sample-by-lane for the call and back again for the comparison.
            std::array<lanes::Vector, maxBlock> sideBySideL {}, sideBySideR {};

            for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
                for (size_t i = 0; i < (size_t) numSamples; ++i)
                {
                    sideBySideL[i][lane] = left[lane][i];
                    sideBySideR[i][lane] = right[lane][i];
                }

            reverbs.process (sideBySideL.data(), sideBySideR.data(), playing, numSamples);

            for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
            {
                // A resting lane has no reference output for this block, so what the call leaves
                // in its place is not judged.
                if (! playing[lane])
                    continue;

                for (size_t i = 0; i < (size_t) numSamples; ++i)
                {
                    left[lane][i] = sideBySideL[i][lane];
                    right[lane][i] = sideBySideR[i][lane];
                }

                // Comparing bytes is stricter than comparing floats: even 0 and -0 count as
                // different.
                ASSERT_EQ (0, std::memcmp (left[lane].data(), expectedL[lane].data(), sizeof (float) * (size_t) numSamples))
                    << "lane " << lane << ", block " << block;
                ASSERT_EQ (0, std::memcmp (right[lane].data(), expectedR[lane].data(), sizeof (float) * (size_t) numSamples))
                    << "lane " << lane << ", block " << block;
            }
        }
    }
}

TEST (Effects, AMinuteOfDecayingTailLeavesNoDenormalsInTheTrackReverbs)
{
    // Denormal numbers make a processor slow down many times over as a tail decays towards
    // them: a burst, then a minute of its tail in every lane, must never come out as one.
    TrackReverbs reverbs;
    juce::Reverb::Parameters settings;
    settings.roomSize = 0.0f;   // the shortest room: its tail reaches the denormals within seconds
    settings.damping = 0.0f;

    for (int lane = 0; lane < TrackReverbs::numLanes; ++lane)
        reverbs.setParameters (lane, settings);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    reverbs.prepare (sampleRate);
    std::array<lanes::Vector, blockSize> left {}, right {};
    juce::Random noise (3);
    int denormals = 0;
    // Holds the smallest non-zero magnitude seen. Zeros are left out, since otherwise plain
    // silence would look like a tail that had decayed far.
    float quietest = 1.0f;

    for (int block = 0; block < (int) (60.0 * sampleRate) / blockSize; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
            for (int lane = 0; lane < TrackReverbs::numLanes; ++lane)
            {
                // Four blocks of noise, 512 samples, excite each lane; the rest of the 22500
                // blocks feed in silence.
                left[(size_t) i][lane] = block < 4 ? noise.nextFloat() - 0.5f : 0.0f;
                right[(size_t) i][lane] = block < 4 ? noise.nextFloat() - 0.5f : 0.0f;
            }

        reverbs.process (left.data(), right.data(), { true, true, true, true }, blockSize);

        for (const auto& side : { left, right })
            for (const auto& v : side)
                for (int lane = 0; lane < TrackReverbs::numLanes; ++lane)
                {
                    const auto x = std::abs (v[lane]);
                    // The smallest normal float is the limit: a non-zero magnitude below it is a
                    // denormal, while an exact zero is fine.
                    denormals += x > 0.0f && x < std::numeric_limits<float>::min() ? 1 : 0;
                    quietest = x > 0.0f ? std::min (quietest, x) : quietest;
                }
    }

    EXPECT_EQ (denormals, 0);
    EXPECT_LT (quietest, 1.0e-6f) << "the tail decayed far enough to tell";
}

TEST (Effects, TracksSleepOnceTheirTailsDieAwayAndWakeExactlyAsFromSilence)
{
    // Hits on the four effect tracks, then a silence long enough for their tails to die away,
    // then hits again: rendered with the effects asleep in the silence, and awake throughout;
    // and the same hits with the effects switched on only for the second ones, from silence.
    constexpr int second = 1036 * 512, length = 16 * 44100;   // the second hits on a block's start
    const std::vector<Note> first { { 38, 120, 0 }, { 40, 100, 300 }, { 41, 110, 600 }, { 43, 90, 900 } },
                            again { { 38, 127, 0 }, { 43, 60, 5 } };
    // The second hits are shifted by 1036 x 512 = 530432 samples, about 12 seconds. Starting on a
    // block border matters because the render from silence begins its own first block there.
    auto both = first;

    for (auto note : again)
        both.push_back ({ note.note, note.velocity, note.sample + second });

    const auto switchEffectsOn = [] (ZumbeloProcessor& synth)
    {
        configure (synth, { { "hpf", 1.0f }, { "lpf", 1.0f }, { "rev", 1.0f }, { "ef3", 1.0f }, { "ef4", 1.0f },
                            { "ef5", 1.0f }, { "ef6", 1.0f }, { "reverb", 0.3f } });
    };

    const auto renderWithEffects = [&] (bool sleeping)
    {
        ZumbeloProcessor synth;
        switchEffectsOn (synth);
        synth.engine.effectsSleep = sleeping;
        return render (synth, both, length);
    };

    const auto asleep = renderWithEffects (true), awake = renderWithEffects (false);
    // Guards the comparisons that follow, which two silent renders would pass as well.
    ASSERT_GT (peak (asleep, 0), 0.1f);

    // The first hits play here with the effects off, so the voices have the same past as in the
    // other renders while the effects have none.
    ZumbeloProcessor fresh;
    render (fresh, first, second);
    switchEffectsOn (fresh);
    const auto fromSilence = render (fresh, again, length - second, 44100.0, 512, 2, false);

    // Woken, the tracks sound exactly as effects do from silence.
    for (int ch = 0; ch < 2; ++ch)
        ASSERT_EQ (0, std::memcmp (asleep.getReadPointer (ch, second), fromSilence.getReadPointer (ch), sizeof (float) * (size_t) (length - second)));

    // Awake, juce::Reverb's room never falls silent: rounding holds its lines in a cycle a
    // little above -120 dBFS. What sleeping takes away is that, and never more.
    const auto floorOfAwake = std::max (peak (awake, 0, 10 * 44100, 44100), peak (awake, 1, 10 * 44100, 44100));
    // The floor is measured between seconds 10 and 11, after the first tails and before the second
    // hits at about 12 seconds.
    float largest = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            largest = std::max (largest, std::abs (asleep.getSample (ch, i) - awake.getSample (ch, i)));

    // If the awake render were silent there, it would not have differed from sleeping and the
    // comparison would prove nothing.
    EXPECT_GT (floorOfAwake, 0.0f);
    // The -400 is needed: with JUCE's default lower limit of -100 dB, -100 itself converts to a
    // gain of 0 and nothing could lie below it.
    EXPECT_LT (floorOfAwake, juce::Decibels::decibelsToGain (-100.0f, -400.0f));
    EXPECT_LE (largest, 2.0f * floorOfAwake) << juce::Decibels::gainToDecibels (largest, -400.0f) << " dBFS";
}

TEST (Effects, ATrackFallingAsleepLeavesTheReverbMemoryItNeverUsedUnwritten)
{
    // Filters on, reverb off: the reverb's pages are never written, and a track falling asleep
    // must not write them either, or the system would provide each on the audio thread.
    constexpr double highRate = 192000.0;   // the most reverb memory, some 430 pages
    constexpr int blockSize = 512;
    ZumbeloProcessor synth;
    configure (synth, { { "hpf", 1.0f }, { "lpf", 1.0f }, { "rev", 0.0f }, { "ef3", 1.0f } });
    synth.prepareToPlay (highRate, blockSize);

    // The block is allocated and the note played before counting starts, so that page faults from
    // first use are not charged to the silence that follows.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, DrumMachine::defaultPadNote[1], (juce::uint8) 120), 0);
    synth.processBlock (block, midi);
    midi.clear();

    const auto pageFaults = []
    {
        rusage usage {};
        // Counts the faults of the calling thread alone, the thread that also runs processBlock
        // here. A first write to memory the system has not yet backed raises this number.
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };

    // The snare and its filters' tail die away within these four seconds, and the track sleeps.
    const auto before = pageFaults();

    for (int b = 0; b < (int) (4.0 * highRate) / blockSize; ++b)
    {
        block.clear();
        synth.processBlock (block, midi);
    }

    // Writing the unused reverb memory would add some 430 faults, so a limit of 50 tells the two
    // apart and still tolerates a few unrelated ones.
    EXPECT_LT (pageFaults() - before, 50);
}
