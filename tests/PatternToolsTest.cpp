// The pattern tools: Euclidean rhythms, rows shifted, copied, pasted and cleared, patterns
// duplicated; each tool one step of the edit history. No processor.

#include "PatternBankRig.h"
#include "model/PatternTools.h"

#include <gtest/gtest.h>

namespace
{
// Draws a rhythm as x for a hit and a dot for a rest, so that failures can be read and compared
// with the tables.
std::string text (const std::vector<bool>& hits)
{
    std::string s;

    for (const auto hit : hits)
        s += hit ? 'x' : '.';

    return s;
}

/** Whether two rhythms are one necklace: the same but for where they start. */
bool isRotationOf (const std::string& a, const std::string& b)
{
    // Every rotation of b occurs in b written twice: "..x.x..x.x" contains "x.x..". The sizes must
    // match first, since a shorter string could be found there too.
    return a.size() == b.size() && (b + b).find (a) != std::string::npos;
}

// Draws only the steps inside the row's length, so two rows that give the same text may still
// differ in velocities or in the steps behind it.
std::string rowText (const Pattern::Row& row)
{
    std::string s;

    for (int i = 0; i < row.length; ++i)
        s += row.steps[(size_t) i].isOn() ? 'x' : '.';

    return s;
}

// The reverse of rowText: the string's size becomes the row's length, each x a step of velocity
// 90, and the steps beyond the string stay off.
Pattern::Row rowOf (const std::string& steps)
{
    Pattern::Row row;
    row.length = (int) steps.size();

    for (size_t i = 0; i < steps.size(); ++i)
        row.steps[i] = steps[i] == 'x' ? Step { 90 } : Step {};

    return row;
}

// Adds text access to the rig, so the tests can write and read rows as strings.
struct Bank : PatternBankRig
{
    void setRow (int index, int pad, const std::string& steps)
    {
        // Changes a copy and hands it back through edit, which records a step in the history. A
        // test that counts steps has to allow for this one or clear the history first.
        auto p = bank.pattern (index);
        p.rows[(size_t) pad] = rowOf (steps);
        bank.edit (index, p, "row");
    }

    std::string row (int index, int pad) const   { return rowText (bank.pattern (index).rows[(size_t) pad]); }
};
} // namespace

TEST (PatternTools, EuclideanRhythmsAreTheKnownNecklacesWithTheFirstStepAHit)
{
    // Compared as necklaces, since the published forms may start on another hit than the tool
    // does. That the first step is a hit is checked separately, below and in the next test.
    const struct { int hits, steps; const char* necklace; } known[] {
        { 2, 5, "x.x.." }, { 3, 4, "x.xx" }, { 3, 5, "x.x.x" }, { 3, 7, "x.x.x.." }, { 3, 8, "x..x..x." },
        { 4, 7, "x.x.x.x" }, { 4, 9, "x.x.x.x.." }, { 4, 11, "x..x..x..x." }, { 5, 6, "x.xxxx" },
        { 5, 7, "x.xx.xx" }, { 5, 8, "x.xx.xx." }, { 5, 9, "x.x.x.x.x" }, { 5, 11, "x.x.x.x.x.." },
        { 5, 12, "x..x.x..x.x." }, { 5, 16, "x..x..x..x..x..." }, { 7, 8, "x.xxxxxx" },
        { 7, 12, "x.xx.x.xx.x." }, { 7, 16, "x..x.x.x..x.x.x." }, { 9, 16, "x.xx.x.x.xx.x.x." },
    };

    for (const auto& k : known)
    {
        const auto made = text (pattern_tools::euclidean (k.hits, k.steps, 0));
        EXPECT_TRUE (isRotationOf (made, k.necklace)) << "E(" << k.hits << "," << k.steps << ") made " << made;
    }

    // Compared literally, which pins down the starting point that the rotation check leaves open.
    EXPECT_EQ (text (pattern_tools::euclidean (3, 8, 0)), "x..x..x.");
}

TEST (PatternTools, EveryEuclideanRhythmUpTo16IsMaximallyEvenAndRotatesExactly)
{
    for (int steps = 1; steps <= 16; ++steps)
    {
        // Covers both ends of the range, no hits at all and a hit on every step.
        for (int hits = 0; hits <= steps; ++hits)
        {
            SCOPED_TRACE ("E(" + std::to_string (hits) + "," + std::to_string (steps) + ")");
            const auto base = pattern_tools::euclidean (hits, steps, 0);
            ASSERT_EQ ((int) std::count (base.begin(), base.end(), true), hits);

            // The gaps between one hit and the next, round the cycle, differ by one step at most.
            std::vector<int> onsets;

            for (int i = 0; i < steps; ++i)
                if (base[(size_t) i])
                    onsets.push_back (i);

            // Without hits there are no gaps, and max_element would have nothing to point at.
            if (hits > 0)
            {
                EXPECT_TRUE (base[0]);
                std::vector<int> gaps;

                // Gives gaps from 1 to steps, where a plain remainder would turn the full circle
                // of a single hit into 0. For E(3,8) the hits at 0, 3 and 6 give 3, 3 and (0 - 6 +
                // 7) % 8 + 1 = 2.
                for (size_t i = 0; i < onsets.size(); ++i)
                    gaps.push_back ((onsets[(i + 1) % onsets.size()] - onsets[i] + steps - 1) % steps + 1);

                EXPECT_LE (*std::max_element (gaps.begin(), gaps.end()) - *std::min_element (gaps.begin(), gaps.end()), 1);
            }

            // A small turn, a larger one, one beyond the whole cycle, and one backwards.
            for (const auto rotation : { 1, 3, steps + 2, -1 })
            {
                const auto turned = pattern_tools::euclidean (hits, steps, rotation);

                // A positive rotation moves hits later. The remainder of a negative number is
                // negative in C++, so steps is added and the remainder taken again: step 0 turned
                // by -1 in 8 steps lands on 7.
                for (int i = 0; i < steps; ++i)
                    ASSERT_EQ (turned[(size_t) (((i + rotation) % steps + steps) % steps)], base[(size_t) i]) << "rotation " << rotation;
            }
        }
    }

    // A rhythm of no steps is an empty one, whatever number of hits is asked for.
    EXPECT_TRUE (pattern_tools::euclidean (3, 0, 0).empty());
}

TEST (PatternTools, RowsShiftRoundTheirOwnLength)
{
    auto row = rowOf ("x.x...x");   // seven steps, the rest of the row off
    row.steps[10] = Step { 50 };    // past the row's length: left where it is

    // The hit on the last of the seven steps comes round to the first, and not to step 7 of the
    // storage behind it.
    EXPECT_EQ (rowText (pattern_tools::shifted (row, 1)), "xx.x...");
    EXPECT_EQ (rowText (pattern_tools::shifted (row, -1)), ".x...xx");
    // A shift by the row's own length brings it back to where it was.
    EXPECT_EQ (rowText (pattern_tools::shifted (row, 7)), "x.x...x");
    // rowText cannot see this step, so its velocity is read directly.
    EXPECT_EQ (pattern_tools::shifted (row, 1).steps[10].velocity, 50);
    EXPECT_EQ (pattern_tools::shifted (row, 1).steps[1].velocity, 90) << "a step moves with its velocity";
}

TEST (PatternBank, EachToolIsOneStepThatUndoes)
{
    // A tool is paired with a check of its result. The check runs twice, after the tool and again
    // after undo and redo.
    struct Tool { const char* name; std::function<void (Bank&)> use; std::function<bool (const Bank&)> done; };
    const Tool tools[] {
        { "shift later",     [] (Bank& b) { b.bank.shiftRow (0, 6, 1); },            [] (const Bank& b) { return b.row (0, 6) == ".x.x.x.x"; } },
        { "shift earlier",   [] (Bank& b) { b.bank.shiftRow (0, 0, -1); },           [] (const Bank& b) { return b.row (0, 0) == "...x...x...x...x"; } },
        { "Euclidean",       [] (Bank& b) { b.bank.fillEuclidean (0, 6, 3, 0); },    [] (const Bank& b) { return b.row (0, 6) == "x..x..x."; } },
        { "Euclidean, more hits than steps", [] (Bank& b) { b.bank.fillEuclidean (0, 6, 20, 0); }, [] (const Bank& b) { return b.row (0, 6) == "xxxxxxxx"; } },
        { "Euclidean, no hits", [] (Bank& b) { b.bank.fillEuclidean (0, 6, 0, 0); }, [] (const Bank& b) { return b.row (0, 6) == "........"; } },
        { "clear row",       [] (Bank& b) { b.bank.clearRow (0, 0); },               [] (const Bank& b) { return b.row (0, 0) == "................"; } },
        { "clear pattern",   [] (Bank& b) { b.bank.clearPattern (0); },              [] (const Bank& b) { return ! b.bank.pattern (0).hasSteps(); } },
        { "duplicate",       [] (Bank& b) { b.bank.duplicatePattern (0); },          [] (const Bank& b) { return b.row (1, 6) == "x.x.x.x."; } },
        { "a row pasted into a longer one takes its length",
                             [] (Bank& b) { b.bank.copyRow (0, 6); b.bank.pasteRow (3, 0); }, [] (const Bank& b) { return b.row (3, 0) == "x.x.x.x."; } },
        { "a pattern pasted",
                             [] (Bank& b) { b.bank.copyPattern (0); b.bank.pastePattern (5); }, [] (const Bank& b) { return b.row (5, 0) == b.row (0, 0) && b.row (5, 6) == b.row (0, 6); } },
    };

    for (const auto& tool : tools)
    {
        SCOPED_TRACE (tool.name);
        // A new bank for each tool, so that neither the patterns nor a copied row carries over to
        // the next case.
        Bank b;
        b.setRow (0, 0, "x...x...x...x...");
        b.setRow (0, 6, "x.x.x.x.");
        // The two setRow calls are edits too. Cleared here, the history then holds only what the
        // tool adds.
        b.history.clear();
        // A copy of all patterns from before the tool, to hold against the state after the undo.
        const auto before = b.bank.all();

        tool.use (b);
        EXPECT_TRUE (tool.done (b));
        // The paste cases copy first, so this also shows that copying is not a step of its own.
        EXPECT_EQ (b.history.numSteps(), 1);

        ASSERT_TRUE (b.history.undo());
        const auto undone = b.bank.all();

        // Goes through every pattern and pad, so a tool that also touched some other row would be
        // caught. Lengths and hits are compared, velocities are not.
        for (size_t i = 0; i < before.size(); ++i)
            for (int pad = 0; pad < Pattern::numPads; ++pad)
                EXPECT_EQ (rowText (undone[i].rows[(size_t) pad]), rowText (before[i].rows[(size_t) pad])) << "pattern " << i + 1 << ", pad " << pad + 1;

        b.history.redo();
        EXPECT_TRUE (tool.done (b)) << "redo";
    }
}

TEST (PatternBank, WhatAToolCannotDoIsNoStep)
{
    Bank b;
    // Nothing has been copied yet, so both pastes have nothing to insert.
    b.bank.pasteRow (0, 0);
    b.bank.pastePattern (0);
    b.bank.clearRow (0, 0);        // already clear
    b.bank.shiftRow (0, 9, 1);     // no such pad
    b.bank.fillEuclidean (16, 0, 3, 0);
    EXPECT_FALSE (b.bank.hasCopiedRow());
    EXPECT_FALSE (b.bank.hasCopiedPattern());
    // One check for all the calls above: had any of them been recorded, there would be something
    // to undo.
    EXPECT_FALSE (b.history.canUndo());

    // Every pattern has steps: a duplicate finds no room.
    for (int i = 0; i < numPatterns; ++i)
        b.setRow (i, 0, "x");

    // -1 stands for no free pattern. Otherwise the copy goes to a pattern of its own, as the
    // duplicate case above shows.
    EXPECT_EQ (b.bank.duplicatePattern (3), -1);
    // Each setRow in the loop was one step, so the duplicate that found no room has added none.
    EXPECT_EQ (b.history.numSteps(), numPatterns);
}
