#pragma once

// Saving a processor's state and restoring one, as a host does.

#include "ZumbeloProcessor.h"

namespace saved_state
{
inline juce::MemoryBlock save (ZumbeloProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (ZumbeloProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace saved_state
