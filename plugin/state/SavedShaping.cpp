/*
 * Runs one StateBlock step over the parameters that isSavedOnlyWhenChanged picks: a save drops
 * those at their defaults, a restore adds the absent ones. Both share one selection, so whatever
 * is dropped can be put back.
 */
#include "SavedShaping.h"
#include "StateBlock.h"

#include "PluginParameters.h"

namespace SavedShaping
{
namespace
{
template <typename Action>
void forEachShapingParameter (Action&& action)
{
    for (int index = 0; index < PluginParameters::numParameters; ++index)
        if (PluginParameters::Param::isSavedOnlyWhenChanged (index))
            action (index);
}
} // namespace

void removeDefaults (juce::XmlElement& root)
{
    forEachShapingParameter ([&root] (int index) { StateBlock::removeIfDefault (root, index); });
}

void addMissingDefaults (juce::XmlElement& root)
{
    forEachShapingParameter ([&root] (int index) { StateBlock::addDefaultIfMissing (root, index); });
}
}
