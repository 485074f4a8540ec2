#include "SharedLayers.h"
#include "FactoryKits.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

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

int numLiveLayers()
{
    auto& c = cache();
    const std::scoped_lock locked (c.lock);
    return (int) std::count_if (c.layers.begin(), c.layers.end(), [] (const auto& entry) { return ! entry.second.expired(); });
}
}
