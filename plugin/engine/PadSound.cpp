#include "PadSound.h"

#include <algorithm>

#if JUCE_LINUX
 #include <sys/mman.h>
 #include <unistd.h>

namespace
{
/** Asks the system to map the whole pages inside [start, start + numBytes) with advice. */
[[maybe_unused]] void adviseWholePages (const void* start, size_t numBytes, int advice)
{
    static const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = (std::uintptr_t) start, end = begin + numBytes;
    const auto first = (begin + pageSize - 1) & ~(pageSize - 1), last = end & ~(pageSize - 1);

    if (last > first)
        madvise ((void*) first, last - first, advice);   // a kernel without it says EINVAL: faults as usual
}
} // namespace
#endif

void mapPagesNow (juce::AudioBuffer<float>& buffer)
{
   #if JUCE_LINUX && defined (MADV_POPULATE_WRITE)
    // An AudioBuffer's channels lie one after another in one block.
    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0)
        adviseWholePages (buffer.getWritePointer (0), (size_t) buffer.getNumChannels() * (size_t) buffer.getNumSamples() * sizeof (float),
                          MADV_POPULATE_WRITE);
   #else
    juce::ignoreUnused (buffer);
   #endif
}

void mapPagesNow (const void* data, size_t numBytes)
{
   #if JUCE_LINUX && defined (MADV_POPULATE_READ)
    adviseWholePages (data, numBytes, MADV_POPULATE_READ);
   #else
    juce::ignoreUnused (data, numBytes);
   #endif
}

PadLayer PadLayer::withLength (int numChannels, int numFrames, double sampleRate)
{
    PadLayer layer;
    layer.numFrames = std::max (0, numFrames);
    layer.audio.setSize (juce::jlimit (1, 2, numChannels), margin + layer.numFrames + margin, false, false);
    mapPagesNow (layer.audio);

    // The recording's frames are written by whoever fills the layer; only the margins are cleared.
    for (int ch = 0; ch < layer.audio.getNumChannels(); ++ch)
    {
        layer.audio.clear (ch, 0, margin);
        layer.audio.clear (ch, margin + layer.numFrames, margin);
    }

    layer.sampleRate = sampleRate;
    return layer;
}

//==============================================================================
PadSound::PadSound (std::vector<SharedLayer> padLayers, const std::atomic<int>& padNote, const std::atomic<int>& padPitch)
    : layers (std::move (padLayers)),
      note (padNote),
      pitch (padPitch)
{
}

namespace
{
std::vector<PadSound::SharedLayer> share (std::vector<PadLayer> layers)
{
    std::vector<PadSound::SharedLayer> shared;
    shared.reserve (layers.size());

    for (auto& layer : layers)
        shared.push_back (std::make_shared<const PadLayer> (std::move (layer)));

    return shared;
}
} // namespace

PadSound::PadSound (std::vector<PadLayer> padLayers, const std::atomic<int>& padNote, const std::atomic<int>& padPitch)
    : PadSound (share (std::move (padLayers)), padNote, padPitch)
{
}

bool PadSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber == note.load (std::memory_order_relaxed);
}

const PadLayer* PadSound::layerFor (int velocity) const noexcept
{
    for (const auto& layer : layers)
        if (covers (*layer, velocity))
            return layer.get();

    return nullptr;
}

const PadLayer* PadSound::nextLayerFor (int velocity, LayerOrder order) noexcept
{
    const auto coversVelocity = [velocity] (const SharedLayer& layer) { return covers (*layer, velocity); };
    const auto numCovering = (juce::uint32) std::count_if (layers.begin(), layers.end(), coversVelocity);

    if (numCovering <= 1)
        return lastPlayed = layerFor (velocity);

    // The candidates are counted in the layers' order; at random, the last one played is left
    // out of the draw, so that a pad never plays one layer twice in a row.
    auto pick = turn++ % numCovering;

    if (order == LayerOrder::random)
    {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        const auto lastIsCandidate = lastPlayed != nullptr && covers (*lastPlayed, velocity);
        pick = randomState % (lastIsCandidate ? numCovering - 1 : numCovering);
    }

    for (const auto& layer : layers)
    {
        if (! coversVelocity (layer) || (order == LayerOrder::random && layer.get() == lastPlayed))
            continue;

        if (pick-- == 0)
            return lastPlayed = layer.get();
    }

    return lastPlayed = layerFor (velocity);
}
