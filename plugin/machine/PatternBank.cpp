/*
 * Keeps a locked copy of the patterns and the chain beside the engine's stores, and turns the
 * window's edits into steps of the history. An edit copies the current data, changes it and hands
 * the history two closures, one storing the new value and one the old. They end in store,
 * storeChain or storeTempo; the first two read back what the engine took under the same lock, so
 * copy and engine agree. restore calls these three directly and leaves no step.
 */
#include "PatternBank.h"
#include "model/PatternTools.h"

namespace
{
constexpr int tempoDrag = 1000;   // the merge key of a tempo drag; a pattern's is its index
constexpr int chainDrag = 1001;   // and of a drag of a chain entry's value
constexpr int hitVelocity = 100;  // a step a tool switches on, as a click on its key does

// Compares all 64 steps of each row, even those past its length, so a change to a step beyond the
// row's end still counts as an edit.
bool isSame (const Pattern& a, const Pattern& b)
{
    const auto sameRow = [] (const Pattern::Row& x, const Pattern::Row& y) { return x.length == y.length && x.steps == y.steps; };
    return a.stepLength == b.stepLength && a.swing == b.swing && a.humanize == b.humanize && std::equal (a.rows.begin(), a.rows.end(), b.rows.begin(), sameRow);
}
}

PatternBank::PatternBank (PatternStore& store, ChainStore& chainStore, SequencerClock& c, EditHistory& h)
    : engineStore (store), engineChain (chainStore), clock (c), history (h)
{
    for (size_t i = 0; i < bank.size(); ++i)
        bank[i] = engineStore.load ((int) i);

    songChain = engineChain.load();
}

Pattern PatternBank::pattern (int index) const
{
    const juce::ScopedLock reading (lock);
    return juce::isPositiveAndBelow (index, numPatterns) ? bank[(size_t) index] : Pattern {};
}

void PatternBank::edit (int index, const Pattern& edited, const juce::String& name, bool continuing)
{
    // An edit that changes nothing (a row cleared twice) is no step.
    if (! juce::isPositiveAndBelow (index, numPatterns) || isSame (edited, pattern (index)))
        return;

    // Both closures hold whole patterns by value, and before is read here, ahead of any store. The
    // merge key runs from 1 to 16, clear of 1000 and 1001, so a drag on one pattern has a key no
    // other edit shares.
    history.perform (name, [this, index, edited] { store (index, edited); },
                           [this, index, before = pattern (index)] { store (index, before); },
                     continuing, 1 + index);
}

double PatternBank::tempo() const
{
    return clock.tempo.load();
}

void PatternBank::setTempo (double bpm, bool continuing)
{
    history.perform ("tempo", [this, bpm] { storeTempo (bpm); }, [this, before = tempo()] { storeTempo (before); },
                     continuing, tempoDrag);
}

//==============================================================================
void PatternBank::copyPattern (int index)
{
    if (juce::isPositiveAndBelow (index, numPatterns))
        copiedPattern = pattern (index);
}

void PatternBank::pastePattern (int index)
{
    if (copiedPattern.has_value())
        edit (index, *copiedPattern, "paste pattern");
}

void PatternBank::clearPattern (int index)
{
    edit (index, Pattern {}, "clear pattern");
}

int PatternBank::duplicatePattern (int index)
{
    if (! juce::isPositiveAndBelow (index, numPatterns))
        return -1;

    for (int i = 1; i < numPatterns; ++i)
    {
        // From pattern 14 the slots tried are 15, 0, 1 and on to 13; i stops at 15, so a pattern
        // is never its own target.
        const auto slot = (index + i) % numPatterns;

        // Only steps count: a slot with its own swing or row lengths but no step on is taken, and
        // those settings are overwritten.
        if (! pattern (slot).hasSteps())
        {
            edit (slot, pattern (index), "duplicate pattern");
            return slot;
        }
    }

    return -1;
}

void PatternBank::copyRow (int index, int pad)
{
    if (juce::isPositiveAndBelow (pad, Pattern::numPads))
        copiedRow = pattern (index).rows[(size_t) pad];
}

void PatternBank::pasteRow (int index, int pad)
{
    if (copiedRow.has_value())
        editRow (index, pad, "paste row", [this] (const Pattern::Row&) { return *copiedRow; });
}

void PatternBank::clearRow (int index, int pad)
{
    editRow (index, pad, "clear row", [] (const Pattern::Row& row)
    {
        Pattern::Row cleared;
        // A fresh row is 16 steps long, so the old length is carried over: a cleared row of 12
        // stays 12.
        cleared.length = row.length;
        return cleared;
    });
}

void PatternBank::shiftRow (int index, int pad, int by)
{
    editRow (index, pad, by < 0 ? "shift row earlier" : "shift row later",
             [by] (const Pattern::Row& row) { return pattern_tools::shifted (row, by); });
}

void PatternBank::fillEuclidean (int index, int pad, int hits, int rotation)
{
    editRow (index, pad, "Euclidean fill", [hits, rotation] (const Pattern::Row& row)
    {
        return pattern_tools::euclideanRow (row, hits, rotation, hitVelocity);
    });
}

void PatternBank::editRow (int index, int pad, const juce::String& name, const std::function<Pattern::Row (const Pattern::Row&)>& change)
{
    if (! juce::isPositiveAndBelow (index, numPatterns) || ! juce::isPositiveAndBelow (pad, Pattern::numPads))
        return;

    // The change is made on a copy, so nothing reaches the bank or the engine before edit, and a
    // tool that leaves the row as it was makes no step.
    auto edited = pattern (index);
    auto& row = edited.rows[(size_t) pad];
    row = change (row);
    edit (index, edited, name);
}

SavedPatterns::Bank PatternBank::all() const
{
    const juce::ScopedLock reading (lock);
    return bank;
}

void PatternBank::restore (const SavedPatterns::Bank& restored, double bpm, const Chain& restoredChain)
{
    for (size_t i = 0; i < restored.size(); ++i)
        store ((int) i, restored[i]);

    storeChain (restoredChain);
    storeTempo (bpm);
}

Chain PatternBank::chain() const
{
    const juce::ScopedLock reading (lock);
    return songChain;
}

void PatternBank::editChain (const Chain& edited, const juce::String& name, bool continuing)
{
    // Chains compare by their entries in use, so a difference that lies only past size is no edit.
    if (edited == chain())
        return;

    history.perform (name, [this, edited] { storeChain (edited); }, [this, before = chain()] { storeChain (before); },
                     continuing, chainDrag);
}

void PatternBank::storeChain (const Chain& newChain)
{
    const juce::ScopedLock writing (lock);
    engineChain.store (newChain);
    songChain = engineChain.load();
}

// Does not check index itself: edit does so before it builds its closures, and restore counts
// within the bank.
void PatternBank::store (int index, const Pattern& newPattern)
{
    // The store brings every value into its range: the copy is what it holds.
    const juce::ScopedLock writing (lock);
    engineStore.store (index, newPattern);
    bank[(size_t) index] = engineStore.load (index);
}

void PatternBank::storeTempo (double bpm)
{
    // Out of range tempos are held at the nearest end: 310 becomes 300, and 5 becomes 20.
    clock.tempo = juce::jlimit (ClockTempo::lowest, ClockTempo::highest, bpm);
}
