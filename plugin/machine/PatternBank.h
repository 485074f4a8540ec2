#pragma once

// The sequencer's sixteen patterns and its own clock's tempo, as the window edits them.

#include "EditHistory.h"
#include "engine/PatternStore.h"
#include "engine/SequencerClock.h"
#include "state/SavedPatterns.h"

/** The message thread's copy of the patterns and of the clock's tempo. Every edit goes through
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
    PatternBank (PatternStore&, SequencerClock&, EditHistory&);

    /** One pattern (0 to numPatterns - 1); an empty one for any other index. */
    Pattern pattern (int index) const;

    /** Replaces a pattern as a step of the history named name ("step 5 on Snare"), or continues
        the step the last edit of the same pattern began (a drag). Message thread. */
    void edit (int index, const Pattern&, const juce::String& name, bool continuing = false);

    /** The clock's tempo, in ClockTempo's range. */
    double tempo() const;
    void setTempo (double bpm, bool continuing = false);

    /** Every pattern, and the tempo, as a state saves and restores them. */
    SavedPatterns::Bank all() const;
    void restore (const SavedPatterns::Bank&, double tempo);

private:
    void store (int index, const Pattern&);
    void storeTempo (double bpm);

    PatternStore& engineStore;
    SequencerClock& clock;
    EditHistory& history;

    SavedPatterns::Bank bank;
    double clockTempo = ClockTempo::initial;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (PatternBank)
};
