#pragma once

// The chain as the audio thread reads it: written whole by the window or a restore while the
// sequencer plays, read whole without a lock.

#include "model/Chain.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>

/** The chain behind a sequence lock: a writer makes the version odd, stores every value, and
    makes it even again; a reader copies the values and keeps the copy only when the version was
    even and the same before and after. The audio thread never waits: while a write is under way
    it keeps the chain it read before. Every value stored is brought into its range. */
class ChainStore
{
public:
    ChainStore();

    /** Stores a chain. Any thread but the audio thread. */
    void store (const Chain&);

    /** A copy of the chain. Any thread but the audio thread. */
    Chain load() const;

    /** Copies the chain into chain, unless a write is under way; says whether it did. Audio thread. */
    bool tryRead (Chain& chain) const noexcept;

private:
    static juce::uint32 pack (const Chain::Entry& e) noexcept   { return (juce::uint32) e.pattern | ((juce::uint32) e.bars << 8); }
    static Chain::Entry unpack (juce::uint32 v) noexcept        { return { (int) (v & 0xff), (int) (v >> 8) }; }

    std::atomic<juce::uint32> version { 0 };
    std::array<std::atomic<juce::uint32>, Chain::maxEntries> entries;
    std::atomic<int> size { 0 };
    std::atomic<bool> loops { true };
    std::mutex writing;   // between writers only

    JUCE_DECLARE_NON_COPYABLE (ChainStore)
};
