// The pattern sequencer against hosts' transports: every step on the sample its position puts
// it at, whatever the blocks; polymeter; loops with ends off the grid, wrapped by us or split by
// the host; starts, stops, relocations, pre-rolls and hosts that give no position; chance,
// ratchets and pattern changes at the bar; chains of patterns.

#include "engine/Sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>

namespace
{
struct Hit
{
    int pad;
    juce::int64 sample;   // from the transport's start, on the host's own count
    int velocity;

    bool operator== (const Hit& o) const   { return pad == o.pad && sample == o.sample && velocity == o.velocity; }
};

std::ostream& operator<< (std::ostream& os, const Hit& h)
{
    return os << "{pad " << h.pad << " at " << h.sample << " v" << h.velocity << "}";
}

/** What the host says at the start of the block that begins on its sample. */
using Host = std::function<Transport (juce::int64 sample)>;

/** A host playing from position 0 at a steady tempo, as hosts count: position from samples. */
Host steadyHost (double bpm, double rate)
{
    return [=] (juce::int64 sample)
    {
        Transport t;
        t.playing = t.hasPosition = true;
        t.bpm = bpm;
        t.ppq = (double) sample * bpm / (60.0 * rate);
        return t;
    };
}

/** Plays blocks of the sizes nextSize gives until total samples, and collects the hits. */
std::vector<Hit> play (const PatternStore& store, const Host& host, double rate, juce::int64 total,
                       const std::function<int()>& nextSize, int pattern = 0, Sequencer* kept = nullptr,
                       const ChainStore* chain = nullptr)
{
    Sequencer own;
    auto& sequencer = kept != nullptr ? *kept : own;

    if (kept == nullptr)
        sequencer.prepare (rate);

    std::vector<Hit> hits;

    for (juce::int64 at = 0; at < total;)
    {
        const auto n = (int) std::min ((juce::int64) nextSize(), total - at);

        for (const auto& trigger : sequencer.process (host (at), n, store, pattern, chain))
        {
            EXPECT_TRUE (juce::isPositiveAndBelow (trigger.sampleOffset, n));
            hits.push_back ({ trigger.pad, at + trigger.sampleOffset, trigger.velocity });
        }

        at += n;
    }

    return hits;
}

std::function<int()> blocksOf (int size)   { return [size] { return size; }; }

std::function<int()> randomBlocks (unsigned seed)
{
    auto random = std::make_shared<std::mt19937> (seed);
    return [random] { return std::uniform_int_distribution<int> (1, 2000) (*random); };
}

Pattern everyStep (int velocity = 100, int length = 16)
{
    Pattern pattern;
    pattern.rows[0].length = length;

    for (int s = 0; s < length; ++s)
        pattern.rows[0].steps[(size_t) s].velocity = velocity;

    return pattern;
}

/** Where step i of a pattern lies, in quarter notes: pairs of steps, the first lasting swing %. */
double positionOfStep (juce::int64 i, double stepLength, int swing)
{
    return (double) (i / 2) * 2.0 * stepLength + (i % 2 == 1 ? 2.0 * stepLength * swing / 100.0 : 0.0);
}

juce::int64 sampleOfPosition (double position, double rate, double bpm)
{
    return std::llround (position * 60.0 * rate / bpm);
}
} // namespace

TEST (Sequencer, EveryStepStartsOnItsSampleWhateverTheBlocks)
{
    struct Feel { StepLength length; int swing; };
    const Feel feels[] { { StepLength::sixteenth, 50 }, { StepLength::sixteenth, 67 }, { StepLength::eighthTriplet, 50 },
                         { StepLength::sixteenthTriplet, 75 } };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    for (const auto bpm : { 60.0, 120.1, 300.0 })
    for (const auto& feel : feels)
    {
        auto pattern = everyStep();
        pattern.stepLength = feel.length;
        pattern.swing = feel.swing;
        PatternStore store;
        store.store (0, pattern);

        const auto total = (juce::int64) (3.0 * rate);
        std::vector<Hit> expected;

        for (juce::int64 i = 0;; ++i)
        {
            const auto sample = sampleOfPosition (positionOfStep (i, quarterNotesOf (feel.length), feel.swing), rate, bpm);

            if (sample >= total)
                break;

            expected.push_back ({ 0, sample, 100 });
        }

        const std::vector<std::function<int()>> blockings { blocksOf (1), blocksOf (7), blocksOf (64), blocksOf (512),
                                                             blocksOf (4096), randomBlocks (7) };

        for (size_t b = 0; b < blockings.size(); ++b)
            ASSERT_EQ (play (store, steadyHost (bpm, rate), rate, total, blockings[b]), expected)
                << rate << " Hz, " << bpm << " BPM, swing " << feel.swing << ", blocking " << b;
    }
}

TEST (Sequencer, PadsOfDifferentLengthsRunAgainstEachOtherWithoutDrift)
{
    Pattern pattern;
    const int lengths[] { 7, 13, 16 };

    for (size_t pad = 0; pad < 3; ++pad)
    {
        pattern.rows[pad].length = lengths[pad];
        pattern.rows[pad].steps[0].velocity = 100;
        pattern.rows[pad].steps[3].velocity = 50;
    }

    PatternStore store;
    store.store (0, pattern);
    const double rate = 48000.0, bpm = 133.0;
    const juce::int64 steps = 1456;   // every row's length goes into it
    const auto total = sampleOfPosition ((double) steps * 0.25, rate, bpm);

    const auto hits = play (store, steadyHost (bpm, rate), rate, total, randomBlocks (3));

    for (size_t pad = 0; pad < 3; ++pad)
    {
        std::vector<Hit> expected;

        for (juce::int64 i = 0; i < steps; ++i)
            if (const auto inRow = i % lengths[pad]; inRow == 0 || inRow == 3)
                expected.push_back ({ (int) pad, sampleOfPosition ((double) i * 0.25, rate, bpm), inRow == 0 ? 100 : 50 });

        std::vector<Hit> ofPad;
        std::copy_if (hits.begin(), hits.end(), std::back_inserter (ofPad), [pad] (const Hit& h) { return h.pad == (int) pad; });
        EXPECT_EQ (ofPad, expected) << "row of " << lengths[pad];
    }
}

TEST (Sequencer, ALoopWithEndsOffTheGridPlaysEachStepOncePerPass)
{
    PatternStore store;
    store.store (0, everyStep());
    const double rate = 44100.0, bpm = 120.0, loopStart = 0.3, loopEnd = 4.3;   // one bar, off the grid
    const auto perQuarter = 60.0 * rate / bpm;
    const int passes = 6;

    // Positions on the host's timeline: straight on to the loop's end, then round and round.
    const auto positionAt = [=] (double sample)
    {
        const auto ppq = sample / perQuarter;
        return ppq < loopEnd ? ppq : loopStart + std::fmod (ppq - loopEnd, loopEnd - loopStart);
    };

    const auto wrappedByUs = [=] (juce::int64 sample)
    {
        Transport t;
        t.playing = t.hasPosition = t.looping = true;
        t.bpm = bpm;
        t.ppq = positionAt ((double) sample);
        t.loopStart = loopStart;
        t.loopEnd = loopEnd;
        return t;
    };

    const auto total = (juce::int64) ((loopEnd + (passes - 1) * (loopEnd - loopStart)) * perQuarter);

    // The steps of a pass: those from 0.5 to 4.25, and on the first pass 0 and 0.25 too.
    const auto checkPasses = [&] (const std::vector<Hit>& hits, const char* host)
    {
        std::vector<int> perPass (passes + 1, 0);

        for (const auto& hit : hits)
        {
            const auto ppq = (double) hit.sample / perQuarter;
            const auto pass = ppq < loopEnd - 0.5 / perQuarter ? 0 : 1 + (int) std::floor ((ppq - loopEnd + 0.5 / perQuarter) / (loopEnd - loopStart));
            ++perPass[(size_t) pass];
        }

        EXPECT_EQ (perPass[0], 18) << host;

        for (int pass = 1; pass < passes; ++pass)
            EXPECT_EQ (perPass[(size_t) pass], 16) << host << ", pass " << pass;

        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_GE (hits[i].sample - hits[i - 1].sample, (juce::int64) (0.2 * perQuarter) - 1) << host << ": no step twice";
    };

    for (const auto blocks : { 1, 256, 4000 })
    {
        const auto hits = play (store, wrappedByUs, rate, total, blocksOf (blocks));
        checkPasses (hits, "a host that wraps inside a block");

        // Each pass's first step, at 0.5, lies 0.2 of a quarter after the loop's start.
        for (int pass = 1; pass < passes; ++pass)
        {
            const auto wrap = (loopEnd + (pass - 1) * (loopEnd - loopStart)) * perQuarter;
            const auto first = std::llround (wrap + 0.2 * perQuarter);
            EXPECT_TRUE (std::any_of (hits.begin(), hits.end(), [first] (const Hit& h) { return h.sample == first; }))
                << "pass " << pass << ", blocks of " << blocks;
        }
    }

    // A host that splits its block at the loop's end and starts the next one on the loop's start.
    Sequencer sequencer;
    sequencer.prepare (rate);
    std::vector<Hit> hits;
    double position = 0.0;
    juce::int64 at = 0;

    for (int wraps = 0; wraps < passes;)
    {
        const auto toEnd = (int) std::ceil ((loopEnd - position) * perQuarter);
        const auto splits = toEnd <= 512;
        const auto n = splits ? toEnd : 512;

        auto t = wrappedByUs (0);
        t.ppq = position;

        for (const auto& trigger : sequencer.process (t, n, store, 0))
            hits.push_back ({ trigger.pad, at + trigger.sampleOffset, trigger.velocity });

        at += n;
        position = splits ? loopStart : position + n / perQuarter;
        wraps += splits ? 1 : 0;
    }

    EXPECT_EQ ((int) hits.size(), 18 + 16 * (passes - 1)) << "a host that splits its blocks at the loop";

    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE (hits[i].sample - hits[i - 1].sample, (juce::int64) (0.2 * perQuarter) - 1) << "no step twice";
}

TEST (Sequencer, StartsStopsRelocationsAndPreRollsSoundTheRightSteps)
{
    auto pattern = everyStep();

    for (int s = 0; s < 16; ++s)
        pattern.rows[0].steps[(size_t) s].velocity = s + 1;   // the velocity says which step sounded

    PatternStore store;
    store.store (0, pattern);
    const double rate = 48000.0, bpm = 120.0, perQuarter = 60.0 * rate / bpm;
    Sequencer sequencer;
    sequencer.prepare (rate);

    const auto block = [&] (bool playing, bool hasPosition, double ppq, int n = 480)
    {
        Transport t;
        t.playing = playing;
        t.hasPosition = hasPosition;
        t.ppq = ppq;
        t.bpm = bpm;
        return sequencer.process (t, n, store, 0);
    };

    // A start right on step 5 sounds it on the first sample.
    auto triggers = block (true, true, 1.0);
    ASSERT_FALSE (triggers.empty());
    EXPECT_EQ (triggers[0].sampleOffset, 0);
    EXPECT_EQ (triggers[0].velocity, 5);

    // A stop sounds nothing; a start from 0 sounds step 1 at once.
    EXPECT_TRUE (block (false, true, 1.05).empty());
    triggers = block (true, true, 0.0);
    ASSERT_FALSE (triggers.empty());
    EXPECT_EQ (triggers[0].sampleOffset, 0);
    EXPECT_EQ (triggers[0].velocity, 1);

    // A relocation backwards to step 3 plays it on its first sample and nothing twice.
    triggers = block (true, true, 0.5);
    ASSERT_EQ (triggers.size(), 1u);
    EXPECT_EQ (triggers[0].sampleOffset, 0);
    EXPECT_EQ (triggers[0].velocity, 3);
    triggers = block (true, true, 0.5 + 480 / perQuarter, 7000);
    ASSERT_EQ (triggers.size(), 1u) << "the next block follows on";
    EXPECT_EQ (triggers[0].velocity, 4);
    EXPECT_EQ (triggers[0].sampleOffset, (int) std::llround (0.25 * perQuarter) - 480);

    // A pre-roll: nothing before the start, step 1 on the sample where the position crosses 0.
    sequencer.stop();
    const auto preRoll = -300 / perQuarter;
    EXPECT_TRUE (block (true, true, preRoll, 200).empty());
    triggers = block (true, true, preRoll + 200 / perQuarter, 200);
    ASSERT_EQ (triggers.size(), 1u);
    EXPECT_EQ (triggers[0].sampleOffset, 100);
    EXPECT_EQ (triggers[0].velocity, 1);
}

TEST (Sequencer, AHostThatStopsGivingPositionsIsCarriedOnAtItsLastTempo)
{
    PatternStore store;
    store.store (0, everyStep());
    const double rate = 44100.0, bpm = 97.0;
    const auto steady = steadyHost (bpm, rate);
    const auto total = (juce::int64) (4 * rate);

    const auto withPositions = play (store, steady, rate, total, blocksOf (333));

    // After its first block the host says only that it plays (and a tempo it does not mean).
    const auto firstOnly = [steady] (juce::int64 sample)
    {
        auto t = steady (sample);
        t.hasPosition = sample == 0;
        t.bpm = sample == 0 ? t.bpm : 120.0;
        return t;
    };

    EXPECT_EQ (play (store, firstOnly, rate, total, blocksOf (333)), withPositions);
}

TEST (Sequencer, ATempoChangeNeitherDoublesNorLosesAStep)
{
    PatternStore store;
    store.store (0, everyStep());
    const double rate = 48000.0;

    // 120 BPM for two quarters, then 90: positions as the host integrates them.
    const auto switchSample = (juce::int64) (2 * 60.0 * rate / 120.0);
    const auto host = [=] (juce::int64 sample)
    {
        Transport t;
        t.playing = t.hasPosition = true;
        t.bpm = sample < switchSample ? 120.0 : 90.0;
        t.ppq = sample < switchSample ? (double) sample * 120.0 / (60.0 * rate)
                                      : 2.0 + (double) (sample - switchSample) * 90.0 / (60.0 * rate);
        return t;
    };

    const auto hits = play (store, host, rate, switchSample + (juce::int64) (4 * 60.0 * rate / 90.0), blocksOf (400));
    ASSERT_EQ (hits.size(), 8u + 16u);

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto expected = i <= 8 ? sampleOfPosition ((double) i * 0.25, rate, 120.0)
                                     : switchSample + sampleOfPosition ((double) (i - 8) * 0.25, rate, 90.0);
        EXPECT_EQ (hits[i].sample, expected) << "step " << i;
    }
}

TEST (Sequencer, ChanceIsTheSameOnEveryRenderAndRatchetsSplitTheirStep)
{
    auto pattern = everyStep();

    for (auto& step : pattern.rows[0].steps)
        step.probability = 50;

    pattern.rows[1].steps[0] = { 90, 4, 100 };
    PatternStore store;
    store.store (0, pattern);
    const double rate = 44100.0, bpm = 120.0;
    const auto total = (juce::int64) (120 * rate);   // 960 steps

    const auto first = play (store, steadyHost (bpm, rate), rate, total, randomBlocks (1));
    const auto second = play (store, steadyHost (bpm, rate), rate, total, randomBlocks (2));
    EXPECT_EQ (first, second);

    const auto onPad = [&] (int pad)
    {
        std::vector<Hit> hits;
        std::copy_if (first.begin(), first.end(), std::back_inserter (hits), [pad] (const Hit& h) { return h.pad == pad; });
        return hits;
    };

    const auto halves = onPad (0).size();
    EXPECT_GT (halves, 400u);
    EXPECT_LT (halves, 560u);

    // Four hits a sixteenth of a bar's first step, evenly: one every 64th.
    const auto ratchets = onPad (1);
    ASSERT_EQ (ratchets.size(), 4u * 60u);

    for (int hit = 0; hit < 4; ++hit)
        EXPECT_EQ (ratchets[(size_t) hit].sample, sampleOfPosition (hit * 0.0625, rate, bpm));
}

TEST (Sequencer, APatternChosenWhileAnotherPlaysTakesOverAtTheBar)
{
    PatternStore store;
    store.store (0, everyStep (10));
    store.store (1, everyStep (20));
    const double rate = 48000.0, bpm = 120.0, perQuarter = 60.0 * rate / bpm;
    Sequencer sequencer;
    sequencer.prepare (rate);

    const auto firstHalf = play (store, steadyHost (bpm, rate), rate, (juce::int64) (1.5 * perQuarter), blocksOf (100), 0, &sequencer);

    // Chosen at 1.5 quarters, in 3/4: pattern 2 plays from the bar at 3 quarters.
    const auto host = [=] (juce::int64 sample)
    {
        auto t = steadyHost (bpm, rate) (sample + (juce::int64) (1.5 * perQuarter));
        t.numerator = 3;
        return t;
    };

    const auto rest = play (store, host, rate, (juce::int64) (3.5 * perQuarter), blocksOf (100), 1, &sequencer);
    ASSERT_EQ (firstHalf.size() + rest.size(), 20u);

    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_EQ (rest[i].velocity, i < 6 ? 10 : 20) << "step " << i + firstHalf.size();
}

//==============================================================================
// Through the processor: steps are triggers on the pads' own path.

#include "AudioTestHelpers.h"

namespace
{
/** A host's transport playing at a steady tempo from position 0, one block after another. */
struct SteadyPlayHead : juce::AudioPlayHead
{
    SteadyPlayHead (double tempo, double sampleRate) : bpm (tempo), rate (sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (sample);
        info.setPpqPosition ((double) sample * bpm / (60.0 * rate));
        return info;
    }

    double bpm, rate;
    juce::int64 sample = 0;
};

juce::AudioBuffer<float> renderWithTransport (ZumbeloProcessor& synth, SteadyPlayHead& head, const std::vector<testing_audio::Note>& notes,
                                              int numSamples, int blockSize)
{
    synth.setPlayHead (&head);
    synth.prepareToPlay (head.rate, blockSize);
    juce::AudioBuffer<float> out (2, numSamples), block (2, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - start);
        block.setSize (2, n, false, false, true);
        juce::MidiBuffer midi;

        for (const auto& note : notes)
            if (note.sample >= start && note.sample < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity), note.sample - start);

        head.sample = start;
        synth.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }

    synth.setPlayHead (nullptr);
    return out;
}

void setUpMix (ZumbeloProcessor& synth)
{
    testing_audio::setParameter (synth, "pan1", -0.5f);
    testing_audio::setParameter (synth, "vol2", 0.6f);
    testing_audio::setParameter (synth, "pitch2", 3.0f);
    testing_audio::setParameter (synth, "hpf", 1.0f);
    testing_audio::setParameter (synth, "ef3", 1.0f);
}
} // namespace

TEST (Sequencer, StepsSoundAsTheNotesOfTheSamePadsOnTheSameSamplesWouldAndNotesStillPlay)
{
    const double rate = 48000.0, bpm = 126.0;
    const int numSamples = (int) (2.5 * rate);

    // Kick on the quarters, a snare ratcheted on the second beat, the open hat at 30.
    Pattern pattern;
    pattern.rows[0].length = 4;
    pattern.rows[0].steps[0].velocity = 127;
    pattern.rows[1].steps[4] = { 100, 2, 100 };
    pattern.rows[5].steps[10].velocity = 30;

    std::vector<testing_audio::Note> notes;   // the same, as MIDI notes
    const auto at = [&] (double ppq) { return (int) std::llround (ppq * 60.0 * rate / bpm); };

    for (double beat = 0.0; at (beat) < numSamples; beat += 1.0)
        notes.push_back ({ 36, 127, at (beat) });

    for (double bar = 0.0; at (bar) < numSamples; bar += 4.0)
    {
        notes.push_back ({ 38, 100, at (bar + 1.0) });
        notes.push_back ({ 38, 100, at (bar + 1.125) });
        notes.push_back ({ 45, 30, at (bar + 2.5) });
    }

    notes.erase (std::remove_if (notes.begin(), notes.end(), [&] (const testing_audio::Note& n) { return n.sample >= numSamples; }),
                 notes.end());
    const std::vector<testing_audio::Note> played { { 40, 90, 5000 } };   // a MIDI note on top of the steps

    ZumbeloProcessor sequenced, fromNotes;
    setUpMix (sequenced);
    setUpMix (fromNotes);
    sequenced.engine.patterns.store (0, pattern);
    testing_audio::setParameter (sequenced, "seq", 1.0f);

    auto allNotes = notes;
    allNotes.insert (allNotes.end(), played.begin(), played.end());
    std::sort (allNotes.begin(), allNotes.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    SteadyPlayHead head (bpm, rate), otherHead (bpm, rate);
    const auto steps = renderWithTransport (sequenced, head, played, numSamples, 480);
    const auto reference = renderWithTransport (fromNotes, otherHead, allNotes, numSamples, 480);

    ASSERT_GT (testing_audio::peak (reference, 0), 0.01f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (steps.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST (Sequencer, ItsOwnClockPlaysFromStepOneWhereNoHostTransportPlays)
{
    const double rate = 44100.0, tempo = 150.0;
    const int blockSize = 441, startBlock = 10, numSamples = (int) (3.0 * rate);

    Pattern pattern;
    pattern.rows[0].length = 4;
    pattern.rows[0].steps[0].velocity = 127;   // every quarter
    pattern.rows[6].steps[2].velocity = 80;    // the closed hat on every second eighth of a bar

    ZumbeloProcessor sequenced, fromNotes;
    sequenced.engine.patterns.store (0, pattern);
    sequenced.machine().patterns().setTempo (tempo);

    // No play head at all, as in the Standalone app; the key is pressed at block 10.
    std::vector<testing_audio::Note> notes;
    const auto start = startBlock * blockSize;

    for (double ppq = 0.0;; ppq += 1.0)
    {
        const auto at = start + (int) std::llround (ppq * 60.0 * rate / tempo);

        if (at >= numSamples)
            break;

        notes.push_back ({ 36, 127, at });

        if (std::fmod (ppq, 4.0) == 0.0)
            notes.push_back ({ 47, 80, start + (int) std::llround ((ppq + 0.5) * 60.0 * rate / tempo) });
    }

    notes.erase (std::remove_if (notes.begin(), notes.end(), [&] (const auto& n) { return n.sample >= numSamples; }), notes.end());
    std::sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    sequenced.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> steps (2, numSamples), block (2, blockSize);

    for (int b = 0; b * blockSize < numSamples; ++b)
    {
        if (b == startBlock)
            sequenced.machine().playClock (true);   // which switches the sequencer on
        juce::MidiBuffer none;
        sequenced.processBlock (block, none);

        for (int ch = 0; ch < 2; ++ch)
            steps.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
    }

    const auto reference = testing_audio::render (fromNotes, notes, numSamples, rate, blockSize);
    ASSERT_GT (testing_audio::peak (reference, 0), 0.01f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (steps.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST (Sequencer, NotesBelowThePadsChoosePatternsAtTheBarAndTheWindowSeesWhereItPlays)
{
    const double rate = 48000.0, bpm = 120.0;
    const int blockSize = 480, blocksPerBar = 200, samplesPerStep = 6000;

    ZumbeloProcessor synth;
    testing_audio::setParameter (synth, "seq", 1.0f);
    SteadyPlayHead head (bpm, rate);
    synth.setPlayHead (&head);
    synth.prepareToPlay (rate, blockSize);

    // What happens in which block, and the pattern heard from which bar on: the later of a note
    // and a change of the parameter wins.
    struct Choice { int block; int note; float parameter; int fromBar; };
    const Choice choices[] { { 50, 21, 0.0f, 1 }, { 250, 0, 3.0f, 2 }, { 450, 20, 0.0f, 3 }, { 610, 35, 0.0f, 4 } };

    juce::AudioBuffer<float> block (2, blockSize);

    for (int b = 0; b < 5 * blocksPerBar; ++b)
    {
        juce::MidiBuffer midi;

        for (const auto& choice : choices)
        {
            if (choice.block != b)
                continue;

            if (choice.note > 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, choice.note, (juce::uint8) 100), 7);
            else
                testing_audio::setParameter (synth, "pattern", choice.parameter);
        }

        head.sample = (juce::int64) b * blockSize;
        synth.processBlock (block, midi);

        const auto bar = b / blocksPerBar;
        auto expected = 0;

        for (const auto& choice : choices)
            if (choice.fromBar <= bar)
                expected = choice.note > 0 ? choice.note - DrumEngine::firstPatternNote : (int) choice.parameter - 1;

        const auto at = synth.machine().playingPosition();
        ASSERT_EQ (at.pattern, expected) << "block " << b;
        ASSERT_EQ (at.step, ((b + 1) * blockSize - 1) / samplesPerStep) << "block " << b;
    }

    testing_audio::setParameter (synth, "seq", 0.0f);
    juce::MidiBuffer none;
    synth.processBlock (block, none);
    EXPECT_EQ (synth.machine().playingPosition().pattern, -1);
    EXPECT_EQ (synth.machine().playingPosition().step, -1);
    synth.setPlayHead (nullptr);
}

TEST (Sequencer, PositionsAndTemposThatAreNoNumbersAreTakenAsNone)
{
    PatternStore store;
    store.store (0, everyStep());
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    struct Case { const char* what; double ppq, bpm, loopStart, loopEnd; };
    const Case cases[] {
        { "a position that is no number", nan, 120.0, 0.0, 0.0 },
        { "an infinite position",         inf, 120.0, 0.0, 0.0 },
        { "a position past any session",  1.0e300, 120.0, 0.0, 0.0 },
        { "a tempo that is no number",    0.0, nan, 0.0, 0.0 },
        { "a tempo of zero",              0.0, 0.0, 0.0, 0.0 },
        { "a loop that is no number",     0.0, 120.0, nan, inf },
        { "a loop backwards",             0.0, 120.0, 4.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        Sequencer sequencer;
        sequencer.prepare (48000.0);

        for (int block = 0; block < 200; ++block)
        {
            Transport t;
            t.playing = t.hasPosition = t.looping = true;
            t.ppq = c.ppq;
            t.bpm = c.bpm;
            t.loopStart = c.loopStart;
            t.loopEnd = c.loopEnd;

            for (const auto& trigger : sequencer.process (t, 512, store, 0))
                ASSERT_TRUE (juce::isPositiveAndBelow (trigger.sampleOffset, 512)) << c.what;
        }
    }
}

//==============================================================================
// Chains: each entry's pattern from its own first step, for its bars.

namespace
{
/** Four patterns a chain can tell apart: every sixteenth on pad 1; every quarter on pad 2; none;
    a six-step row on pad 3, whose steps show where the entry's count began. */
void storeChainPatterns (PatternStore& store)
{
    store.store (0, everyStep (100));

    Pattern quarters;
    quarters.rows[1].length = 4;
    quarters.rows[1].steps[0].velocity = 90;
    store.store (1, quarters);

    Pattern six;
    six.rows[2].length = 6;
    six.rows[2].steps[0].velocity = 80;
    six.rows[2].steps[1].velocity = 70;
    store.store (3, six);
}

Chain chainOf (std::initializer_list<Chain::Entry> entries, bool loops = true)
{
    Chain chain;
    chain.loops = loops;

    for (const auto& entry : entries)
        chain.entries[(size_t) chain.size++] = entry;

    return chain;
}

/** The hits a chain should play over a number of bars of 4/4 at a steady tempo, worked out bar
    by bar from the chain's entries and the patterns' rows. */
std::vector<Hit> expectedHits (const PatternStore& store, const Chain& chain, int bars, double bpm, double rate)
{
    std::vector<Hit> hits;
    const auto total = chain.totalBars();
    int entryStart = 0, entry = 0;

    for (int bar = 0; bar < bars; ++bar)
    {
        // The entry this bar belongs to, and the bar it began on.
        auto inChain = bar;

        if (bar >= total)
            inChain = chain.loops ? bar % total : total - 1;

        entryStart = 0;

        for (entry = 0; entryStart + chain.entries[(size_t) entry].bars <= inChain; ++entry)
            entryStart += chain.entries[(size_t) entry].bars;

        if (bar >= total && ! chain.loops)
            entryStart = total - chain.entries[(size_t) entry].bars;
        else
            entryStart += bar - inChain;

        const auto pattern = store.load (chain.entries[(size_t) entry].pattern);

        for (int s = 0; s < 16; ++s)
        {
            const auto fromEntry = (bar - entryStart) * 16 + s;

            for (int pad = 0; pad < Pattern::numPads; ++pad)
            {
                const auto& step = pattern.rows[(size_t) pad].steps[(size_t) (fromEntry % pattern.rows[(size_t) pad].length)];

                if (step.isOn())
                    hits.push_back ({ pad, std::llround ((bar * 4.0 + s * 0.25) * 60.0 * rate / bpm), step.velocity });
            }
        }
    }

    std::stable_sort (hits.begin(), hits.end(), [] (const Hit& a, const Hit& b) { return a.sample < b.sample; });
    return hits;
}

std::vector<Hit> sortedBySample (std::vector<Hit> hits)
{
    std::stable_sort (hits.begin(), hits.end(), [] (const Hit& a, const Hit& b) { return a.sample < b.sample || (a.sample == b.sample && a.pad < b.pad); });
    return hits;
}
} // namespace

TEST (SequencerChain, EachEntryPlaysItsPatternFromItsFirstStepForItsBarsThenLoopsOrHolds)
{
    const double rate = 48000.0, bpm = 133.0;
    PatternStore store;
    storeChainPatterns (store);
    const auto barSamples = 4.0 * 60.0 * rate / bpm;

    // Three bars of the six-step row show each entry counting from its own start; pattern 3 is
    // empty and plays silence for its bar.
    for (const auto loops : { true, false })
    {
        SCOPED_TRACE (loops ? "loops" : "holds");
        const auto chain = chainOf ({ { 0, 1 }, { 3, 3 }, { 2, 1 }, { 1, 1 }, { 3, 2 } }, loops);
        ChainStore chainStore;
        chainStore.store (chain);

        const int bars = 20;
        const auto total = (juce::int64) (bars * barSamples) - 1;
        const auto expected = sortedBySample (expectedHits (store, chain, bars, bpm, rate));
        ASSERT_GT (expected.size(), 100u);

        for (const auto& blocks : { blocksOf (1), blocksOf (64), blocksOf (4096), randomBlocks (7) })
            EXPECT_EQ (sortedBySample (play (store, steadyHost (bpm, rate), rate, total, blocks, 0, nullptr, &chainStore)), expected);
    }
}

TEST (SequencerChain, ALoopAcrossTwoEntriesWithEndsOffTheGridPlaysEveryPassAlike)
{
    // Across bars 1 and 2; at 48 kHz no hit falls half way between two samples, where rounding
    // could go either way from one pass to the next.
    const double rate = 48000.0, bpm = 120.0, loopStart = 3.3, loopEnd = 5.3;
    const auto perQuarter = 60.0 * rate / bpm;
    PatternStore store;
    storeChainPatterns (store);
    ChainStore chainStore;
    chainStore.store (chainOf ({ { 1, 1 }, { 0, 1 } }));

    const auto host = [=] (juce::int64 sample)
    {
        const auto ppq = (double) sample / perQuarter;
        Transport t;
        t.playing = t.hasPosition = t.looping = true;
        t.bpm = bpm;
        t.ppq = ppq < loopEnd ? ppq : loopStart + std::fmod (ppq - loopEnd, loopEnd - loopStart);
        t.loopStart = loopStart;
        t.loopEnd = loopEnd;
        return t;
    };

    const int passes = 5;
    const auto passSamples = (loopEnd - loopStart) * perQuarter;
    const auto firstWrap = loopEnd * perQuarter;
    const auto total = (juce::int64) (firstWrap + passes * passSamples);

    for (const auto blocks : { 1, 300, 4096 })
    {
        SCOPED_TRACE (blocks);
        const auto hits = play (store, host, rate, total, blocksOf (blocks), 0, nullptr, &chainStore);

        // A pass: pattern 2's quarter hit at 4 (bar 1's 4.0 is entry 2's step 1) and the
        // sixteenths of entry 2 from 4.0 to 5.25; from 3.3 to 4 entry 1 has no quarter left.
        std::vector<std::vector<std::pair<int, double>>> perPass ((size_t) passes);

        for (const auto& hit : hits)
        {
            const auto at = (double) hit.sample;

            if (at + 0.5 < firstWrap)
                continue;

            const auto pass = (size_t) std::floor ((at + 0.5 - firstWrap) / passSamples);

            if (pass < perPass.size())
                perPass[pass].push_back ({ hit.pad, std::round (at - firstWrap - (double) pass * passSamples) });
        }

        for (size_t pass = 0; pass < perPass.size(); ++pass)
        {
            EXPECT_EQ (perPass[pass].size(), 6u) << "pass " << pass << ": the sixteenths 4.0 to 5.25, each once";
            EXPECT_EQ (perPass[pass], perPass[0]) << "pass " << pass;
        }
    }
}

TEST (SequencerChain, AChainEditedWhileItPlaysTakesOverAtTheNextBarAndAnEmptyOnePlaysNothing)
{
    const double rate = 48000.0, bpm = 120.0;
    const auto barSamples = (juce::int64) (4.0 * 60.0 * rate / bpm);
    PatternStore store;
    storeChainPatterns (store);
    ChainStore chainStore;
    chainStore.store (chainOf ({ { 0, 4 } }));

    Sequencer sequencer;
    sequencer.prepare (rate);
    const auto host = steadyHost (bpm, rate);
    auto hits = play (store, host, rate, barSamples + barSamples / 2, blocksOf (500), 0, &sequencer, &chainStore);

    // Half way through bar 2 the chain becomes pattern 2 alone: bar 2 ends on pattern 1.
    chainStore.store (chainOf ({ { 1, 4 } }));
    std::vector<Hit> later;

    for (juce::int64 at = barSamples + barSamples / 2; at < 3 * barSamples; at += 500)
        for (const auto& trigger : sequencer.process (host (at), 500, store, 0, &chainStore))
            later.push_back ({ trigger.pad, at + trigger.sampleOffset, trigger.velocity });

    for (const auto& hit : later)
        EXPECT_EQ (hit.pad, hit.sample < 2 * barSamples ? 0 : 1) << hit;

    EXPECT_EQ (std::count_if (later.begin(), later.end(), [] (const Hit& h) { return h.pad == 1; }), 4);

    // A chain with no entries plays nothing, whatever pattern is asked for.
    ChainStore empty;
    EXPECT_TRUE (play (store, host, rate, 2 * barSamples, blocksOf (256), 0, nullptr, &empty).empty());
}

//==============================================================================
// Humanize: random from bar to bar, the same every time a bar plays.

namespace
{
/** Every sixteenth of pad 1 and every eighth of pad 2, ratcheted in two, humanized. */
void storeHumanized (PatternStore& store, int velocitySpread, int timingSpread)
{
    auto pattern = everyStep (100);
    pattern.rows[1].length = 2;
    pattern.rows[1].steps[0] = { 80, 2, 100 };
    pattern.humanize = { velocitySpread, timingSpread, 7 };
    store.store (0, pattern);
}
} // namespace

TEST (SequencerHumanize, BarsDifferButEachPlaysTheSameOnEveryRenderAtEveryBlockSize)
{
    const double rate = 48000.0, bpm = 125.0;
    const auto perQuarter = 60.0 * rate / bpm;
    PatternStore store;
    storeHumanized (store, Pattern::maxVelocitySpread, Pattern::maxTimingSpread);

    const auto bars = (juce::int64) (32 * 4 * perQuarter);   // 32 bars, 1,024 hits
    const auto total = bars + 2000;                           // and the last hits' delays
    const auto reference = sortedBySample (play (store, steadyHost (bpm, rate), rate, total, blocksOf (256)));

    // Not one hit lost or doubled whatever the blocks, each on the same sample at the same velocity.
    for (const auto& blocks : { blocksOf (1), blocksOf (64), blocksOf (4096), randomBlocks (3) })
        EXPECT_EQ (sortedBySample (play (store, steadyHost (bpm, rate), rate, total, blocks)), reference);

    // Every hit within its spread: up to 20 ms late, its velocity within 25 % of the step's.
    std::vector<Hit> straight;
    {
        PatternStore plain;
        storeHumanized (plain, 0, 0);
        straight = sortedBySample (play (plain, steadyHost (bpm, rate), rate, bars, blocksOf (256)));
    }

    ASSERT_GE (straight.size(), 1000u);
    std::set<juce::int64> delays;

    // Each pad's hits in order, matched with the straight ones.
    for (int pad = 0; pad < 2; ++pad)
    {
        std::vector<Hit> humanized, plainHits;

        for (const auto& h : reference)
            if (h.pad == pad)
                humanized.push_back (h);

        for (const auto& h : straight)
            if (h.pad == pad)
                plainHits.push_back (h);

        ASSERT_GE (humanized.size(), plainHits.size());

        for (size_t i = 0; i < plainHits.size(); ++i)
        {
            const auto late = humanized[i].sample - plainHits[i].sample;
            EXPECT_TRUE (late >= 0 && late <= (juce::int64) std::llround (0.020 * rate)) << "hit " << i << " is " << late << " samples late";
            EXPECT_NEAR (humanized[i].velocity, plainHits[i].velocity, 0.25 * plainHits[i].velocity + 0.5);
            delays.insert (late);
        }
    }

    EXPECT_GT (delays.size(), 100u) << "the hits spread";

    // Bar 2 is not bar 1 again.
    const auto barSamples = (juce::int64) std::llround (4 * perQuarter);
    std::vector<std::pair<juce::int64, int>> firstBar, secondBar;

    for (const auto& h : reference)
    {
        if (h.sample < barSamples)
            firstBar.push_back ({ h.sample, h.velocity });
        else if (h.sample < 2 * barSamples)
            secondBar.push_back ({ h.sample - barSamples, h.velocity });
    }

    EXPECT_NE (firstBar, secondBar);
}

TEST (SequencerHumanize, ALoopOfOneBarPlaysTheSamePassEveryTimeAtSlowAndFastTempos)
{
    for (const auto bpm : { 20.0, 300.0 })
    {
        SCOPED_TRACE (bpm);
        const double rate = 44100.0, loopStart = 8.0, loopEnd = 12.0;   // bar 3
        const auto perQuarter = 60.0 * rate / bpm;
        PatternStore store;
        storeHumanized (store, 20, 15);

        const auto host = [=] (juce::int64 sample)
        {
            Transport t;
            t.playing = t.hasPosition = t.looping = true;
            t.bpm = bpm;
            t.ppq = loopStart + std::fmod ((double) sample / perQuarter, loopEnd - loopStart);
            t.loopStart = loopStart;
            t.loopEnd = loopEnd;
            return t;
        };

        const int passes = bpm < 100.0 ? 2 : 10;
        const auto passSamples = (juce::int64) std::llround ((loopEnd - loopStart) * perQuarter);
        const auto hits = play (store, host, rate, passes * passSamples, blocksOf (512));
        std::vector<std::vector<std::pair<juce::int64, int>>> perPass ((size_t) passes);

        for (const auto& h : hits)
            if (h.sample / passSamples < passes)
                perPass[(size_t) (h.sample / passSamples)].push_back ({ h.sample % passSamples, h.velocity + 1000 * h.pad });

        // A pass's hits that the next pass's start catches late are held across the wrap: only
        // those of the last pass may still be waiting.
        for (int pass = 1; pass + 1 < passes; ++pass)
            EXPECT_EQ (perPass[(size_t) pass], perPass[1]) << "pass " << pass;

        EXPECT_EQ (perPass[1].size(), 32u) << "sixteen sixteenths and eight eighths in two hits";
    }
}

TEST (SequencerChain, EveryBarFindsItsEntryInTheLongestChainAndAJumpBackLandsInItsEntry)
{
    // 64 entries of 64 bars: bar 4095 is the last entry's last; past it, round again or held.
    auto longest = chainOf ({});

    for (int i = 0; i < Chain::maxEntries; ++i)
        longest.entries[(size_t) longest.size++] = { i % numPatterns, Chain::maxBars };

    struct Case { long long bar; bool loops; int entry; long long firstBar; };
    const Case cases[] {
        { -3, true, 0, 0 },   { 0, true, 0, 0 },        { 63, true, 0, 0 },        { 64, true, 1, 64 },
        { 4095, true, 63, 4032 }, { 4096, true, 0, 4096 }, { 4096 * 1000 + 65, true, 1, 4096 * 1000 + 64 },
        { 4096, false, 63, 4032 }, { 1000000000, false, 63, 4032 },
    };

    for (const auto& c : cases)
    {
        longest.loops = c.loops;
        const auto place = longest.placeOf (c.bar);
        EXPECT_EQ (place.entry, c.entry) << "bar " << c.bar;
        EXPECT_EQ (place.firstBar, c.firstBar) << "bar " << c.bar;
    }

    EXPECT_EQ (chainOf ({}).placeOf (5).entry, -1) << "an empty chain has no entry";

    // A host that jumps back into the middle of entry 2 (bar 2 of its 3) plays entry 2's step
    // of that bar: the six-step row counted from the entry's start at bar 1.
    const double rate = 48000.0, bpm = 120.0;
    const auto perQuarter = 60.0 * rate / bpm;
    PatternStore store;
    storeChainPatterns (store);
    ChainStore chainStore;
    chainStore.store (chainOf ({ { 0, 1 }, { 3, 3 } }));

    Sequencer sequencer;
    sequencer.prepare (rate);
    auto host = steadyHost (bpm, rate);
    play (store, host, rate, (juce::int64) (13.0 * perQuarter), blocksOf (480), 0, &sequencer, &chainStore);

    Transport jumped = host (0);
    jumped.ppq = 8.0;   // bar 2, entry 2's seventeenth step: 16 % 6 = 4, off
    const auto atJump = sequencer.process (jumped, 480, store, 0, &chainStore);
    EXPECT_TRUE (atJump.empty());

    jumped.ppq = 8.0 + 480.0 / perQuarter;
    std::vector<int> velocities;

    for (int block = 0; block < 70; ++block, jumped.ppq += 480.0 / perQuarter)
        for (const auto& trigger : sequencer.process (jumped, 480, store, 0, &chainStore))
            velocities.push_back (trigger.velocity);

    // Up to 9.42 quarters: steps 18 and 19 of the entry (8.5 and 8.75) are the row's first two.
    EXPECT_EQ (velocities, (std::vector<int> { 80, 70 }));
}

TEST (SequencerChain, PlayWithTheHostStoppedPlaysTheChainFromItsStart)
{
    // Pattern 2 (the quarters on pad 2) first, then pattern 1: PLAY starts with pattern 2's hit.
    ZumbeloProcessor synth;
    storeChainPatterns (synth.engine.patterns);
    synth.machine().patterns().editChain (chainOf ({ { 1, 1 }, { 0, 1 } }), "chain");
    testing_audio::setParameter (synth, "chain", 1.0f);
    synth.prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    synth.processBlock (block, midi);   // stopped: nothing
    EXPECT_EQ (synth.machine().playingPosition().entry, -1);

    synth.machine().playClock (true);
    synth.processBlock (block, midi);
    const auto position = synth.machine().playingPosition();
    EXPECT_EQ (position.entry, 0);
    EXPECT_EQ (position.pattern, 1);
    EXPECT_EQ (position.step, 0);
    EXPECT_GT (block.getMagnitude (0, 480), 0.01f) << "pattern 2's first quarter";
}
