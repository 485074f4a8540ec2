#pragma once

#include "engine/PadSound.h"

struct FactoryKit;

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

/** How many layers some sound still holds; for tests. */
int numLiveLayers();
}
