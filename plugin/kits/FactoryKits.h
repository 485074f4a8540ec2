#pragma once

// Kits: the factory kit table, the menus that list kits and machines, and turning a kit's
// samples into pad layers at the host's rate. Message thread (or a loader thread), never audio.

#include <array>

/** A kit the program carries samples for. More kits are more rows of the table. */
struct FactoryKit
{
    struct Sample
    {
        const char* data;
        int size;
    };

    static constexpr int numPads = 8;

    int number;             // the kit's item id in the kit menu
    const char* name;
    const char* machine;
    const char* index;
    std::array<const char*, numPads> padNames;
    std::array<Sample, numPads> samples;
    std::array<int, numPads> chokeGroups {};   // each pad's group by default: 0 for none, or 1 to 4

    /** The kit with this menu number, or nullptr when the program has no samples for it. */
    static const FactoryKit* find (int number);
};

namespace KitMenus
{
/** The kit menu's entries; item id = position + 2, which is also the kit number. */
extern const std::array<const char*, 34> kitNames;

/** The machine menu's entries; item id = position + 2. */
extern const std::array<const char*, 4> machineNames;
}
