#pragma once

// The chain in the saved state: a "Chain" child of the state document's root, written only for
// a project that made one, so that one that never did saves what it always saved.

#include "model/Chain.h"

#include <juce_core/juce_core.h>

/** The chain's part of a state document:

        <Chain end="hold">
          <Entry pattern="1" bars="4"/>
          <Entry pattern="2" bars="1"/>
        </Chain>

    Patterns are numbered from 1, as the window shows them. "end" is "loop" (the default, not
    written) or "hold".
*/
namespace SavedChain
{
/** Writes the chain into the root in place of any it held; nothing for an empty chain that
    loops, as a new one does. */
void write (const Chain&, juce::XmlElement& root);

/** The chain a document holds: its first maxEntries entries, each value brought into its
    range; an empty one where it holds none. */
Chain read (const juce::XmlElement& root);
}
