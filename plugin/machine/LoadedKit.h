#pragma once

// The kit the pads play and the one place their sounds are made and installed: from a factory
// kit at the host's rate (with a recipe pad's decay, forwards or backwards), or from a pad's own
// file, user kit or Hydrogen kit, which the pad loader reads in the background.

#include "PluginParameters.h"
#include "engine/DrumEngine.h"
#include "kits/PadLoader.h"
#include "kits/SoundRemaker.h"
#include "model/Pad.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <functional>

struct FactoryKit;

/** The kit model (model/Pad.h) and the pads' sounds made from it.

    The message thread, or the thread that restores a state, changes the model; the pad loader's
    thread writes a pad's source and whether its files are missing as it installs a sound, and
    the sound remaker's thread remakes a recipe pad whose decay moved. All of them hold the kit's
    lock, which change() and copy() take. A sound is installed with a pointer swap into its pad's
    synthesiser (engine/PadSynthesiser); one a voice still plays is retired, and freed here, on a
    thread that is not the audio thread, once no voice holds it.

    What the audio thread reads of each pad besides its parameters (its note, choke group, layer
    order and output) is mirrored into DrumEngine::livePads by the setters below.
*/
class LoadedKit
{
public:
    static constexpr int numPads = Kit::numPads;

    /** soundsLoaded runs on the loader's thread after it installed a sound or gave up on one. */
    LoadedKit (DrumEngine&, const PluginParameters&, std::function<void()> soundsLoaded);
    ~LoadedKit();

    /** Runs a change of the kit model under the kit's lock, and returns what it returns. */
    template <typename Change>
    auto change (Change&& changeKit)
    {
        const juce::ScopedLock changing (lock);
        return changeKit (kit);
    }

    /** A copy of the kit model, taken under the lock. */
    Kit copy() const;

    /** Reads one value of the model under the lock. */
    template <typename Read>
    auto read (Read&& readKit) const
    {
        const juce::ScopedLock reading (lock);
        return readKit (kit);
    }

    //==============================================================================
    /** The factory kit whose sounds the pads that play their kit make, or none. */
    const FactoryKit* factory() const noexcept   { return factoryKit; }
    void setFactory (const FactoryKit*);

    /** Makes every pad's sound again at the host's rate; no block renders meanwhile. From then on
        a recipe pad whose decay moves is made again in the background. */
    void prepare (double rate);

    /** Makes every pad's sound that is not what the model says. */
    void rebuildAll();

    /** Makes one pad's sound from the model: the kit's at the engine's rate, or its own source's,
        asked of the loader. */
    void rebuildPad (size_t pad);

    /** Gives a pad a source, its kit's own sound by default, not yet loaded: a load asked for
        before is dropped when it comes. Call rebuildPad() or requestSound() to make it. */
    void setSource (size_t pad, const PadSource& = {});

    /** Asks the loader for a pad's source. A user's try keeps the pad as it was when the source
        fails; a restored source that fails leaves the pad silent, marked missing. */
    void requestSound (size_t pad, bool keepPadOnFailure);

    /** Loads a file onto a pad; false until the host named a rate, when the file is only noted
        as the pad's source and read once the rate comes. */
    bool loadFile (size_t pad, const juce::File&);

    /** Plays a pad backwards, or forwards again: its layers are reversed once, here. */
    void setReversed (size_t pad, bool reversed);

    /** A pad's layers as its source gives them, whatever its decay or reverse: what a saved user
        kit holds, the shaping staying with the project. */
    std::vector<PadSound::SharedLayer> unshapedLayers (size_t pad) const;

    /** Waits until the loads asked for so far are in place, and makes the decays the remaker has
        not come to yet (tests, restores, prepares). */
    bool waitForSounds (int timeoutMilliseconds);

    /** The loader's latest word for the display, once: empty when it has none. */
    juce::String takeLoaderMessage();

    /** Frees the replaced sounds no voice plays any more. */
    void releaseRetiredSounds();

    //==============================================================================
    // The model and its mirrors for the audio thread, pad by pad. The kit's lock is a recursive
    // one: these may be called inside change() too.
    void setNote (size_t pad, int note, const juce::String& noteName);
    void setChokeGroup (size_t pad, int group);
    void setLayerOrder (size_t pad, LayerOrder);
    void setOutput (size_t pad, PadOutput);

    int chokeGroupOf (size_t pad) const noexcept;
    LayerOrder layerOrderOf (size_t pad) const noexcept;
    PadOutput outputOf (size_t pad) const noexcept;

    /** The choke group a pad has in the factory kit, none without one. */
    int kitChokeGroup (size_t pad) const;
    std::array<int, numPads> kitChokeGroups() const;

    /** The rate the pads' layers are made at, 0 until a host names one. */
    double rate() const;

private:
    /** What a pad's layers were made from: a kit at a rate, with a decay, forwards or not. */
    struct BuiltFrom
    {
        const FactoryKit* kit = nullptr;
        double rate = 0.0;
        int decay = 100;
        bool reversed = false;

        bool operator== (const BuiltFrom& other) const
        {
            return kit == other.kit && rate == other.rate && decay == other.decay && reversed == other.reversed;
        }
    };

    /** How far a pad's sound is built: what its kit layers were made from; for a sound of its
        own, how many times one was chosen (so that a stale load is dropped), the rate its layers
        were made at and whether it plays backwards. */
    struct PadBuild
    {
        BuiltFrom builtFrom;
        juce::uint32 generation = 0;
        double sourceRate = 0.0;
        bool sourceReversed = false;
    };

    // Under the lock.
    BuiltFrom kitBuildOf (size_t pad) const;
    int decayToMake (size_t pad) const;
    PadSound::Ptr makeKitSound (size_t pad) const;
    bool rebuildSourcePad (size_t pad);
    void install (size_t pad, PadSound::Ptr);
    void installSource (size_t pad, std::vector<PadLayer>);
    bool remakeNextDecay();

    void soundLoaded (PadLoader::Result&&);

    DrumEngine& engine;
    const PluginParameters& parameters;
    std::function<void()> soundsLoaded;

    Kit kit;
    const FactoryKit* factoryKit = nullptr;
    std::array<PadBuild, numPads> builds {};
    double soundsRate = 0.0;
    juce::String loaderMessage;

    // Sounds replaced while a voice still played them wait here, so that they are always freed
    // off the audio thread, never by a voice.
    juce::ReferenceCountedArray<PadSound> retiredSounds;
    juce::CriticalSection lock;

    PadLoader loader { [this] (PadLoader::Result&& result) { soundLoaded (std::move (result)); } };
    SoundRemaker remaker { [this] { return remakeNextDecay(); } };

    JUCE_DECLARE_NON_COPYABLE (LoadedKit)
};
