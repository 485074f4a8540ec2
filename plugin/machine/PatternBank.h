#pragma once

// The sequencer's sixteen patterns and its own clock's tempo, as the window edits them.

#include "EditHistory.h"
#include "engine/ChainStore.h"
#include "engine/PatternStore.h"
#include "engine/SequencerClock.h"
#include "state/SavedPatterns.h"

#include <functional>
#include <optional>

/** The message thread's copy of the patterns, the chain and the clock's tempo. Every edit goes through
    here, as a step of the edit history, and reaches the engine's store (engine/PatternStore),
    which the audio thread reads without a lock, the way a single pattern always has: stored
    whole, each value an atomic of its own. The copy holds what the store holds, every value in
    its range.

    The message thread edits; the thread that restores a state replaces the whole bank, which
    no step of the history takes back. Any thread reads.
*/
class PatternBank
{
public:
    PatternBank (PatternStore&, ChainStore&, SequencerClock&, EditHistory&);

    /** One pattern (0 to numPatterns - 1); an empty one for any other index. */
    Pattern pattern (int index) const;

    /** Replaces a pattern as a step of the history named name ("step 5 on Snare"), or continues
        the step the last edit of the same pattern began (a drag). Message thread. */
    void edit (int index, const Pattern&, const juce::String& name, bool continuing = false);

    /** The clock's tempo, in ClockTempo's range. */
    double tempo() const;
    void setTempo (double bpm, bool continuing = false);

    //==============================================================================
    // The pattern tools: each edit one step of the history. Message thread.

    void copyPattern (int index);
    bool hasCopiedPattern() const   { return copiedPattern.has_value(); }
    void pastePattern (int index);
    void clearPattern (int index);

    /** Copies a pattern into the first empty one after it (round from the last to the first),
        and says which, or -1 when every other pattern has steps. */
    int duplicatePattern (int index);

    /** A pad's row, copied and pasted into another pad or pattern with its length, and cleared. */
    void copyRow (int index, int pad);
    bool hasCopiedRow() const   { return copiedRow.has_value(); }
    void pasteRow (int index, int pad);
    void clearRow (int index, int pad);

    /** Moves a row's steps a step later (1) or earlier (-1), round its length. */
    void shiftRow (int index, int pad, int by);

    /** Fills a row with hits spread as evenly as they can be over its length, turned later by
        rotation steps (model/PatternTools); hits past its length fill it, none clears it. */
    void fillEuclidean (int index, int pad, int hits, int rotation);

    //==============================================================================
    /** The chain of patterns the sequencer plays while its parameter chain is on. */
    Chain chain() const;

    /** Replaces the chain as a step of the history named name ("chain"), or continues the step
        the last edit of the chain began (a drag). Message thread. */
    void editChain (const Chain&, const juce::String& name, bool continuing = false);

    //==============================================================================
    /** Every pattern, the chain and the tempo, as a state saves and restores them. */
    SavedPatterns::Bank all() const;
    void restore (const SavedPatterns::Bank&, double tempo, const Chain& = {});

private:
    void store (int index, const Pattern&);
    void editRow (int index, int pad, const juce::String& name, const std::function<Pattern::Row (const Pattern::Row&)>& change);

    void storeTempo (double bpm);
    void storeChain (const Chain&);

    PatternStore& engineStore;
    ChainStore& engineChain;
    SequencerClock& clock;
    EditHistory& history;

    SavedPatterns::Bank bank;
    Chain songChain;
    std::optional<Pattern> copiedPattern;
    std::optional<Pattern::Row> copiedRow;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (PatternBank)
};
