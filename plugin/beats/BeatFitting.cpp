#include "BeatFitting.h"

#include "kits/GeneralMidiMap.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace beats
{
namespace
{
/** The role of a General MIDI drum sound; toms are placed by height later. */
std::optional<Role> roleOfNote (int note)
{
    switch (note)
    {
        case 35: case 36:                   return Role::kick;
        case 37:                            return Role::rim;
        case 38: case 40:                   return Role::snare;
        case 39:                            return Role::clap;
        case 42: case 44:                   return Role::closedHat;
        case 46:                            return Role::openHat;
        case 41: case 43: case 45:          return Role::lowTom;
        case 47:                            return Role::midTom;
        case 48: case 50:                   return Role::highTom;
        case 49: case 52: case 55: case 57: return Role::crash;
        case 51: case 53: case 59:          return Role::ride;
        default:                            break;
    }

    return note >= 54 && note <= 81 ? std::optional (Role::percussion) : std::nullopt;
}

bool isTom (std::optional<Role> role)
{
    return role == Role::highTom || role == Role::midTom || role == Role::lowTom;
}

/** Where a tom role sits among the toms: 0 the highest, 1 the lowest. */
double heightOf (Role tom)
{
    return tom == Role::highTom ? 0.0 : tom == Role::midTom ? 0.5 : 1.0;
}

Role tomAt (double height)
{
    return height <= 0.0 ? Role::highTom : height >= 1.0 ? Role::lowTom : Role::midTom;
}

/** The pads' sounds: their roles and, for toms, their heights among the kit's toms. */
struct PadSounds
{
    std::array<std::optional<Role>, numPads> role;
    std::array<double, numPads> tomHeight {};
};

PadSounds soundsOf (const PadNames& names)
{
    PadSounds sounds;
    const auto notes = GeneralMidiMap::soundNotesFor (names);
    std::vector<size_t> toms;

    for (size_t k = 0; k < numPads; ++k)
    {
        if (names[k].empty() || ! notes[k].has_value())
            continue;

        sounds.role[k] = roleOfNote (*notes[k]);

        if (isTom (sounds.role[k]))
            toms.push_back (k);
    }

    // High to low by note, the pad order where notes are equal.
    std::stable_sort (toms.begin(), toms.end(), [&notes] (size_t a, size_t b) { return *notes[a] > *notes[b]; });

    for (size_t i = 0; i < toms.size(); ++i)
    {
        const auto pad = toms[i];
        sounds.tomHeight[pad] = toms.size() == 1 ? heightOf (*sounds.role[pad]) : (double) i / (double) (toms.size() - 1);
        sounds.role[pad] = tomAt (sounds.tomHeight[pad]);
    }

    return sounds;
}

/** The sound a role falls back to where the kit has none of its own. */
std::optional<Role> fallbackOf (Role role)
{
    static constexpr std::array<std::pair<Role, Role>, 5> fallbacks {{
        { Role::clap,    Role::snare },
        { Role::rim,     Role::snare },
        { Role::openHat, Role::closedHat },
        { Role::ride,    Role::closedHat },
        { Role::crash,   Role::ride },
    }};

    for (const auto& [from, to] : fallbacks)
        if (from == role)
            return to;

    return std::nullopt;
}

/** How well a pad suits a role: its own sound first, then a fallback, the nearest tom first;
    none where it does not suit at all. */
std::optional<std::tuple<int, double>> fit (Role role, const PadSounds& sounds, size_t pad)
{
    const auto sound = sounds.role[pad];

    if (! sound.has_value())
        return std::nullopt;

    if (*sound == role)
        return std::tuple { 0, 0.0 };

    if (isTom (role) && isTom (sound))
        return std::tuple { 1, std::abs (sounds.tomHeight[pad] - heightOf (role)) };

    if (fallbackOf (role) == *sound)
        return std::tuple { 1, 0.0 };

    return std::nullopt;
}
} // namespace

std::array<std::optional<Role>, numPads> padRolesFor (const PadNames& names)
{
    return soundsOf (names).role;
}

std::array<int, numRoles> placeRoles (const PadNames& names, const std::vector<Role>& wanted)
{
    const auto sounds = soundsOf (names);

    // Every pairing of a wanted role and a pad that suits it, best first: own sounds before
    // fallbacks, nearer toms before farther, then the roles' order, the higher of two toms
    // equally near, and the pads' order.
    std::vector<std::tuple<int, double, int, double, size_t>> pairings;

    for (const auto role : wanted)
        for (size_t pad = 0; pad < numPads; ++pad)
            if (const auto f = fit (role, sounds, pad))
                pairings.emplace_back (std::get<0> (*f), std::get<1> (*f), (int) role, sounds.tomHeight[pad], pad);

    std::sort (pairings.begin(), pairings.end());

    std::array<int, numRoles> padOf;
    padOf.fill (-1);
    std::array<bool, numPads> taken {};

    for (const auto& [level, distance, role, height, pad] : pairings)
    {
        if (padOf[(size_t) role] >= 0 || taken[pad])
            continue;

        padOf[(size_t) role] = (int) pad;
        taken[pad] = true;
    }

    return padOf;
}

Pattern patternFor (const Beat& beat, const PadNames& names)
{
    std::vector<Role> roles;

    for (const auto& line : beat.chart)
        roles.push_back (line.role);

    const auto padOf = placeRoles (names, roles);

    Pattern pattern;
    pattern.stepLength = beat.stepLength;
    pattern.swing = std::clamp (beat.swing, Pattern::minSwing, Pattern::maxSwing);

    for (const auto& line : beat.chart)
        if (const auto pad = padOf[(size_t) line.role]; pad >= 0)
            pattern.rows[(size_t) pad] = rowOf (line.steps);

    return pattern;
}
} // namespace beats
