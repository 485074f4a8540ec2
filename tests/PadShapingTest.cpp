// Shaping the pads: decay on recordings and on recipes, tone, velocity response, the order of
// equal layers, reverse, and what a project keeps of them. Sounds are measured (time to -60 dB,
// spectral centroid, level), not recomputed.

#include "AudioTestHelpers.h"
#include "EngineTestHelpers.h"
#include "FftPower.h"
#include "SoundFiles.h"
#include "kits/FactoryKits.h"

#include <gtest/gtest.h>

#include <map>

using namespace testing_audio;

namespace
{
constexpr double hostRate = 48000.0;
// The recipe test runs from recipeKit up to ZumbeloProcessor::lastKit inclusive, so each kit from
// 3 onwards has to be one whose pads are made from recipes.
constexpr int recordedKit = 2, recipeKit = 3;

/** A prepared instance on a kit, hit pad by pad, each note in a render of its own. */
struct Pads
{
    explicit Pads (int kitNumber = recordedKit)
    {
        synth.machine().chooseFactoryKit (kitNumber);
        synth.prepareToPlay (hostRate, 512);
    }

    void set (const char* family, int pad, float value)
    {
        // Parameter ids count pads from 1 while the code counts them from 0: set ("decay", 2,
        // 40.0f) writes "decay3".
        setParameter (synth, family + juce::String (pad + 1), value);
        // A new decay makes the pad's sound again in the background. Without the wait, the next
        // hit could still play the sound made for the previous value.
        EXPECT_TRUE (synth.machine().waitForPadSounds());
    }

    /** A hit on a pad alone: whatever still rang is silenced first. */
    juce::AudioBuffer<float> hit (int pad, int velocity = 127, double seconds = 2.5)
    {
        // Passing false asks for no release tail, so the old note is gone before the render
        // starts. A tail left over from the previous hit would mix into this one and break the
        // bit-for-bit comparisons.
        for (auto& padSynth : synth.engine.synth)
            padSynth.allNotesOff (0, false);

        // The note is read from the live pad at each hit, so the helper still strikes the right
        // pad when a kit assigns other notes. The default 2.5 s come to 120000 frames.
        return render (synth, { { synth.engine.livePads[(size_t) pad].note.load(), velocity } },
                       (int) (seconds * hostRate), hostRate, 512, 2, false);
    }

    ZumbeloProcessor synth;
};

/** Seconds from the start until the sound last stands above -60 dB of its peak. */
double secondsToMinus60 (const juce::AudioBuffer<float>& b)
{
    // An amplitude ratio of 0.001 is -60 dB. Because the threshold follows the sound's own peak,
    // the time does not depend on level: a peak of 0.5 gives a threshold of 0.0005, and a last
    // frame of 24000 gives 0.5 s.
    return lastAudible (b, 0, 0.001f * peak (b, 0)) / hostRate;
}

/** The largest change from one frame to the next. */
float largestStep (const juce::AudioBuffer<float>& b)
{
    const auto* x = b.getReadPointer (0);
    float largest = 0.0f;

    // Starts at frame 1 because each step looks back one frame. It sees only steps inside one
    // buffer, so a seam between two renders needs a check of its own.
    for (int i = 1; i < b.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));

    return largest;
}

/** The centroid of a whole sound's spectrum, in one transform so that no block edge cuts it. */
double spectralCentroid (const juce::AudioBuffer<float>& b)
{
    // 131072 frames are about 2.73 s at 48 kHz, so a default hit of 120000 frames fits whole.
    // Anything longer is cut to its first 131072 frames. Neighbouring bins lie about 0.37 Hz
    // apart.
    constexpr size_t size = 1 << 17;
    std::vector<double> x (b.getReadPointer (0), b.getReadPointer (0) + std::min (b.getNumSamples(), (int) size));
    const auto power = testing_spectrum::powerSpectrum (x, size);
    double weighted = 0.0, total = 0.0;

    // Bin 0 is left out: a constant offset has no pitch, yet its power would enlarge the total and
    // pull the centroid down. Equal power at 1000 Hz and 3000 Hz, for example, gives a centroid of
    // 2000 Hz.
    for (size_t k = 1; k < power.size(); ++k)
    {
        weighted += (double) k * hostRate / (double) size * power[k];
        total += power[k];
    }

    return weighted / total;
}

/** A tone that dies away over its length, as a struck drum does. */
juce::File writeDecayingTone (const juce::File& file, double frequency, double seconds)
{
    const auto numFrames = (int) (seconds * hostRate);
    const auto audio = testing_engine::recording (1, numFrames, hostRate, [=] (int i, double rate)
    {
        // The envelope falls from 1 to exp (-6), about 0.0025 or -52 dB, over the file. Its loud
        // start and quiet end let a test tell forwards from backwards by level alone.
        return 0.8f * (float) (std::exp (-6.0 * i / numFrames) * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    });

    // A JUCE output stream on an existing file starts at that file's end, so a leftover file would
    // keep its old bytes in front of the new ones.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream, hence the release(). The WAV header gets its final length
    // when the writer is destroyed on return, so the file is complete by the time the caller loads
    // it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), hostRate, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, numFrames);
    return file;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Compares bits, not values within a tolerance, so even a rounding difference in one sample
    // counts. The buffer b needs at least as many channels and frames as a, because a sets the
    // range that is read.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace

//==============================================================================
TEST (PadDecay, ARecordingEndsSoonerAsItsDecayFallsAndNeverClicks)
{
    Pads pads (recordedKit);

    for (int pad = 0; pad < 8; ++pad)
    {
        SCOPED_TRACE ("pad " + std::to_string (pad + 1));
        const auto whole = pads.hit (pad);
        auto previous = secondsToMinus60 (whole);

        // Above 100 % a recording stays whole.
        pads.set ("decay", pad, 200.0f);
        EXPECT_TRUE (identical (pads.hit (pad), whole));

        // Each value must give a strictly shorter sound than the one before it, beginning with the
        // whole recording. A decay that stopped having an effect below some value would fail here.
        for (const auto decay : { 75.0f, 50.0f, 25.0f, 0.0f })
        {
            pads.set ("decay", pad, decay);
            const auto shorter = pads.hit (pad);
            const auto time = secondsToMinus60 (shorter);
            EXPECT_LT (time, previous) << decay << " %";
            // The recording's own steepest step is the limit. An abrupt cut in the middle of a
            // loud stretch would jump from the waveform to zero and usually exceed it, while a
            // faded end stays below.
            EXPECT_LE (largestStep (shorter), largestStep (whole)) << decay << " %";
            previous = time;
        }

        // Coming back from 0 % has to give the first sound bit for bit, so shortening must start
        // from the kept recording and not from the last shortened copy.
        pads.set ("decay", pad, 100.0f);
        EXPECT_TRUE (identical (pads.hit (pad), whole));
    }
}

TEST (PadDecay, ARecipeIsMadeAgainLongerOrShorterAndAtHundredIsTheSameSound)
{
    for (int kitNumber = recipeKit; kitNumber <= ZumbeloProcessor::lastKit; ++kitNumber)
    {
        Pads pads (kitNumber);

        for (int pad = 0; pad < 8; ++pad)
        {
            SCOPED_TRACE ("kit " + std::to_string (kitNumber) + " pad " + std::to_string (pad + 1));
            // The render is 8 s long so that the sound made at 200 % can still die away inside it.
            // A sound ringing 3 s today needs about 6 s then, and a render that ended too early
            // would measure its own length instead.
            const auto asMade = pads.hit (pad, 127, 8.0);
            const auto today = secondsToMinus60 (asMade);
            auto previous = 0.0;

            for (const auto decay : { 0.0f, 50.0f, 150.0f, 200.0f })
            {
                pads.set ("decay", pad, decay);
                const auto time = secondsToMinus60 (pads.hit (pad, 127, 8.0));
                EXPECT_GT (time, previous) << decay << " %";
                // Checks the side of 100 % as well as the order: 0 % and 50 % must end before
                // today's sound, 150 % and 200 % after it.
                EXPECT_TRUE (decay < 100.0f ? time < today : time > today) << decay << " %: " << time << " s against " << today << " s";
                previous = time;
            }

            // Here previous holds the time at 200 %, the last value of the loop. The factor 1.8
            // leaves some room below an exact doubling: a pad ringing 0.5 s today has to reach at
            // least 0.9 s.
            EXPECT_GE (previous, 1.8 * today);

            pads.set ("decay", pad, 100.0f);
            EXPECT_TRUE (identical (pads.hit (pad, 127, 8.0), asMade));
        }
    }
}

TEST (PadDecay, ANoteRingingKeepsItsSoundAndAKnobSweptQuicklyEndsOnItsLastValue)
{
    // The second instance never sees the sweep. It supplies both references: the kick with no knob
    // moved, and later the kick set to 37 % in a single step.
    Pads pads (recipeKit), fresh (recipeKit);
    constexpr int kick = 0, blockSize = 512, numBlocks = 60;
    const auto note = pads.synth.engine.livePads[kick].note.load();
    const auto untouched = render (fresh.synth, { { note, 127 } }, blockSize * numBlocks, hostRate, blockSize, 2, false);

    // The knob moves through many values while the kick rings; the ringing kick goes on as it
    // started.
    juce::AudioBuffer<float> played (2, blockSize * numBlocks), block (2, blockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::MidiBuffer midi;

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

        // Blocks 1 to 39 set 5, 10 and so on up to 195 %, each just before its block is rendered.
        // The remaining 20 blocks run with the knob at rest, so a sound swapped in late would show
        // as well.
        if (b > 0 && b < 40)
            setParameter (pads.synth, "decay1", (float) (b * 5 % 201));

        pads.synth.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            played.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
    }

    EXPECT_TRUE (identical (played, untouched));

    // Whatever the remaker made meanwhile, the kick now plays the last value.
    setParameter (pads.synth, "decay1", 37.0f);
    ASSERT_TRUE (pads.synth.machine().waitForPadSounds());
    fresh.set ("decay", kick, 37.0f);
    EXPECT_TRUE (identical (pads.hit (kick), fresh.hit (kick)));
}

//==============================================================================
TEST (PadTone, TheCentroidRisesSteadilyFromDarkToBrightOnEveryPadAndZeroIsUntouched)
{
    Pads pads (recordedKit);

    for (int pad = 0; pad < 8; ++pad)
    {
        SCOPED_TRACE ("pad " + std::to_string (pad + 1));
        const auto asItIs = pads.hit (pad, 127, 2.5);
        auto previous = 0.0;

        // The values must stay in rising order, since each centroid is compared with the one
        // before. The previous centroid starts at 0 Hz, so the darkest setting only has to sound
        // at all.
        for (const auto tone : { -100.0f, -60.0f, -20.0f, 0.0f, 20.0f, 60.0f, 100.0f })
        {
            pads.set ("tone", pad, tone);
            const auto played = pads.hit (pad, 127, 2.5);
            const auto centroid = spectralCentroid (played);
            EXPECT_GT (centroid, previous) << tone;
            previous = centroid;

            if (tone == 0.0f)
            {
                // By now the pad has been at three dark settings, so a match bit for bit shows
                // that the middle position leaves the signal alone and that nothing of the earlier
                // filtering remains.
                EXPECT_TRUE (identical (played, asItIs));
            }
        }
    }
}

TEST (PadTone, AToneMovedWhileANoteRingsGlidesWithoutAStep)
{
    testing_engine::PadRig rig (hostRate);
    rig.play (testing_engine::recording (2, 48000, hostRate, testing_engine::sine (3000.0)), hostRate);
    rig.synth.mix.tone = -1.0f;

    // Dark to bright at a block's start: the level of the 3 kHz sine rises over the block, and
    // no frame jumps further than a sine at the brightest level moves in one frame.
    const auto dark = rig.render (4096, { { 0, 127 } });
    rig.synth.mix.tone = 1.0f;
    // Two renders without new notes continue the same sine. The first holds the glide and the
    // second the settled bright level. With the dark render that makes 8192 frames, well within
    // the recording's 48000.
    const auto gliding = rig.render (2048, {}), bright = rig.render (2048, {});

    const auto brightest = peak (bright, 0);
    // A sine of amplitude A changes by at most A * 2 * pi * f / rate per frame, here about 0.393 *
    // A. A bright peak of 0.5 therefore allows about 0.196, and the tests add a fifth as
    // tolerance.
    const auto steepest = brightest * (float) (juce::MathConstants<double>::twoPi * 3000.0 / hostRate);
    EXPECT_GT (brightest, 2.0f * peak (dark, 0, 2048, 2048));
    EXPECT_LE (largestStep (gliding), steepest * 1.2f);
    // The tone changes exactly between the two renders, so the step from the last dark frame to
    // the first gliding one is checked here, where largestStep cannot see it.
    EXPECT_LE (std::abs (gliding.getSample (0, 0) - dark.getSample (0, 4095)), steepest * 1.2f);
}

//==============================================================================
TEST (PadVelocity, AtNoResponseEveryHitPlaysAtFullLevelAndVelocityStillPicksTheLayer)
{
    Pads pads (recordedKit);
    constexpr int snare = 1;
    const auto level = [&] (int velocity) { return decibels (rms (pads.hit (snare, velocity, 0.3), 0)); };
    const auto full = level (127);

    // At the default response the gain is velocity / 127, so velocity 20 plays at about 0.157, or
    // -16.1 dB against a full hit.
    EXPECT_NEAR (level (20) - full, decibels (20.0f / 127.0f), 0.1);

    pads.set ("vsens", snare, 0.0f);
    EXPECT_NEAR (level (20), full, 0.1);
    EXPECT_NEAR (level (1), full, 0.1);

    pads.set ("vsens", snare, 50.0f);
    // At 50 % half the gain is fixed and half follows velocity: 0.5 + 0.5 * 20 / 127 is about
    // 0.579, or -4.75 dB.
    EXPECT_NEAR (level (20) - full, decibels (0.5f + 0.5f * 20.0f / 127.0f), 0.1);

    // Two layers split by velocity: a soft hit still plays the soft layer, at the full level.
    testing_engine::PadRig rig (hostRate);
    std::vector<PadLayer> layers;
    layers.push_back (SampleLoading::convert (testing_engine::recording (1, 9600, hostRate, testing_engine::sine (300.0)), 9600, hostRate, hostRate));
    layers.push_back (SampleLoading::convert (testing_engine::recording (1, 9600, hostRate, testing_engine::sine (700.0)), 9600, hostRate, hostRate));
    layers[0].highestVelocity = 63;
    layers[1].lowestVelocity = 64;
    rig.play (std::move (layers));
    rig.synth.mix.velocityResponse = 0.0f;

    const auto soft = rig.render (9600, { { 0, 20 } });
    // The window runs from 50 ms to 150 ms of the 200 ms recording, away from its start and end. A
    // factor of 1000 in energy is 30 dB, so the loud layer may not be mixed in either.
    EXPECT_GT (toneEnergy (soft, 0, 300.0, hostRate, 2400, 4800), 1000.0 * toneEnergy (soft, 0, 700.0, hostRate, 2400, 4800));
    // If velocity still scaled the level, the peak would be near 0.08 instead of 0.5.
    EXPECT_NEAR (peak (soft, 0, 2400, 4800), 0.5f, 0.01f);
}

//==============================================================================
TEST (RoundRobin, EqualLayersOfAHydrogenKitPlayInTurnOrAtRandomWithoutRepeats)
{
    sound_files::ScopedHome home;
    const std::vector<double> tones { 200.0, 300.0, 450.0, 650.0 };
    // All four layers cover the whole velocity range, so velocity cannot decide between them and
    // only the layer order does.
    sound_files::writeHydrogenKit (home.hydrogenKits.getChildFile ("Robin"), "Robin Kit",
                                   { { "Kick", 36, -1, { { 200.0, 0.0f, 1.0f }, { 300.0, 0.0f, 1.0f },
                                                         { 450.0, 0.0f, 1.0f }, { 650.0, 0.0f, 1.0f } } } });
    const auto entry = KitLibrary::find ("Robin Kit");
    ASSERT_TRUE (entry.has_value());

    Pads pads;
    pads.synth.machine().loadLibraryKit (*entry);
    ASSERT_TRUE (pads.synth.machine().waitForPadSounds());

    // The window of 4800 frames holds a whole number of cycles of each tone, from 20 at 200 Hz to
    // 65 at 650 Hz. The result is an element of tones itself, so comparing it with == is exact.
    const auto toneOfNextHit = [&]
    {
        const auto out = pads.hit (0, 100, 0.5);
        return *std::max_element (tones.begin(), tones.end(), [&] (double a, double b)
        {
            return toneEnergy (out, 0, a, hostRate, 1200, 4800) < toneEnergy (out, 0, b, hostRate, 1200, 4800);
        });
    };

    for (int round = 0; round < 2; ++round)
        for (const auto tone : tones)
            EXPECT_EQ (toneOfNextHit(), tone) << "round " << round;

    // The turn starts afresh when the kit loads again.
    pads.synth.machine().reloadKit();
    ASSERT_TRUE (pads.synth.machine().waitForPadSounds());
    EXPECT_EQ (toneOfNextHit(), tones[0]);

    pads.synth.machine().setPadLayerOrder (0, LayerOrder::random);
    std::map<double, int> heard;
    auto last = 0.0;

    for (int hit = 0; hit < 40; ++hit)
    {
        const auto tone = toneOfNextHit();
        EXPECT_NE (tone, last) << "hit " << hit;
        ++heard[tone];
        last = tone;
    }

    // If the other three layers are equally likely at each hit, a given tone stays unheard in 40
    // hits with a chance of about one in ten million, so this hardly ever fails by luck.
    EXPECT_EQ (heard.size(), tones.size());
}

//==============================================================================
TEST (Reverse, APadPlaysBackwardsWhateverItsSoundAndForwardsAgainAsBefore)
{
    sound_files::ScopedHome home;
    const auto file = writeDecayingTone (home.folder.getChildFile ("tone.wav"), 440.0, 0.5);
    Pads pads (recipeKit);
    pads.synth.machine().loadPadSample (2, file);
    ASSERT_TRUE (pads.synth.machine().waitForPadSounds());
    pads.set ("decay", 0, 60.0f);

    // A kick made with a decay of its own, a recipe and a file: each loudest at its start
    // forwards, at its end backwards.
    for (const auto pad : { 0, 1, 2 })
    {
        SCOPED_TRACE ("pad " + std::to_string (pad + 1));
        const auto forwards = pads.hit (pad, 127, 1.0);
        const auto end = lastAudible (forwards, 0);

        pads.synth.machine().setPadReversed (pad, true);
        EXPECT_TRUE (pads.synth.machine().isPadReversed (pad));
        const auto backwards = pads.hit (pad, 127, 1.0);
        const auto backwardsEnd = lastAudible (backwards, 0);

        // Compares the first and the last tenth of the audible part: an end at frame 24000 gives
        // two windows of 2400 frames.
        EXPECT_GT (rms (forwards, 0, 0, end / 10), 2.0f * rms (forwards, 0, end - end / 10, end / 10));
        // The last window counts back from the reversed sound's own end, since that need not fall
        // on the same frame. Its length still comes from the forwards hit, so the windows compare
        // alike.
        EXPECT_GT (rms (backwards, 0, backwardsEnd - end / 10, end / 10), 2.0f * rms (backwards, 0, 0, end / 10));

        pads.synth.machine().setPadReversed (pad, false);
        EXPECT_TRUE (identical (pads.hit (pad, 127, 1.0), forwards));
    }

    // A user kit keeps the sounds as their sources give them; decay and reverse stay with the
    // project.
    pads.synth.machine().setPadReversed (0, true);
    pads.synth.machine().setPadReversed (2, true);
    ASSERT_TRUE (pads.synth.machine().saveUserKit ("Turned").wasOk()) << pads.synth.machine().displayMessage();

    Pads plain (recipeKit), loaded (recipeKit);
    loaded.synth.machine().loadLibraryKit (*KitLibrary::find ("Turned"));
    ASSERT_TRUE (loaded.synth.machine().waitForPadSounds());

    for (const auto pad : { 0, 2 })
    {
        SCOPED_TRACE ("pad " + std::to_string (pad + 1));
        const auto played = loaded.hit (pad, 127, 1.0);
        const auto end = lastAudible (played, 0);
        EXPECT_GT (rms (played, 0, 0, end / 10), 2.0f * rms (played, 0, end - end / 10, end / 10));
    }

    // The kick was at 60 % decay when the kit was saved. Ringing as long as an untouched one, to 2
    // ms, shows that the shorter sound was not written into the kit.
    EXPECT_NEAR (secondsToMinus60 (loaded.hit (0, 127, 1.0)), secondsToMinus60 (plain.hit (0, 127, 1.0)), 0.002);
}

//==============================================================================
TEST (ShapingState, AProjectKeepsOnlyTheShapingItUsesAndReopensWithIt)
{
    sound_files::ScopedHome home;
    Pads shaped (recipeKit);
    setParameter (shaped.synth, "decay3", 40.0f);
    setParameter (shaped.synth, "tone5", -30.0f);
    setParameter (shaped.synth, "vsens8", 50.0f);
    shaped.synth.machine().setPadLayerOrder (1, LayerOrder::random);
    shaped.synth.machine().setPadReversed (3, true);
    ASSERT_TRUE (shaped.synth.machine().waitForPadSounds());

    juce::MemoryBlock block;
    shaped.synth.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    juce::StringArray shapingSaved;

    for (const auto* child : xml->getChildIterator())
        if (const auto id = child->getStringAttribute ("id"); id.startsWith ("decay") || id.startsWith ("tone") || id.startsWith ("vsens"))
            shapingSaved.add (id);

    EXPECT_EQ (shapingSaved, juce::StringArray ({ "decay3", "tone5", "vsens8" }));
    // These attributes count pads from 0, unlike the parameter ids: "order1" belongs to the same
    // pad as "decay2".
    EXPECT_EQ (xml->getStringAttribute ("order1"), "random");
    EXPECT_EQ (xml->getStringAttribute ("reverse3"), "on");
    EXPECT_FALSE (xml->hasAttribute ("order0") || xml->hasAttribute ("reverse0"));

    // Reopened in an instance shaped otherwise, the project's pads sound as they did.
    Pads other (recipeKit);
    // Each change here tests a different rule: decay3 must give way to the project's 40 %, while
    // tone1 and the reverse on the first pad must return to their defaults although the project
    // says nothing about them.
    setParameter (other.synth, "decay3", 180.0f);
    setParameter (other.synth, "tone1", 70.0f);
    other.synth.machine().setPadReversed (0, true);
    other.synth.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (other.synth.machine().waitForPadSounds());

    EXPECT_EQ (other.synth.machine().padLayerOrder (1), LayerOrder::random);
    EXPECT_TRUE (other.synth.machine().isPadReversed (3));
    EXPECT_FALSE (other.synth.machine().isPadReversed (0));

    // Velocity 100 matters for the eighth pad: at 127 its gain is 1 with any response. At 100 and
    // 50 % it is about 0.89, against 0.79 at full response, so a lost "vsens8" would be heard.
    for (int pad = 0; pad < 8; ++pad)
        EXPECT_TRUE (identical (other.hit (pad, 100, 1.0), shaped.hit (pad, 100, 1.0))) << "pad " << pad + 1;

    // A project that shaped nothing puts every pad back as it is.
    Pads plain (recipeKit);
    juce::MemoryBlock plainBlock;
    plain.synth.getStateInformation (plainBlock);
    other.synth.setStateInformation (plainBlock.getData(), (int) plainBlock.getSize());
    ASSERT_TRUE (other.synth.machine().waitForPadSounds());

    for (int pad = 0; pad < 8; ++pad)
        EXPECT_TRUE (identical (other.hit (pad, 100, 1.0), plain.hit (pad, 100, 1.0))) << "pad " << pad + 1;
}

TEST (ShapingState, TextsReadBackInHosts)
{
    using Kind = PluginParameters::TextKind;
    const struct { Kind kind; float value; const char* text; } cases[] {
        { Kind::percent, 35.0f, "35 %" }, { Kind::percent, 200.0f, "200 %" }, { Kind::percent, 0.0f, "0 %" },
        { Kind::tone, -20.0f, "Dark 20" }, { Kind::tone, 35.0f, "Bright 35" }, { Kind::tone, 0.0f, "0" },
        { Kind::tone, -100.0f, "Dark 100" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PluginParameters::valueToText (c.kind, c.value), c.text);
        EXPECT_EQ (PluginParameters::textToValue (c.kind, c.text), c.value) << c.text;
    }

    // Typed forms that valueToText does not produce, a signed number and a lower-case word, have
    // to be understood too.
    EXPECT_EQ (PluginParameters::textToValue (Kind::tone, "-45"), -45.0f);
    EXPECT_EQ (PluginParameters::textToValue (Kind::tone, "dark 45"), -45.0f);
}
