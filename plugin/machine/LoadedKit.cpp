#include "LoadedKit.h"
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

static_assert (std::atomic<PadOutput>::is_always_lock_free, "the audio thread reads the pads' outputs");

LoadedKit::LoadedKit (DrumEngine& e, const PluginParameters& p, std::function<void()> loaded)
    : engine (e), parameters (p), soundsLoaded (std::move (loaded))
{
}

LoadedKit::~LoadedKit() = default;

Kit LoadedKit::copy() const
{
    const juce::ScopedLock reading (lock);
    return kit;
}

double LoadedKit::rate() const
{
    const juce::ScopedLock reading (lock);
    return soundsRate;
}

void LoadedKit::setFactory (const FactoryKit* factory)
{
    const juce::ScopedLock changing (lock);
    factoryKit = factory;
}

//==============================================================================
void LoadedKit::prepare (double rate)
{
    // Each layer is converted to the host's rate once, here, so that a voice at pitch 0 reads
    // it frame for frame.
    {
        const juce::ScopedLock rebuilding (lock);

        if (rate != soundsRate)
        {
            soundsRate = rate;
            rebuildAll();
        }
    }

    // The pads' own files are converted by the loader; the first block plays them.
    waitForSounds (60000);
    remaker.start();
}

void LoadedKit::rebuildAll()
{
    // The kit's new layers are made first, side by side, and held here while each pad takes its
    // own from the shared ones.
    std::array<bool, numPads> wanted {};
    std::array<PadSound::SharedLayer, numPads> made;

    {
        const juce::ScopedLock rebuilding (lock);

        // A pad whose sound is made with a decay of its own makes it itself.
        for (size_t k = 0; k < numPads; ++k)
        {
            const auto build = kitBuildOf (k);
            wanted[k] = kit.pads[k].source.isKit() && ! (builds[k].builtFrom == build) && build.decay == 100;
        }

        if (factoryKit != nullptr && soundsRate > 0.0)
            made = SharedLayers::factoryLayers (*factoryKit, soundsRate, wanted);
    }

    for (size_t k = 0; k < numPads; ++k)
        rebuildPad (k);
}

void LoadedKit::rebuildPad (size_t k)
{
    // May be asked from the message thread, the remaker's and whichever thread restores a state:
    // one pad's rebuilds never overlap.
    const juce::ScopedLock rebuilding (lock);
    releaseRetiredSounds();
    engine.livePads[k].note = kit.pads[k].note;

    if (factoryKit == nullptr || rebuildSourcePad (k))
        return;

    // Until a host names its rate nothing can sound, and nothing is decoded. The same kit again
    // at the same rate (a restored project) shares what the pad has.
    const auto source = kitBuildOf (k);
    const auto* current = engine.synth[k].getPadSound();
    const auto& live = engine.livePads[k];
    PadSound::Ptr sound;

    if (current != nullptr && builds[k].builtFrom == source)
        sound = new PadSound (current->getLayers(), live.note, live.appliedPitch);
    else
        sound = makeKitSound (k);

    sound->setDecayMadeIn (! factoryKit->isRecording ((int) k));
    builds[k].builtFrom = source;
    install (k, sound);
}

LoadedKit::BuiltFrom LoadedKit::kitBuildOf (size_t k) const
{
    return { factoryKit, soundsRate, decayToMake (k), kit.pads[k].reversed };
}

int LoadedKit::decayToMake (size_t k) const
{
    // A recipe is made with its decay; a recording is shortened by its voices instead.
    if (factoryKit == nullptr || factoryKit->isRecording ((int) k))
        return 100;

    return juce::roundToInt (juce::jlimit (0.0f, 2.0f, parameters.decay[k].load (std::memory_order_relaxed)) * 100.0f);
}

PadSound::Ptr LoadedKit::makeKitSound (size_t k) const
{
    // At its kit's own decay a pad shares the layer every instance playing the kit at this
    // rate holds (SharedLayers); at another it has a layer of its own.
    const auto& live = engine.livePads[k];
    const auto decay = decayToMake (k);
    std::vector<PadSound::SharedLayer> layers;

    if (soundsRate > 0.0 && decay == 100)
        layers.push_back (SharedLayers::factoryLayer (*factoryKit, (int) k, soundsRate));
    else if (soundsRate > 0.0)
        layers.push_back (std::make_shared<const PadLayer> (
            factoryKit->padLayerWithDecay ((int) k, soundsRate, FactoryKit::decayScaleFor ((float) decay / 100.0f))));

    if (kit.pads[k].reversed)
        layers = reversedLayers (layers);

    return new PadSound (std::move (layers), live.note, live.appliedPitch);
}

void LoadedKit::install (size_t k, PadSound::Ptr sound)
{
    engine.synth[k].replaceSound (sound, retiredSounds);
    releaseRetiredSounds();   // those no voice is playing go at once
}

void LoadedKit::releaseRetiredSounds()
{
    const juce::ScopedLock releasing (lock);

    for (int i = retiredSounds.size(); --i >= 0;)
        if (retiredSounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retiredSounds.remove (i);
}

bool LoadedKit::remakeNextDecay()
{
    // The remaker's thread, or a waiting one; one pad a call, so that a decay that keeps moving
    // never holds the others back.
    const juce::ScopedLock rebuilding (lock);

    if (factoryKit == nullptr || soundsRate <= 0.0)
        return false;

    for (size_t k = 0; k < numPads; ++k)
    {
        if (kit.pads[k].source.isKit() && ! (builds[k].builtFrom == kitBuildOf (k)))
        {
            rebuildPad (k);
            return true;
        }
    }

    return false;
}

bool LoadedKit::waitForSounds (int timeoutMilliseconds)
{
    // Decays the remaker has not come to yet are made here and now.
    const auto loaded = loader.waitUntilIdle (timeoutMilliseconds);

    while (remakeNextDecay())
        ;

    return loaded;
}

//==============================================================================
void LoadedKit::setReversed (size_t k, bool reversed)
{
    const juce::ScopedLock rebuilding (lock);

    if (kit.pads[k].reversed == reversed)
        return;

    kit.pads[k].reversed = reversed;

    if (kit.pads[k].source.isKit())
    {
        rebuildPad (k);
        return;
    }

    // A sound of its own is turned round where it stands; one still loading is turned as it
    // is installed.
    const auto* current = engine.synth[k].getPadSound();

    if (current == nullptr || builds[k].sourceReversed == reversed)
        return;

    const auto& live = engine.livePads[k];
    install (k, new PadSound (reversedLayers (current->getLayers()), live.note, live.appliedPitch));
    builds[k].sourceReversed = reversed;
}

std::vector<PadSound::SharedLayer> LoadedKit::unshapedLayers (size_t k) const
{
    // A kit sound made with a decay of its own is the kit's own layer again; a reversed sound is
    // turned forwards.
    const juce::ScopedLock reading (lock);
    const auto* sound = engine.synth[k].getPadSound();

    if (sound == nullptr)
        return {};

    if (kit.pads[k].source.isKit() && factoryKit != nullptr && soundsRate > 0.0 && decayToMake (k) != 100)
        return { SharedLayers::factoryLayer (*factoryKit, (int) k, soundsRate) };

    const auto playsBackwards = kit.pads[k].source.isKit() ? builds[k].builtFrom.reversed : builds[k].sourceReversed;
    return playsBackwards ? reversedLayers (sound->getLayers()) : sound->getLayers();
}

//==============================================================================
// Sounds of the pads' own.

void LoadedKit::setSource (size_t k, const PadSource& source)
{
    const juce::ScopedLock changing (lock);

    if (! kit.pads[k].source.isKit())
        builds[k].builtFrom = {};   // what the pad holds is no kit's sound

    kit.pads[k].source = source;
    kit.pads[k].missing = false;
    builds[k].sourceRate = 0.0;
    ++builds[k].generation;
}

bool LoadedKit::rebuildSourcePad (size_t k)
{
    if (kit.pads[k].source.isKit())
        return false;

    if (soundsRate > 0.0 && builds[k].sourceRate != soundsRate)
        requestSound (k, false);

    return true;
}

void LoadedKit::requestSound (size_t k, bool keepPadOnFailure)
{
    const juce::ScopedLock requesting (lock);

    if (soundsRate > 0.0)
        loader.request ({ (int) k, builds[k].generation, kit.pads[k].source, soundsRate, keepPadOnFailure });
}

bool LoadedKit::loadFile (size_t k, const juce::File& file)
{
    const juce::ScopedLock rebuilding (lock);
    ++builds[k].generation;

    if (soundsRate <= 0.0)
    {
        // Nothing can sound before the host names its rate: the file is taken as it is, and
        // read when the rate comes.
        setSource (k, PadSource::ofFile (file));
        kit.pads[k].name = kit.pads[k].source.name;
        return false;
    }

    loader.request ({ (int) k, builds[k].generation, PadSource::ofFile (file), soundsRate, true });
    return true;
}

void LoadedKit::installSource (size_t k, std::vector<PadLayer> layers)
{
    if (kit.pads[k].reversed)
        for (auto& layer : layers)
            layer = SampleLoading::reversed (layer);

    builds[k].builtFrom = {};
    builds[k].sourceReversed = kit.pads[k].reversed;
    const auto& live = engine.livePads[k];
    engine.synth[k].replaceSound (new PadSound (std::move (layers), live.note, live.appliedPitch), retiredSounds);
}

void LoadedKit::soundLoaded (PadLoader::Result&& result)
{
    // The loader's thread.
    const auto& request = result.request;
    const auto k = (size_t) request.pad;
    auto& sound = result.sound;

    {
        const juce::ScopedLock rebuilding (lock);

        if (request.generation != builds[k].generation)
            return;   // the pad was given something else meanwhile

        if (sound.error.isNotEmpty())
        {
            // A file's error names it already; a kit's pad says which instrument it was.
            loaderMessage = request.source.kind == PadSource::Kind::file ? sound.error : request.source.name + ": " + sound.error;

            if (request.keepPadOnFailure)
            {
                soundsLoaded();
                return;
            }

            // A restored source that fails keeps its reference, and the pad stays silent.
            kit.pads[k].missing = true;
            sound.layers.clear();
        }
        else
        {
            kit.pads[k].source = request.source;
            kit.pads[k].source.fingerprint = sound.fingerprint;
            kit.pads[k].missing = false;
            loaderMessage = sound.cut ? request.source.name + ": plays its first 10 s" : juce::String();
        }

        builds[k].sourceRate = request.rate;
        installSource (k, std::move (sound.layers));
    }

    soundsLoaded();
}

juce::String LoadedKit::takeLoaderMessage()
{
    const juce::ScopedLock taking (lock);
    return std::exchange (loaderMessage, {});
}

//==============================================================================
void LoadedKit::setNote (size_t k, int note, const juce::String& noteName)
{
    // The pads' sounds read their notes as numbers: nothing is rebuilt.
    const juce::ScopedLock changing (lock);
    kit.pads[k].note = note;
    kit.pads[k].noteName = noteName;
    engine.livePads[k].note = note;
}

void LoadedKit::setChokeGroup (size_t k, int group)
{
    const juce::ScopedLock changing (lock);
    kit.pads[k].chokeGroup = Pad::validChokeGroup (group);
    engine.livePads[k].chokeGroup = kit.pads[k].chokeGroup;
}

void LoadedKit::setLayerOrder (size_t k, LayerOrder order)
{
    const juce::ScopedLock changing (lock);
    kit.pads[k].layerOrder = order;
    engine.livePads[k].layerOrder.store (order, std::memory_order_relaxed);
}

void LoadedKit::setOutput (size_t k, PadOutput output)
{
    const juce::ScopedLock changing (lock);
    kit.pads[k].output = output;
    engine.livePads[k].output.store (output, std::memory_order_relaxed);
}

int LoadedKit::chokeGroupOf (size_t k) const noexcept
{
    return engine.livePads[k].chokeGroup.load (std::memory_order_relaxed);
}

LayerOrder LoadedKit::layerOrderOf (size_t k) const noexcept
{
    return engine.livePads[k].layerOrder.load (std::memory_order_relaxed);
}

PadOutput LoadedKit::outputOf (size_t k) const noexcept
{
    return engine.livePads[k].output.load (std::memory_order_relaxed);
}

int LoadedKit::kitChokeGroup (size_t k) const
{
    const juce::ScopedLock reading (lock);
    return factoryKit != nullptr ? factoryKit->chokeGroup ((int) k) : Pad::noChokeGroup;
}

std::array<int, LoadedKit::numPads> LoadedKit::kitChokeGroups() const
{
    std::array<int, numPads> groups {};

    for (size_t k = 0; k < numPads; ++k)
        groups[k] = kitChokeGroup (k);

    return groups;
}
