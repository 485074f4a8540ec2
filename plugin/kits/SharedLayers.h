#pragma once

#include "FactoryKits.h"
#include "engine/PadSound.h"

#include <array>

/** Factory kit layers shared by every instance in the process.

    A project with several instances of the drum machine, or a host that makes a second instance
    to restore the first one's state into (JUCE's LV2 host does at every prepare), decodes and
    converts each pad of a kit once per rate, and holds it once in memory, for as long as any
    sound plays it. Message thread, or whichever thread a host builds instances on; never the
    audio thread.
*/
namespace SharedLayers
{
/** The layer pad padIndex of a kit plays at a rate: the one another sound already holds, or
    made now. */
PadSound::SharedLayer factoryLayer (const FactoryKit&, int padIndex, double rate);

/** The layers of the pads of a kit that wanted names, at a rate, made side by side on the
    machine's cores, as factoryLayer makes each: a kit change waits for its slowest pad rather
    than for all eight in turn. The others are left empty. */
std::array<PadSound::SharedLayer, FactoryKit::numPads> factoryLayers (const FactoryKit&, double rate,
                                                                     const std::array<bool, FactoryKit::numPads>& wanted);

/** How many layers some sound still holds; for tests. */
int numLiveLayers();
}
