#include "SharedLayers.h"
#include "FactoryKits.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace SharedLayers
{
namespace
{
using Key = std::tuple<const FactoryKit*, int, double>;

/** The layers made so far, each held only by the sounds playing it. The lock guards the map,
    never the decoding: two instances that ask at once both decode, and the first to finish is
    kept. */
struct Cache
{
    std::mutex lock;
    std::map<Key, std::weak_ptr<const PadLayer>> layers;

    PadSound::SharedLayer find (const Key& key)
    {
        const std::scoped_lock locked (lock);
        const auto entry = layers.find (key);
        return entry != layers.end() ? entry->second.lock() : nullptr;
    }

    PadSound::SharedLayer keep (const Key& key, PadSound::SharedLayer made)
    {
        const std::scoped_lock locked (lock);
        for (auto entry = layers.begin(); entry != layers.end();)
            entry = entry->second.expired() ? layers.erase (entry) : std::next (entry);

        auto& entry = layers[key];

        if (auto earlier = entry.lock())
            return earlier;

        entry = made;
        return made;
    }
};

Cache& cache()
{
    static Cache instance;
    return instance;
}
} // namespace

PadSound::SharedLayer factoryLayer (const FactoryKit& kit, int padIndex, double rate)
{
    const Key key { &kit, padIndex, rate };

    if (auto layer = cache().find (key))
        return layer;

    return cache().keep (key, std::make_shared<const PadLayer> (kit.padLayer (padIndex, rate)));
}

std::array<PadSound::SharedLayer, FactoryKit::numPads> factoryLayers (const FactoryKit& kit, double rate,
                                                                     const std::array<bool, FactoryKit::numPads>& wanted)
{
    std::array<PadSound::SharedLayer, FactoryKit::numPads> layers;
    std::atomic<int> nextPad { 0 };

    const auto makeLayers = [&]
    {
        for (int pad; (pad = nextPad++) < FactoryKit::numPads;)
            if (wanted[(size_t) pad])
                layers[(size_t) pad] = factoryLayer (kit, pad, rate);
    };

    // This thread and one helper per further core take the pads in turn; frames the program
    // carries ready need no helper.
    int numToMake = 0;

    for (int pad = 0; pad < FactoryKit::numPads; ++pad)
        numToMake += wanted[(size_t) pad] && kit.storedAt (pad, rate) == nullptr ? 1 : 0;

    const auto numHelpers = std::min (numToMake, (int) std::thread::hardware_concurrency()) - 1;
    std::vector<std::thread> helpers;

    for (int i = 0; i < numHelpers; ++i)
    {
        try
        {
            helpers.emplace_back (makeLayers);
        }
        catch (const std::system_error&)
        {
            break;   // no more threads to be had: the rest is made here
        }
    }

    makeLayers();

    for (auto& helper : helpers)
        helper.join();

    return layers;
}

int numLiveLayers()
{
    auto& c = cache();
    const std::scoped_lock locked (c.lock);
    return (int) std::count_if (c.layers.begin(), c.layers.end(), [] (const auto& entry) { return ! entry.second.expired(); });
}
}
