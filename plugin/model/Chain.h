#pragma once

// What a chain is: patterns one after another, each for a number of bars, the song the
// sequencer plays while its chain is on. Plain data, copied by the window, the saved state and
// the engine's chain store.

#include "Pattern.h"

#include <algorithm>
#include <array>

struct Chain
{
    static constexpr int maxEntries = 64, maxBars = 64;

    /** Pattern (0 to numPatterns - 1) for bars (1 to maxBars). */
    struct Entry
    {
        int pattern = 0;
        int bars = 1;

        bool operator== (const Entry& o) const noexcept   { return pattern == o.pattern && bars == o.bars; }
        bool operator!= (const Entry& o) const noexcept   { return ! operator== (o); }

        /** The entry with its pattern and bars brought into their ranges. */
        Entry valid() const noexcept   { return { std::clamp (pattern, 0, numPatterns - 1), std::clamp (bars, 1, maxBars) }; }
    };

    std::array<Entry, maxEntries> entries {};
    int size = 0;          // entries in use, 0 to maxEntries
    bool loops = true;     // at its end: from its first entry again, or its last entry on and on

    bool isEmpty() const noexcept   { return size == 0; }

    int totalBars() const noexcept
    {
        int bars = 0;

        for (int i = 0; i < size; ++i)
            bars += entries[(size_t) i].bars;

        return bars;
    }

    bool operator== (const Chain& o) const noexcept
    {
        return size == o.size && loops == o.loops && std::equal (entries.begin(), entries.begin() + size, o.entries.begin());
    }

    bool operator!= (const Chain& o) const noexcept   { return ! operator== (o); }

    /** Where a bar (counted from the song's start, 0 the first) falls: the entry that plays it
        and the bar that entry started on. Before the start, the first entry from bar 0; past the
        end, round again or the last entry on, as loops says. None for an empty chain. */
    struct Place
    {
        int entry = -1;
        long long firstBar = 0;
    };

    Place placeOf (long long bar) const noexcept
    {
        if (size <= 0)
            return {};

        const auto total = (long long) totalBars();
        bar = std::max (bar, 0LL);
        long long cycleStart = 0;

        if (bar >= total)
        {
            if (! loops)
                return { size - 1, total - entries[(size_t) size - 1].bars };

            cycleStart = bar - bar % total;
            bar %= total;
        }

        long long start = 0;

        for (int i = 0; i < size; ++i)
        {
            const auto bars = (long long) entries[(size_t) i].bars;

            if (bar < start + bars)
                return { i, cycleStart + start };

            start += bars;
        }

        return { size - 1, cycleStart + start - entries[(size_t) size - 1].bars };
    }
};
