#include "PadSound.h"

PadLayer PadLayer::withLength (int numChannels, int numFrames, double sampleRate)
{
    PadLayer layer;
    layer.audio.setSize (juce::jlimit (1, 2, numChannels), margin + std::max (0, numFrames) + margin);
    layer.audio.clear();
    layer.numFrames = std::max (0, numFrames);
    layer.sampleRate = sampleRate;
    return layer;
}

//==============================================================================
PadSound::PadSound (std::vector<PadLayer> padLayers, const std::atomic<int>& padNote, const std::atomic<int>& padPitch)
    : layers (std::move (padLayers)),
      note (padNote),
      pitch (padPitch)
{
}

bool PadSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber == note.load (std::memory_order_relaxed);
}

const PadLayer* PadSound::layerFor (int velocity) const noexcept
{
    for (const auto& layer : layers)
        if (velocity >= layer.lowestVelocity && velocity <= layer.highestVelocity && layer.numFrames > 0)
            return &layer;

    return nullptr;
}
