#pragma once

// The patterns in the saved state: a "Patterns" child of the state document's root, written only
// for a project that uses the sequencer, so that one that never did saves what it always saved.

#include "model/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>

/** The patterns' part of a state document:

        <Patterns tempo="96">
          <Pattern number="3" stepLength="1/16" swing="58" humanize="10 5" seed="7">
            <Row pad="1" length="16" steps="127 0 0 0 100x2 0 0 0 90p50"/>
          </Pattern>
        </Patterns>

    Only patterns that differ from an empty one are written, and of those only the rows that
    differ from an empty row. A row's steps are written up to its last step that is on, each as
    its velocity (0 for off), followed by "x" and its hits when it has more than one and "p"
    and its chance when that is below 100. A pattern's humanize (its velocity spread in % and
    timing spread in milliseconds) and its seed are written only where the humanize is on. The
    tempo of the sequencer's own clock is written only when it is not the initial one.
*/
namespace SavedPatterns
{
using Bank = std::array<Pattern, numPatterns>;

/** Writes the bank into the root in place of any patterns it held; with inUse false, removes
    them and the sequencer's parameters, for a project that never used the sequencer. */
void write (const Bank&, bool inUse, juce::XmlElement& root);

/** Writes the own clock's tempo into the patterns that write() left in the root, if any. */
void writeTempo (double bpm, juce::XmlElement& root);

/** Whether a project uses the sequencer: a step is on, or the sequencer is switched on. */
bool isInUse (const Bank&, bool sequencerOn);

/** A document without the sequencer's parameters comes from a project that did not use it:
    those it lacks are added at their defaults, so that the restore leaves the sequencer as the
    project had it, whatever the processor held before. Before StateBlock::addMissingParameters. */
void addUnusedSequencerParameters (juce::XmlElement& root);

/** The bank a document holds: every pattern it does not name, or names oddly, is empty; every
    value out of its range is brought into it. */
Bank read (const juce::XmlElement& root);

/** The own clock's tempo a document holds, in its range; the initial one where it holds none. */
double readTempo (const juce::XmlElement& root);
}
