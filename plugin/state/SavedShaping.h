#pragma once

// The parameters a project saves only where they differ from their defaults: the pads' shaping
// (decay, tone, velocity response) and the chain's switch, so that a project that shapes no pad
// and plays no chain saves what it always saved.

#include <juce_core/juce_core.h>

namespace SavedShaping
{
/** Takes those parameters that stand at their defaults out of a document about to be saved. */
void removeDefaults (juce::XmlElement& root);

/** A document without one of them saved it at its default, or comes from before there was
    one: it is added at its default, so that the restore leaves the pad as the project had
    it, whatever the processor held before. Before StateBlock::addMissingParameters. */
void addMissingDefaults (juce::XmlElement& root);
}
