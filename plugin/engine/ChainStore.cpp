/*
 * Passes a chain between threads as separate atomics, with the version counter telling a reader
 * whether its copies belong together; tryRead gives up on a clash, load repeats it until one
 * succeeds.
 */
#include "ChainStore.h"

#include <thread>

ChainStore::ChainStore()
{
    for (auto& entry : entries)
        entry.store (pack ({}), std::memory_order_relaxed);
}

void ChainStore::store (const Chain& chain)
{
    const std::lock_guard<std::mutex> oneWriter (writing);
    const auto before = version.load (std::memory_order_relaxed);
    version.store (before + 1, std::memory_order_relaxed);
    // Pairs with the acquire fence in tryRead: a reader that picked up any value stored below
    // finds the version changed at its second check.
    std::atomic_thread_fence (std::memory_order_release);

    const auto count = std::clamp (chain.size, 0, Chain::maxEntries);

    // With a count of 3, slots 3 onwards get default entries, leaving nothing of a longer chain.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].store (pack ((int) i < count ? chain.entries[i].valid() : Chain::Entry {}), std::memory_order_relaxed);

    size.store (count, std::memory_order_relaxed);
    loops.store (chain.loops, std::memory_order_relaxed);
    version.store (before + 2, std::memory_order_release);
}

bool ChainStore::tryRead (Chain& chain) const noexcept
{
    const auto before = version.load (std::memory_order_acquire);

    if ((before & 1u) != 0)
        return false;

    // Filled locally so that a failed read leaves the caller's chain untouched.
    Chain read;
    read.size = size.load (std::memory_order_relaxed);
    read.loops = loops.load (std::memory_order_relaxed);

    for (size_t i = 0; i < entries.size(); ++i)
        read.entries[i] = unpack (entries[i].load (std::memory_order_relaxed));

    std::atomic_thread_fence (std::memory_order_acquire);

    if (version.load (std::memory_order_relaxed) != before)
        return false;

    chain = read;
    return true;
}

Chain ChainStore::load() const
{
    Chain chain;

    while (! tryRead (chain))
        std::this_thread::yield();

    return chain;
}
