// A pattern as a Standard MIDI File, read back as a DAW would read it: notes, ticks with swing,
// triplets and ratchets, the pass of the longest row, and the file's tempo and metre.

#include "engine/Sequencer.h"
#include "state/PatternMidiFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace
{
// Indexed by pad. The eight notes differ, so the note of a hit tells which pad it came from.
const std::array<int, Pattern::numPads> notes { 36, 38, 40, 41, 43, 45, 47, 48 };

// One note-on reduced to what the tests compare. Equality and PrintTo let a whole vector of hits
// go into one EXPECT_EQ and be printed when it fails.
struct Hit
{
    int note, tick, velocity;
    bool operator== (const Hit& o) const { return std::tie (note, tick, velocity) == std::tie (o.note, o.tick, o.velocity); }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Hit.
void PrintTo (const Hit& h, std::ostream* os) { *os << "{note " << h.note << ", tick " << h.tick << ", velocity " << h.velocity << "}"; }

/** The file as written to disk and read back. */
juce::MidiFile readBack (const Pattern& pattern, double bpm = 120.0)
{
    // The stream below is opened without copying, so these bytes must outlive it.
    const auto bytes = pattern_midi::toBytes (pattern, notes, bpm, "Pattern 1");
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;
    // EXPECT and not ASSERT, as a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE (file.readFrom (in));
    return file;
}

// The reference points into the file, so the caller must keep the file in a variable for as long
// as it uses the track.
const juce::MidiMessageSequence& onlyTrack (const juce::MidiFile& file)
{
    EXPECT_EQ (file.getNumTracks(), 1);
    return *file.getTrack (0);
}

// Keeps the order of the file, so hits on the same tick are compared in the order they were
// written. A note-on with velocity 0 counts as a note-off in JUCE and is left out.
std::vector<Hit> hitsOf (const juce::MidiFile& file)
{
    std::vector<Hit> hits;

    for (const auto* event : onlyTrack (file))
        if (event->message.isNoteOn())
            hits.push_back ({ event->message.getNoteNumber(), (int) event->message.getTimeStamp(), event->message.getVelocity() });

    return hits;
}

// Returns -1 when the track has no end marker, which no expected length can equal.
int endOfTrackTick (const juce::MidiFile& file)
{
    for (const auto* event : onlyTrack (file))
        if (event->message.isEndOfTrackMetaEvent())
            return (int) event->message.getTimeStamp();

    return -1;
}

// Each triple is a zero-based pad, a zero-based step and a velocity. Everything else keeps its
// default, including the row lengths of 16, so a case that needs other lengths, swing or ratchets
// sets them on the result. The indices are not checked.
Pattern withSteps (std::initializer_list<std::tuple<int, int, int>> padStepVelocity)
{
    auto pattern = Pattern {};

    for (const auto& [pad, step, velocity] : padStepVelocity)
        pattern.rows[(size_t) pad].steps[(size_t) step].velocity = velocity;

    return pattern;
}

// One row of the table below. The pattern is a function, so a case can adjust what withSteps
// returns before handing it over.
struct Case
{
    const char* what;
    std::function<Pattern()> pattern;
    std::vector<Hit> hits;   // in the file's order
    // The length of the pass in ticks: sixteen 1/16 steps of 120 make 1920, sixteen 1/16 triplets
    // of 80 make 1280.
    int endTick;
};

// At 480 ticks a quarter a 1/16 step is 120 ticks, a pair of them 240.
const Case cases[] {
    { "each pad on its own note, at its velocity, one pass of 16 steps",
      [] { return withSteps ({ { 0, 0, 100 }, { 1, 4, 127 }, { 7, 15, 1 } }); },
      { { 36, 0, 100 }, { 38, 480, 127 }, { 48, 1800, 1 } }, 1920 },
    { "rows of 7 and 16 make a pass of 16, the row of 7 repeating inside it",
      [] { auto p = withSteps ({ { 0, 0, 100 }, { 1, 0, 90 } }); p.rows[0].length = 7; return p; },
      { { 36, 0, 100 }, { 38, 0, 90 }, { 36, 840, 100 }, { 36, 1680, 100 } }, 1920 },
    { "the longest row that plays sets the pass; a longer silent row does not",
      [] { auto p = withSteps ({ { 2, 11, 100 } }); p.rows[2].length = 12; p.rows[5].length = 64;
           // Shortens the rows other than 2 and 5, leaving 12 steps that play against 64 silent
           // ones. The pass is 12 * 120 = 1440 ticks; counting the silent row would make it 7680.
           for (auto k : { 0, 1, 3, 4, 6, 7 }) p.rows[(size_t) k].length = 5;
           return p; },
      { { 40, 1320, 100 } }, 1440 },
    { "an empty pattern lasts its longest row",
      [] { auto p = Pattern {}; p.rows[3].length = 20; return p; },
      {}, 2400 },
    { "swing of 75 % delays every second step to three quarters of its pair",
      [] { auto p = withSteps ({ { 0, 1, 100 }, { 0, 2, 100 }, { 0, 3, 100 } }); p.swing = 75; return p; },
      { { 36, 180, 100 }, { 36, 240, 100 }, { 36, 420, 100 } }, 1920 },
    { "1/8 triplets: three steps to a quarter",
      [] { auto p = withSteps ({ { 0, 3, 100 }, { 0, 5, 100 } }); p.stepLength = StepLength::eighthTriplet;
           // A quarter of 480 ticks holds three steps of 160, so step 3 is at 480, step 5 at 800,
           // and six steps end at 960.
           for (auto& r : p.rows) r.length = 6;
           return p; },
      { { 36, 480, 100 }, { 36, 800, 100 } }, 960 },
    { "1/16 triplets with swing: the second step of a pair starts at the swing's share",
      [] { auto p = withSteps ({ { 0, 1, 100 } }); p.stepLength = StepLength::sixteenthTriplet; p.swing = 60; return p; },
      { { 36, 96, 100 } }, 1280 },
    { "ratchets divide their swung step evenly",
      [] { auto p = withSteps ({ { 0, 0, 100 }, { 1, 1, 80 } }); p.rows[0].steps[0].ratchets = 3; p.rows[1].steps[1].ratchets = 2;
           // Swing splits the pair of 240 ticks into 180 and 60. Three ratchets in the first step
           // are 60 apart, at 0, 60 and 120; two in the second are 30 apart, at 180 and 210.
           p.swing = 75; return p; },
      { { 36, 0, 100 }, { 36, 60, 100 }, { 36, 120, 100 }, { 38, 180, 80 }, { 38, 210, 80 } }, 1920 },
    { "a step that plays half the time is written as playing",
      [] { auto p = withSteps ({ { 4, 8, 100 } }); p.rows[4].steps[8].probability = 50; return p; },
      { { 43, 960, 100 } }, 1920 },
};

TEST (PatternMidiFile, AFreshPatternHasEveryRowAtTheDefaultLengthWithPlainSteps)
{
    // This file's tests once saw GCC 12 at -O3 leave rows 4 to 8 of Pattern {} at length 0.
    const auto pattern = Pattern {};

    for (const auto& row : pattern.rows)
    {
        EXPECT_EQ (row.length, Pattern::defaultLength);
        // Looks at every stored step, also those past the row's length, which would come into play
        // if the row were made longer.
        EXPECT_TRUE (std::all_of (row.steps.begin(), row.steps.end(), [] (const Step& s) { return s == Step {}; }));
    }

    // The fields are velocity, ratchets and probability, so a plain step is off, hits once and has
    // full probability. The extra parentheses keep the macro from splitting its argument at the
    // commas.
    EXPECT_TRUE (Step {} == (Step { 0, 1, 100 }));
}

TEST (PatternMidiFile, HitsLandOnTheirNotesAndTicks)
{
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        const auto file = readBack (row.pattern());
        // The ticks in the table mean nothing at another resolution, so this is checked as well as
        // the hits.
        EXPECT_EQ (file.getTimeFormat(), pattern_midi::ticksPerQuarter);
        EXPECT_EQ (hitsOf (file), row.hits);
        EXPECT_EQ (endOfTrackTick (file), row.endTick);
    }
}

TEST (PatternMidiFile, EachNoteLastsUntilItsPadHitsAgainAndTheLastUntilThePassEnds)
{
    // A note-off releases a pad, so each sound plays as long as it does from the sequencer.
    auto pattern = withSteps ({ { 0, 0, 100 }, { 0, 1, 100 }, { 0, 15, 100 }, { 3, 4, 80 } });
    // Step 1 spans ticks 120 to 240, so its four ratchets start 30 ticks apart. The last, at 210,
    // rings on until step 15 at 1800.
    pattern.rows[0].steps[1].ratchets = 4;
    auto file = readBack (pattern);
    // A copy, because onlyTrack returns a const reference and matching the note-offs changes the
    // sequence. The matching fills noteOffObject, which the loop below reads.
    auto track = onlyTrack (file);
    track.updateMatchedPairs();

    struct Expected { int note; double on, off; };
    // Sorted by note and then by start, the order that the found notes are brought into before the
    // comparison.
    const Expected expected[] { { 36, 0, 120 }, { 36, 120, 150 }, { 36, 150, 180 }, { 36, 180, 210 }, { 36, 210, 1800 },
                             { 36, 1800, 1920 }, { 41, 480, 1920 } };
    std::vector<Expected> found;

    for (const auto* event : track)
    {
        if (! event->message.isNoteOn())
            continue;

        // Fatal, since the note-off is dereferenced two lines further on.
        ASSERT_NE (event->noteOffObject, nullptr);
        EXPECT_EQ (event->message.getChannel(), pattern_midi::drumChannel);
        found.push_back ({ event->message.getNoteNumber(), event->message.getTimeStamp(), event->noteOffObject->message.getTimeStamp() });
    }

    std::sort (found.begin(), found.end(), [] (const Expected& a, const Expected& b) { return std::tie (a.note, a.on) < std::tie (b.note, b.on); });
    // Fatal, so that the loop below never indexes past the shorter of the two lists.
    ASSERT_EQ (found.size(), std::size (expected));

    for (size_t i = 0; i < found.size(); ++i)
    {
        EXPECT_EQ (found[i].note, expected[i].note) << "note " << i;
        EXPECT_EQ (found[i].on, expected[i].on) << "note " << i;
        EXPECT_EQ (found[i].off, expected[i].off) << "note " << i;
    }

    // getEndTime is the time of the last event, so this fails if a note-off lies behind the end
    // marker.
    EXPECT_LE (track.getEndTime(), endOfTrackTick (file)) << "the last note ends inside the pass";
}

TEST (PatternMidiFile, CarriesTheClocksTempoA44MetreAndTheName)
{
    for (const auto bpm : { 20.0, 93.5, 120.0, 300.0 })
    {
        SCOPED_TRACE (bpm);
        const auto file = readBack (withSteps ({ { 0, 0, 100 } }), bpm);
        // Counted, so that a repeated tempo or metre event fails as surely as an absent one.
        int tempos = 0, metres = 0;
        juce::String name;

        for (const auto* event : onlyTrack (file))
        {
            const auto& m = event->message;

            if (m.isTempoMetaEvent())
            {
                ++tempos;
                EXPECT_EQ (m.getTimeStamp(), 0.0);
                // A MIDI file stores the tempo as whole microseconds per quarter. 93.5 BPM is
                // 641711.2 of them, which cannot come back exactly, hence the tolerance.
                EXPECT_NEAR (60.0 / m.getTempoSecondsPerQuarterNote(), bpm, 1.0e-3);
            }
            else if (m.isTimeSignatureMetaEvent())
            {
                ++metres;
                int numerator = 0, denominator = 0;
                m.getTimeSignatureInfo (numerator, denominator);
                EXPECT_EQ (numerator, 4);
                EXPECT_EQ (denominator, 4);
            }
            else if (m.isTrackNameEvent())
            {
                name = m.getTextFromTextMetaEvent();
            }
        }

        EXPECT_EQ (tempos, 1);
        EXPECT_EQ (metres, 1);
        EXPECT_EQ (name, "Pattern 1");
    }
}
} // namespace

TEST (PatternMidiFile, AChainIsWrittenOnceThroughEachEntryFromItsOwnFirstStep)
{
    // Pattern 1: the kick on beats 1 and 3. Pattern 2: the snare on every second eighth of a
    // three-step row, swung, so each entry's count from its own start shows; its second step
    // ratcheted. Entries: pattern 1 for a bar, pattern 2 for two, an empty pattern for a bar.
    std::array<Pattern, numPatterns> patterns {};
    // Eight sixteenths are 960 ticks, so this row plays twice in a bar of 1920 and gives the kicks
    // at 0 and 960.
    patterns[0].rows[0].length = 8;
    patterns[0].rows[0].steps[0].velocity = 110;
    patterns[1].stepLength = StepLength::eighth;
    patterns[1].swing = 60;
    patterns[1].rows[1].length = 3;
    patterns[1].rows[1].steps[1] = { 90, 2, 100 };

    Chain chain;
    // An entry is a zero-based pattern index and a number of bars. Index 5 is a pattern that was
    // left empty.
    for (const auto& entry : { Chain::Entry { 0, 1 }, Chain::Entry { 1, 2 }, Chain::Entry { 5, 1 } })
        chain.entries[(size_t) chain.size++] = entry;

    const auto bytes = pattern_midi::chainToBytes (patterns, chain, notes, 100.0, "Chain");
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));

    // Eighths of 240 ticks in pairs of 480, the first lasting 60 %: step s at 480 (s / 2) + 288
    // for odd s. Entry 2 starts at 1920; its steps 1, 4, 7, 10 and 13 (each ratcheted in two).
    std::vector<Hit> expected { { 36, 0, 110 }, { 36, 960, 110 } };

    // Two bars hold 16 eighths, steps 0 to 15, and the three-step row hits at 1 and every third
    // step after it. Step 16 would already belong to the next entry.
    for (const auto step : { 1, 4, 7, 10, 13 })
    {
        // Step 1 starts at 1920 + 288 = 2208 and lasts 192, so its second ratchet is at 2304. Step
        // 4 starts at 1920 + 960 = 2880 and lasts 288, with its ratchet at 3024.
        const auto start = 1920 + 480 * (step / 2) + (step % 2 == 1 ? 288 : 0);
        const auto length = step % 2 == 1 ? 192 : 288;
        expected.push_back ({ 38, start, 90 });
        expected.push_back ({ 38, start + length / 2, 90 });
    }

    // Both lists are sorted alike, so this test does not depend on the order in which the file
    // holds its hits.
    auto found = hitsOf (file);
    const auto byTick = [] (const Hit& a, const Hit& b) { return std::tie (a.tick, a.note) < std::tie (b.tick, b.note); };
    std::sort (found.begin(), found.end(), byTick);
    std::sort (expected.begin(), expected.end(), byTick);
    EXPECT_EQ (found, expected);
    // One bar, two bars and one bar. The last entry has no notes, so only the end marker shows
    // that its bar was counted.
    EXPECT_EQ (endOfTrackTick (file), 4 * 1920) << "the track is as long as the chain";
}

TEST (PatternMidiFile, AHumanizedPatternIsWrittenAsTheSequencerPlaysIt)
{
    // Two bars of sixteenths on pad 1 (a row of 32), humanized; its pass played by the sequencer
    // from a host at 120 BPM, and written: each note on the tick of its hit's sample, at its velocity.
    Pattern pattern;
    pattern.rows[0].length = 32;

    for (auto& step : pattern.rows[0].steps)
        step.velocity = 90;

    pattern.humanize = { 20, 15, 99 };
    // At 120 BPM a quarter is 24000 samples, so a tick is 50 samples.
    constexpr double rate = 48000.0, bpm = 120.0, samplesPerTick = 60.0 / bpm * rate / pattern_midi::ticksPerQuarter;

    PatternStore store;
    // The same index 3 goes to the store, to the sequencer and to toBytes below; keep the three
    // alike.
    store.store (3, pattern);
    Sequencer sequencer;
    sequencer.prepare (rate);
    std::vector<std::pair<double, int>> played;   // in ticks

    // Four seconds at 120 BPM are eight quarters, which is one pass of the 32 sixteenths.
    for (juce::int64 at = 0; at < (juce::int64) (4.0 * rate); at += 256)
    {
        Transport t;
        t.playing = t.hasPosition = true;
        t.bpm = bpm;
        // Worked out from the absolute sample position for each block, so no rounding error builds
        // up over the run.
        t.ppq = (double) at / (60.0 / bpm * rate);

        // A trigger's offset counts from the start of its block, so the block's own position is
        // added before converting to ticks.
        for (const auto& trigger : sequencer.process (t, 256, store, 3))
            played.push_back ({ (double) (at + trigger.sampleOffset) / samplesPerTick, trigger.velocity });
    }

    const auto bytes = pattern_midi::toBytes (pattern, notes, bpm, "Pattern 4", 3);
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    const auto written = hitsOf (file);

    ASSERT_EQ (written.size(), 32u);
    // The sequencer may have played more hits than the file holds; the loop compares the first 32.
    ASSERT_GE (played.size(), 32u);
    std::set<int> velocities;

    for (size_t i = 0; i < written.size(); ++i)
    {
        // One tick of tolerance, because the file can only hold whole ticks while the played
        // positions fall between them.
        EXPECT_NEAR (written[i].tick, played[i].first, 1.0) << "hit " << i;
        EXPECT_EQ (written[i].velocity, played[i].second) << "hit " << i;
        velocities.insert (written[i].velocity);
    }

    // All steps were set to velocity 90. Without this check the test would also pass if both sides
    // ignored the humanizing.
    EXPECT_GT (velocities.size(), 5u) << "the velocities spread";
}
