#pragma once

// The pads' shaping parameters in the saved state (decay, tone, velocity response): each is
// written only where it differs from its default, so that a project that shapes no pad saves
// what it always saved.

#include <juce_core/juce_core.h>

namespace SavedShaping
{
/** Takes the shaping parameters that stand at their defaults out of a document about to be saved. */
void removeDefaults (juce::XmlElement& root);

/** A document without a shaping parameter saved it at its default, or comes from before there
    were any: it is added at its default, so that the restore leaves the pad as the project had
    it, whatever the processor held before. Before StateBlock::addMissingParameters. */
void addMissingDefaults (juce::XmlElement& root);
}
