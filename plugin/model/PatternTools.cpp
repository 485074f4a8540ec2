#include "PatternTools.h"

#include <algorithm>

namespace pattern_tools
{
std::vector<bool> euclidean (int hits, int steps, int rotation)
{
    if (steps <= 0)
        return {};

    // Step i starts a hit when the running total i * hits / steps passes a whole number: the
    // gaps between hits differ by one step at most, and step 0 is always a hit.
    hits = std::clamp (hits, 0, steps);
    std::vector<bool> pattern ((size_t) steps);
    const auto turn = ((rotation % steps) + steps) % steps;

    for (int i = 0; i < steps; ++i)
        pattern[(size_t) ((i + turn) % steps)] = (i * hits) % steps < hits;

    return pattern;
}

Pattern::Row shifted (const Pattern::Row& row, int by)
{
    auto moved = row;
    const auto length = std::clamp (row.length, 1, Pattern::maxSteps);
    const auto turn = ((by % length) + length) % length;

    for (int i = 0; i < length; ++i)
        moved.steps[(size_t) ((i + turn) % length)] = row.steps[(size_t) i];

    return moved;
}

Pattern::Row euclideanRow (const Pattern::Row& row, int hits, int rotation, int velocity)
{
    auto filled = row;
    const auto length = std::clamp (row.length, 1, Pattern::maxSteps);
    const auto onsets = euclidean (hits, length, rotation);

    for (size_t i = 0; i < onsets.size(); ++i)
        filled.steps[i] = onsets[i] ? Step { velocity } : Step {};

    return filled;
}
}
