// The processor's pad shaping: a recipe pad's sound made again with its decay, sounds played
// backwards, and the order of equal layers. Decay, tone and velocity response are parameters
// the voices read; what has to be made (a decay, a reversal) is made here, off the audio
// thread, and installed with the same pointer swap a kit change uses.

#include "ZumbeloProcessor.h"
#include "kits/FactoryKits.h"
#include "kits/SampleLoading.h"
#include "kits/SharedLayers.h"

namespace
{
std::vector<PadSound::SharedLayer> reversedLayers (const std::vector<PadSound::SharedLayer>& layers)
{
    std::vector<PadSound::SharedLayer> backwards;

    for (const auto& layer : layers)
        backwards.push_back (std::make_shared<const PadLayer> (SampleLoading::reversed (*layer)));

    return backwards;
}
} // namespace

int ZumbeloProcessor::decayToMake (size_t k) const
{
    if (loadedKit == nullptr || loadedKit->isRecording ((int) k))
        return 100;

    return juce::roundToInt (juce::jlimit (0.0f, 2.0f, parameters.decay[k].load (std::memory_order_relaxed)) * 100.0f);
}

PadSound::Ptr ZumbeloProcessor::makeKitSound (size_t k, double rate) const
{
    // At its kit's own decay a pad shares the layer every instance playing the kit at this
    // rate holds (SharedLayers); at another it has a layer of its own.
    const auto& live = engine.livePads[k];
    const auto decay = decayToMake (k);
    std::vector<PadSound::SharedLayer> layers;

    if (rate > 0.0 && decay == 100)
        layers.push_back (SharedLayers::factoryLayer (*loadedKit, (int) k, rate));
    else if (rate > 0.0)
        layers.push_back (std::make_shared<const PadLayer> (
            loadedKit->padLayerWithDecay ((int) k, rate, FactoryKit::decayScaleFor ((float) decay / 100.0f))));

    if (kit.pads[k].reversed)
        layers = reversedLayers (layers);

    return new PadSound (std::move (layers), live.note, live.appliedPitch);
}

std::vector<PadSound::SharedLayer> ZumbeloProcessor::unshapedLayers (size_t k) const
{
    // A kit sound made with a decay of its own is the kit's own layer again; a reversed sound is
    // turned forwards.
    const auto* sound = engine.synth[k].getPadSound();

    if (sound == nullptr)
        return {};

    if (kit.pads[k].source.isKit() && loadedKit != nullptr && soundsRate > 0.0 && decayToMake (k) != 100)
        return { SharedLayers::factoryLayer (*loadedKit, (int) k, soundsRate) };

    const auto playsBackwards = kit.pads[k].source.isKit() ? builds[k].builtFrom.reversed : builds[k].sourceReversed;
    return playsBackwards ? reversedLayers (sound->getLayers()) : sound->getLayers();
}

bool ZumbeloProcessor::remakeNextDecay()
{
    // The remaker's thread, or a waiting one; one pad a call, so that a decay that keeps moving
    // never holds the others back.
    const juce::ScopedLock rebuilding (rebuildLock);

    if (loadedKit == nullptr || soundsRate <= 0.0)
        return false;

    for (size_t k = 0; k < numPads; ++k)
    {
        if (kit.pads[k].source.isKit() && ! (builds[k].builtFrom == kitBuildOf (k)))
        {
            updateReader ((int) k);
            return true;
        }
    }

    return false;
}

//==============================================================================
void ZumbeloProcessor::setPadReversed (int padIndex, bool reversed)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    const juce::ScopedLock rebuilding (rebuildLock);

    if (kit.pads[k].reversed == reversed)
        return;

    kit.pads[k].reversed = reversed;

    if (kit.pads[k].source.isKit())
    {
        updateReader (padIndex);
        return;
    }

    // A sound of its own is turned round where it stands; one still loading is turned as it
    // is installed.
    const auto* current = engine.synth[k].getPadSound();

    if (current == nullptr || builds[k].sourceReversed == reversed)
        return;

    const auto& live = engine.livePads[k];
    engine.synth[k].replaceSound (new PadSound (reversedLayers (current->getLayers()), live.note, live.appliedPitch), retiredSounds);
    builds[k].sourceReversed = reversed;
    releaseRetiredSounds();
}

bool ZumbeloProcessor::isPadReversed (int padIndex) const
{
    const juce::ScopedLock reading (rebuildLock);
    return juce::isPositiveAndBelow (padIndex, numPads) && kit.pads[(size_t) padIndex].reversed;
}

void ZumbeloProcessor::setPadLayerOrder (int padIndex, LayerOrder order)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    const juce::ScopedLock changing (rebuildLock);
    kit.pads[k].layerOrder = order;
    engine.livePads[k].layerOrder.store (order, std::memory_order_relaxed);
}

LayerOrder ZumbeloProcessor::padLayerOrder (int padIndex) const
{
    return juce::isPositiveAndBelow (padIndex, numPads) ? engine.livePads[(size_t) padIndex].layerOrder.load (std::memory_order_relaxed)
                                                       : LayerOrder::inTurn;
}
