#include "PatternBank.h"

namespace
{
constexpr int tempoDrag = 1000;   // the merge key of a tempo drag; a pattern's is its index
}

PatternBank::PatternBank (PatternStore& store, SequencerClock& c, EditHistory& h)
    : engineStore (store), clock (c), history (h)
{
    for (size_t i = 0; i < bank.size(); ++i)
        bank[i] = engineStore.load ((int) i);

    clockTempo = clock.tempo.load();
}

Pattern PatternBank::pattern (int index) const
{
    const juce::ScopedLock reading (lock);
    return juce::isPositiveAndBelow (index, numPatterns) ? bank[(size_t) index] : Pattern {};
}

void PatternBank::edit (int index, const Pattern& edited, const juce::String& name, bool continuing)
{
    if (! juce::isPositiveAndBelow (index, numPatterns))
        return;

    history.perform (name, [this, index, edited] { store (index, edited); },
                           [this, index, before = pattern (index)] { store (index, before); },
                     continuing, 1 + index);
}

double PatternBank::tempo() const
{
    const juce::ScopedLock reading (lock);
    return clockTempo;
}

void PatternBank::setTempo (double bpm, bool continuing)
{
    history.perform ("tempo", [this, bpm] { storeTempo (bpm); }, [this, before = tempo()] { storeTempo (before); },
                     continuing, tempoDrag);
}

SavedPatterns::Bank PatternBank::all() const
{
    const juce::ScopedLock reading (lock);
    return bank;
}

void PatternBank::restore (const SavedPatterns::Bank& restored, double bpm)
{
    for (size_t i = 0; i < restored.size(); ++i)
        store ((int) i, restored[i]);

    storeTempo (bpm);
}

void PatternBank::store (int index, const Pattern& newPattern)
{
    // The store brings every value into its range: the copy is what it holds.
    const juce::ScopedLock writing (lock);
    engineStore.store (index, newPattern);
    bank[(size_t) index] = engineStore.load (index);
}

void PatternBank::storeTempo (double bpm)
{
    const juce::ScopedLock writing (lock);
    clockTempo = juce::jlimit (ClockTempo::lowest, ClockTempo::highest, bpm);
    clock.tempo = clockTempo;
}
