#pragma once

// What the pattern tools do to a row: plain functions of plain data.

#include "Pattern.h"

#include <vector>

namespace pattern_tools
{
/** hits spread as evenly as they can be over steps (the Euclidean rhythm E(hits, steps)), the
    first on step 0, then turned later by rotation steps: 3 over 8 is x..x..x., and rotated by
    one .x..x..x. Hits are brought into 0 to steps; no steps gives none. */
std::vector<bool> euclidean (int hits, int steps, int rotation);

/** The row with its steps moved later (by > 0) or earlier (by < 0), wrapping round its length;
    the steps past its length stay where they are. */
Pattern::Row shifted (const Pattern::Row&, int by);

/** The row with the hits of euclidean (hits, its length, rotation) at velocity, every other step
    of its length off. */
Pattern::Row euclideanRow (const Pattern::Row&, int hits, int rotation, int velocity);
}
