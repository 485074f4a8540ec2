#pragma once

// Beats on any kit: which pad plays each role of a beat, from the sounds the pads' names say.
// Plain C++ with no JUCE, so that the render tool compiles it too; any thread.

#include "Beat.h"

#include <optional>

namespace beats
{
constexpr int numPads = Pattern::numPads;
using PadNames = std::array<std::string, numPads>;

/** The role each pad's sound plays, read from its name as kits/GeneralMidiMap reads it, or
    none. A kit's toms are high, mid and low by their place among its toms, from high to low:
    one tom by its name ("Tom" mid, "TomHi" high, "Floor Tom" low), two high and low, three
    high, mid and low; of four or more the highest is high, the lowest low and those between
    mid. An empty name is a pad without a sound. */
std::array<std::optional<Role>, numPads> padRolesFor (const PadNames&);

/** The pad (0 to 7) that plays each role, or -1 for a role the kit has no place for. A role
    takes a pad of its own sound first; one the kit lacks falls back to the nearest sound it
    has: a clap or a rim to a snare, an open hat or a ride to a closed hat, a crash to a ride,
    a tom to the nearest tom, percussion to any percussion. No pad plays two roles: a fallback
    takes only a pad that no role of its own wants. Only the roles asked for are placed. */
std::array<int, numRoles> placeRoles (const PadNames&, const std::vector<Role>& wanted);

/** A beat as a pattern for pads of these names: each role's row on its pad, the rows of the
    other pads empty, with the beat's step length and swing. */
Pattern patternFor (const Beat&, const PadNames&);

} // namespace beats
