#pragma once

// A humanized hit: how much a pattern's humanize moves one hit, drawn from a hash of where the
// hit is, so that every bar plays differently and the same bar the same every time it plays (a
// loop's pass, a render, an export). Plain C++; any thread, the audio thread too.

#include "Pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace humanize
{
/** Where a hit is: its pattern (0 to 15), pad, step (from the pattern's start), hit of its
    ratchets, and the bar of the song it falls in. */
struct Place
{
    int pattern, pad;
    long long step;
    int hit;
    long long bar;
};

/** What the humanize makes of a hit: its velocity, and how long after its step it sounds. */
struct Feel
{
    int velocity;
    double delaySeconds;
};

inline std::uint64_t mix (std::uint64_t x) noexcept
{
    // splitmix64's finaliser
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

/** A number from 0 to 1 for a place and a stream (velocity or timing). */
inline double draw (const Place& p, unsigned int seed, std::uint64_t stream) noexcept
{
    auto h = mix ((std::uint64_t) seed ^ (stream << 32));

    for (const auto v : { (std::uint64_t) p.pattern, (std::uint64_t) p.pad, (std::uint64_t) p.step, (std::uint64_t) p.hit, (std::uint64_t) p.bar })
        h = mix (h ^ v);

    return (double) (h >> 11) * (1.0 / 9007199254740992.0);   // 53 bits
}

/** The feel of a hit of velocity (1 to 127) at a place: unchanged without humanize. */
inline Feel feelOf (const Pattern::Humanize& humanize, const Place& place, int velocity) noexcept
{
    Feel feel { velocity, 0.0 };

    if (humanize.velocitySpread > 0)
    {
        const auto spread = std::clamp (humanize.velocitySpread, 0, Pattern::maxVelocitySpread) / 100.0;
        const auto moved = velocity * (1.0 + spread * (2.0 * draw (place, humanize.seed, 1) - 1.0));
        feel.velocity = std::clamp ((int) std::lround (moved), 1, 127);
    }

    if (humanize.timingSpread > 0)
        feel.delaySeconds = std::clamp (humanize.timingSpread, 0, Pattern::maxTimingSpread) / 1000.0 * draw (place, humanize.seed, 2);

    return feel;
}
} // namespace humanize
