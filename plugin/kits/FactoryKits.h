#pragma once

// Kits: the factory kit table, the menus that list kits and machines, and turning a kit's
// sounds into pad layers at the host's rate, shared by every instance (SharedLayers); beside it,
// the pads' own sounds (PadSource), user and Hydrogen kits. Message thread (or a loader thread),
// never audio.

#include "DrumRecipes.h"

#include <array>

/** A kit of the kit menu: its labels, its pad names, and how each pad's sound is made, either
    from a recording the program carries or from a drum recipe. More kits are more rows. */
struct FactoryKit
{
    /** Frames the build stored in the program (see RateConversion::storedHeaderBytes). */
    struct Stored
    {
        const char* data = nullptr;
        int size = 0;
    };

    /** A recording, carried ready to play at its own rate (44.1 kHz) and at 48 kHz. */
    struct Sample
    {
        static constexpr double ownRate = 44100.0, secondRate = 48000.0;
        Stored own, at48k;
    };

    static constexpr int numPads = 8;

    int number;             // the kit's item id in the kit menu
    const char* name;
    const char* machine;
    const char* index;
    std::array<const char*, numPads> padNames;
    DrumRecipes::Machine sound;                           // the machine's treatment of the recipes
    std::array<DrumRecipes::Recipe, numPads> recipes;     // for pads without a recording
    std::array<Sample, numPads> samples {};               // recordings, where the kit has them

    /** The sound of pad padIndex (0 to 7) at targetRate: the recording (where it lies, at the
        rates it is stored at, or converted), or the recipe synthesised there. Same kit, pad and
        rate, same frames. */
    PadLayer padLayer (int padIndex, double targetRate) const;

    /** Whether pad padIndex (0 to 7) plays a recording, which a decay can only shorten, rather
        than a recipe, which a decay makes again. */
    bool isRecording (int padIndex) const;

    /** The sound of recipe pad padIndex at targetRate made with its recipe's decays scaled by
        decayScale: 1 gives padLayer's frames. */
    PadLayer padLayerWithDecay (int padIndex, double targetRate, float decayScale) const;

    /** The scale of a recipe's decays for a pad's decay setting (0 to 2, 1 the recipe as it is):
        from a tenth at 0 to twice at 2. */
    static float decayScaleFor (float decay);

    /** The frames pad padIndex plays at rate, where the program carries them ready; nullptr
        where the pad's sound must be made. */
    const Stored* storedAt (int padIndex, double rate) const;

    /** The choke group a pad of this kit starts in: 0 for none, or 1 to 4. */
    int chokeGroup (int padIndex) const;

    /** The kit with this menu number, or nullptr when there is none. */
    static const FactoryKit* find (int number);
};

namespace KitMenus
{
/** The kit menu's entries; item id = position + 2, which is also the kit number. */
extern const std::array<const char*, 34> kitNames;

/** The machine menu's entries; item id = position + 2. */
extern const std::array<const char*, 4> machineNames;
}
