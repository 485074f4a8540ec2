#pragma once

// The effect tracks side by side: sample i of each of the four tracks in one four-wide vector
// (SSE2 on x86-64, NEON on ARM, plain code elsewhere, as the compiler's vector extension gives).
// Each lane takes the operations the track's own scalar code took, in the same order, so that
// it comes out bit for bit the same.

#include <juce_core/juce_core.h>

#include <array>

namespace lanes
{
constexpr int numLanes = 4;

using Vector = float __attribute__ ((vector_size (numLanes * sizeof (float))));
using Mask = int __attribute__ ((vector_size (numLanes * sizeof (int))));

/** Which lanes take part. */
using Flags = std::array<bool, numLanes>;

/** All ones in the lanes that do not take part, whose state is kept as it was. */
inline Mask keptWhereNot (const Flags& flags) noexcept
{
    return Mask { flags[0] ? 0 : -1, flags[1] ? 0 : -1, flags[2] ? 0 : -1, flags[3] ? 0 : -1 };
}

/** Where keep is set, the old value; elsewhere the fresh one. */
inline Vector choose (Mask keep, Vector old, Vector fresh) noexcept
{
    return (Vector) (((Mask) old & keep) | ((Mask) fresh & ~keep));
}

/** What JUCE_UNDENORMALISE does to a float, in every lane. */
inline void undenormalise ([[maybe_unused]] Vector& x) noexcept
{
   #if JUCE_INTEL
    x += 0.1f;
    x -= 0.1f;
   #endif
}
} // namespace lanes
