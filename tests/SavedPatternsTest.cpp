// The patterns in the saved state: written only for a project that uses the sequencer, read
// back exactly, and odd documents read safely; and the chain, likewise.

#include "AudioTestHelpers.h"
#include "SavedState.h"
#include "state/SavedChain.h"
#include "state/SavedPatterns.h"

#include <gtest/gtest.h>

namespace
{
using saved_state::restore;
// Each call asks the processor for its state afresh, so comparing two results compares whole saved
// blocks, byte for byte, not single settings.
const auto saved = saved_state::save;

/** Patterns that use every kind of value somewhere. */
SavedPatterns::Bank busyBank()
{
    // Patterns not touched below keep their defaults, and the round trip has to bring those back
    // as well.
    SavedPatterns::Bank bank {};
    auto& first = bank[0];
    // A step is its velocity, the number of hits it is split into and its chance in percent:
    // velocity 127, one hit, 100 %.
    first.rows[0].steps[0] = { 127, 1, 100 };
    first.rows[0].steps[4] = { 100, 3, 100 };
    first.rows[1].steps[2] = { 64, 1, 35 };
    first.rows[1].length = 7;

    // The last step of the last row of the last pattern, so numbering that slips by one on the way
    // out or back shows up.
    auto& last = bank[15];
    last.stepLength = StepLength::sixteenthTriplet;
    last.swing = 62;
    last.rows[7].length = 64;
    last.rows[7].steps[63] = { 1, 4, 1 };
    // Both spreads are at their limits, and the seed is above 2147483647, so reading it through a
    // signed 32-bit int would change it.
    last.humanize = { Pattern::maxVelocitySpread, Pattern::maxTimingSpread, 4000000000u };
    bank[3].humanize = { 0, 7, 0 };   // humanized, with no step yet

    bank[9].rows[3].length = 13;   // no step, but a length of its own
    return bank;
}
} // namespace

TEST (SavedPatterns, AProjectThatNeverUsedTheSequencerSavesWhatItAlwaysSaved)
{
    ZumbeloProcessor fresh;
    const auto freshBlock = saved (fresh);

    // The sequencer switched on and off again, another pattern chosen, a length changed: no step.
    ZumbeloProcessor tried;
    testing_audio::setParameter (tried, "seq", 1.0f);
    testing_audio::setParameter (tried, "seq", 0.0f);
    testing_audio::setParameter (tried, "pattern", 4.0f);
    tried.machine().patterns().setTempo (90.0);
    // This is a copy: the shorter row reaches the processor only through restore. Restore takes
    // the tempo too, so the present one is handed back to keep the 90 set above.
    auto bank = tried.machine().patterns().all();
    bank[2].rows[0].length = 5;
    tried.machine().patterns().restore (bank, tried.machine().patterns().tempo());

    // Pattern 4, tempo 90 and the row of 5 must all be absent from the save. In busyBank a length
    // without a step does come back, because other patterns there hold steps.
    EXPECT_EQ (saved (tried), freshBlock);
}

TEST (SavedPatterns, PatternsAndTheSequencerComeBackExactly)
{
    ZumbeloProcessor source;
    source.machine().patterns().restore (busyBank(), source.machine().patterns().tempo());
    // The parameter counts patterns from 1, so 16 chooses bank[15].
    testing_audio::setParameter (source, "pattern", 16.0f);
    source.machine().patterns().setTempo (96.5);
    const auto block = saved (source);

    ZumbeloProcessor other;
    // Emptying the bank first means that the patterns found below can only have come from the
    // block.
    other.machine().patterns().restore ({}, other.machine().patterns().tempo());
    restore (other, block);

    const auto bank = other.machine().patterns().all();
    const auto expected = busyBank();

    for (size_t i = 0; i < bank.size(); ++i)
    {
        SCOPED_TRACE ("pattern " + std::to_string (i + 1));
        EXPECT_EQ (bank[i].stepLength, expected[i].stepLength);
        EXPECT_EQ (bank[i].swing, expected[i].swing);
        EXPECT_TRUE (bank[i].humanize == expected[i].humanize);

        for (size_t pad = 0; pad < Pattern::numPads; ++pad)
        {
            EXPECT_EQ (bank[i].rows[pad].length, expected[i].rows[pad].length) << "pad " << pad + 1;
            // The whole array is compared, so steps lying beyond the row's length count too.
            EXPECT_TRUE (bank[i].rows[pad].steps == expected[i].rows[pad].steps) << "pad " << pad + 1;
        }
    }

    EXPECT_EQ (other.parameters.pattern.load(), 16);
    EXPECT_EQ (other.machine().patterns().tempo(), 96.5);
    // Catches a value that passes the comparisons above but would be written differently the next
    // time.
    EXPECT_EQ (saved (other), block) << "a second save writes the same";

    // A project from before the sequencer leaves no pattern behind, and the sequencer as it was then.
    testing_audio::setParameter (other, "seq", 1.0f);
    // A fresh processor serves as the older project, since the test above shows that an unused
    // sequencer adds nothing to a save. By now the other one holds busyBank, pattern 16, tempo
    // 96.5 and a running sequencer, so each of them has something to reset.
    ZumbeloProcessor old;
    restore (other, saved (old));
    EXPECT_FALSE (SavedPatterns::isInUse (other.machine().patterns().all(), other.parameters.isSeq.load()));
    EXPECT_EQ (other.parameters.pattern.load(), 1);
    EXPECT_EQ (other.machine().patterns().tempo(), ClockTempo::initial);
}

TEST (SavedPatterns, OddDocumentsReadSafely)
{
    struct Case
    {
        const char* what;
        const char* patterns;
        // A std::function lets one table hold both the checks that capture nothing and those that
        // capture rowOf by reference; rowOf is declared before the table and so outlives it.
        std::function<void (const SavedPatterns::Bank&)> check;
    };

    const auto rowOf = [] (const SavedPatterns::Bank& bank) { return bank[0].rows[0]; };

    // Patterns and pads are numbered from 1 in the document: number 1, pad 1 is bank[0].rows[0].
    // Numbers outside the bank or the pads are dropped, not moved to the nearest one, whereas
    // values inside a row are limited to their range. A step is a velocity, then optionally x and
    // its hits, then p and its chance, in that order, so 100p50x2 gives no step at all.
    const std::vector<Case> cases {
        { "numbers out of range", R"(<Pattern number="0"><Row pad="1" steps="100"/></Pattern><Pattern number="17"/>)",
          [] (const SavedPatterns::Bank& bank) { EXPECT_FALSE (SavedPatterns::isInUse (bank, false)); } },
        { "values beyond their ranges", R"(<Pattern number="1" stepLength="1/5" swing="99"><Row pad="1" length="500" steps="300 100x9 100p0 5x0p200"/></Pattern>)",
          [&] (const SavedPatterns::Bank& bank)
          {
              // 1/5 is no known step length and falls back to sixteenths, while a swing of 99 is a
              // number and is only brought down to the limit.
              EXPECT_EQ (bank[0].stepLength, StepLength::sixteenth);
              EXPECT_EQ (bank[0].swing, Pattern::maxSwing);
              EXPECT_EQ (rowOf (bank).length, Pattern::maxSteps);
              // 300 becomes 127, and the parts left out read as one hit at 100 %.
              EXPECT_TRUE (rowOf (bank).steps[0] == (Step { 127, 1, 100 }));
              EXPECT_TRUE (rowOf (bank).steps[1] == (Step { 100, 4, 100 }));
              // A chance of 0 is raised to 1, so the step stays on.
              EXPECT_TRUE (rowOf (bank).steps[2] == (Step { 100, 1, 1 }));
              EXPECT_TRUE (rowOf (bank).steps[3] == (Step { 5, 1, 100 }));
          } },
        { "steps that are no steps", R"(<Pattern number="1"><Row pad="1" length="16" steps="x2 abc 100p50x2 -5 1e2 0x3 ,"/></Pattern>)",
          [&] (const SavedPatterns::Bank& bank) { EXPECT_FALSE (SavedPatterns::isInUse (bank, false)); } },
        { "more steps than a row holds", R"(<Pattern number="2"><Row pad="8" length="0" steps=")"
                                          "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "
                                          "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\"/></Pattern>",
          [] (const SavedPatterns::Bank& bank)
          {
              // A length of 0 is raised to 1, which also keeps a remainder by the row's length
              // defined.
              EXPECT_EQ (bank[1].rows[7].length, 1);
              // Steps are kept up to the 64th even though the row plays just one; those listed
              // after it are dropped.
              EXPECT_TRUE (bank[1].rows[7].steps[63].isOn());
          } },
        { "rows of pads that do not exist", R"(<Pattern number="3"><Row pad="0" steps="9"/><Row pad="9" steps="9"/></Pattern>)",
          [] (const SavedPatterns::Bank& bank) { EXPECT_FALSE (SavedPatterns::isInUse (bank, false)); } },
        { "humanize beyond its ranges", R"(<Pattern number="1" humanize="90 -3" seed="x"/><Pattern number="2" humanize="12"/>)",
          [] (const SavedPatterns::Bank& bank)
          {
              // 90 is limited to the widest spread, -3 is raised to 0, and a seed that is no
              // number reads as 0.
              EXPECT_TRUE (bank[0].humanize == (Pattern::Humanize { Pattern::maxVelocitySpread, 0, 0 }));
              EXPECT_TRUE (bank[1].humanize == (Pattern::Humanize { 12, 0, 0 }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto document = juce::parseXML (juce::String ("<Zumbelo><Patterns>") + c.patterns + "</Patterns></Zumbelo>");
        // parseXML gives null for text that is not well formed, and the next line dereferences the
        // result. A failure here ends the whole test, leaving the later cases unrun.
        ASSERT_NE (document, nullptr);
        c.check (SavedPatterns::read (*document));
    }
}

TEST (SavedPatterns, TheClocksTempoIsReadIntoItsRange)
{
    struct Case { const char* tempo; double expected; };
    // Numbers out of range, infinity included, go to the nearer end. What is no number, "nan"
    // among them, gives the initial tempo, as neither end is nearer.
    const Case cases[] { { "133.25", 133.25 }, { "500", ClockTempo::highest }, { "-7", ClockTempo::lowest }, { "inf", ClockTempo::highest },
                         { "nan", ClockTempo::initial }, { "fast", ClockTempo::initial }, { "", ClockTempo::initial } };

    for (const auto& c : cases)
    {
        const auto document = juce::parseXML (juce::String ("<Zumbelo><Patterns tempo=\"") + c.tempo + "\"/></Zumbelo>");
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (SavedPatterns::readTempo (*document), c.expected) << c.tempo;
    }
}

//==============================================================================
TEST (SavedChain, AChainComesBackExactlyAndOneNeverMadeSavesNothing)
{
    ZumbeloProcessor fresh;
    const auto freshBlock = saved (fresh);

    // Made and emptied again, switched on and off again: what a fresh instance saves.
    ZumbeloProcessor tried;
    Chain chain;
    // Pattern index 3, the fourth pattern, for 8 bars. The entry counts only once size is set to
    // include it.
    chain.entries[0] = { 3, 8 };
    chain.size = 1;
    tried.machine().patterns().editChain (chain, "chain");
    tried.machine().patterns().editChain (Chain {}, "chain");
    testing_audio::setParameter (tried, "chain", 1.0f);
    testing_audio::setParameter (tried, "chain", 0.0f);
    EXPECT_EQ (saved (tried), freshBlock);

    // Every entry a chain can hold, the longest, the last pattern, held at its end.
    Chain full;
    // Holding has to be written out, because a chain without an end attribute reads as looping.
    full.loops = false;

    // Patterns go round by remainder and bars run from 1 to 5, apart from the first entry's
    // maximum: entry 17 is pattern index 1 for 1 + 17 % 5 = 3 bars.
    for (int i = 0; i < Chain::maxEntries; ++i)
        full.entries[(size_t) full.size++] = { i % numPatterns, i == 0 ? Chain::maxBars : 1 + i % 5 };

    ZumbeloProcessor source;
    source.machine().patterns().editChain (full, "chain");
    testing_audio::setParameter (source, "chain", 1.0f);
    const auto block = saved (source);

    ZumbeloProcessor other;
    restore (other, block);
    EXPECT_TRUE (other.machine().patterns().chain() == full);
    EXPECT_TRUE (other.engine.chain.load() == full) << "the engine plays what was restored";
    EXPECT_TRUE (other.parameters.isChain.load());
    EXPECT_EQ (saved (other), block);

    // A project from before chains switches a chain that was on off, and empties it.
    restore (other, freshBlock);
    // The processor still holds the full chain, switched on, so a restore that skipped a missing
    // chain would fail here.
    EXPECT_TRUE (other.machine().patterns().chain().isEmpty());
    EXPECT_FALSE (other.parameters.isChain.load());
}

TEST (SavedChain, OddChainsReadSafely)
{
    // Expected entries use pattern indices from 0, while the document counts from 1: pattern="4"
    // is entry pattern 3. Looping is the default expected, also for an end value that is not
    // known.
    struct Case
    {
        const char* what;
        juce::String chain;
        std::vector<Chain::Entry> entries;
        bool loops = true;
    };

    juce::String tooMany;

    for (int i = 0; i < Chain::maxEntries + 6; ++i)
        tooMany << "<Entry pattern=\"2\" bars=\"3\"/>";

    // Entries out of range are kept and limited, unlike patterns with such numbers: pattern 0 for
    // 0 bars becomes the first pattern for 1 bar, and 99 becomes index 15. Missing or unreadable
    // values give the first pattern for 1 bar, and elements other than Entry are passed over
    // without taking a place.
    const std::vector<Case> cases {
        { "values beyond their ranges", R"(<Chain end="hold"><Entry pattern="0" bars="0"/><Entry pattern="99" bars="500"/></Chain>)",
          { { 0, 1 }, { 15, Chain::maxBars } }, false },
        { "values that are no numbers", R"(<Chain end="sideways"><Entry pattern="x" bars=""/><Entry/></Chain>)",
          { { 0, 1 }, { 0, 1 } } },
        { "more entries than a chain holds", "<Chain>" + tooMany + "</Chain>",
          std::vector<Chain::Entry> ((size_t) Chain::maxEntries, { 1, 3 }) },
        { "other elements inside", R"(<Chain><Pattern number="3"/><Entry pattern="4" bars="2"/></Chain>)", { { 3, 2 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto document = juce::parseXML ("<Zumbelo>" + c.chain + "</Zumbelo>");
        ASSERT_NE (document, nullptr);
        const auto chain = SavedChain::read (*document);
        // Checked before the entries, since the loop below runs over the expected count and would
        // not notice extra ones.
        ASSERT_EQ (chain.size, (int) c.entries.size());
        EXPECT_EQ (chain.loops, c.loops);

        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_TRUE (chain.entries[i] == c.entries[i]) << "entry " << i;
    }
}
