#pragma once

#include "PluginParameters.h"
#include "engine/DrumEngine.h"
#include "kits/KitLibrary.h"
#include "kits/PadLoader.h"
#include "kits/SoundRemaker.h"
#include "model/Pad.h"
#include "state/SavedKit.h"
#include "state/SavedPatterns.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>

struct FactoryKit;

/** The drum machine as hosts see it: the parameters, the saved state, the kit and pad settings,
    its output buses, and the engine that renders them (engine/DrumEngine).

    One class makes both editions: Zumbelo, with one stereo output, and Zumbelo Multi, with a
    "Main" output and one per pad, where each pad plays in Main or alone on its own output, as
    its output choice (model/Pad.h) and the outputs the host switched on say.

    It holds no window component: what the window shows of the kit and the pads is plain text
    (panelTexts()), and the window hears of every change through textsChanged, so that a state
    restored on any thread touches nothing on screen.
*/
class ZumbeloProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numPads = PluginParameters::numPads;
    static constexpr int numTracks = PluginParameters::numTracks;
    static constexpr int lowestPadNote = 36, highestPadNote = 83;
    static constexpr int minPitch = DrumEngine::minPitch, maxPitch = DrumEngine::maxPitch;
    static constexpr int factoryKit = 2, firstKit = 2, lastKit = 35, effectKit = 35;
    static constexpr int maxOutputBuses = 16;

    enum class Edition { stereo, multiOutput };

    /** How the host treats Zumbelo Multi's outputs: a VST3 host switches each one on when the
        user asks for it; an LV2 host cannot switch outputs and connects every port. */
    enum class OutputSwitching { byHost, none };

    /** What the format wrapper that makes the plug-in says of its host's outputs. */
    static OutputSwitching outputSwitchingOf (WrapperType) noexcept;

    /** Makes an edition for the host that loads it; tests name the host's kind of outputs. */
    explicit ZumbeloProcessor (Edition = Edition::stereo,
                               OutputSwitching = outputSwitchingOf (juce::PluginHostType::getPluginLoadedAs()));
    ~ZumbeloProcessor() override;

    const Edition edition;
    const OutputSwitching outputSwitching;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void updateTrackProperties (const TrackProperties&) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void processorLayoutsChanged() override;

    /** The channels of a processBlock buffer of numChannels channels that each pad plays into,
        from the outputs enabled last and the pads' output choices. Audio thread. */
    DrumEngine::PadChannels padChannels (int numChannels) const noexcept;

    /** Sends a pad (0 to 7) of Zumbelo Multi to an output: automatic, Main or its own. Message
        thread, or the thread that restores a state; the next block plays it there. */
    void setPadOutput (int padIndex, PadOutput);

    /** The output a pad is sent to; automatic for a pad that does not exist. Any thread. */
    PadOutput padOutputOf (int padIndex) const noexcept;

    //==============================================================================
    // Kits and pad sounds; message thread.

    /** Loads the kit named by kit.number, with its pads' default choke groups; a number outside the kit
        menu leaves everything as it is. */
    void kits();

    /** Rebuilds all eight pad sounds and publishes the pads' names (textsChanged). */
    void loadKitArray();

    /** Rebuilds one pad's sound from the loaded kit, at the engine's rate, on its chosen note. */
    void updateReader (int padIndex);

    /** Puts a pad (0 to 7) in a choke group (1 to 4), or in none (0 and anything else). Message
        thread, or the thread that restores a state. */
    void setChokeGroup (int padIndex, int group);

    /** The choke group a pad is in; none for a pad that does not exist. Any thread. */
    int chokeGroupOf (int padIndex) const;

    /** The choke group a pad has in the loaded kit. */
    int kitChokeGroup (size_t padIndex) const;

    //==============================================================================
    // The user's own sounds (PadSources.cpp). Message thread, unless said otherwise.

    /** Loads factory kit number, in place of whatever the pads played. */
    void chooseFactoryKit (int number);

    /** Loads a file onto a pad in the background; the pad plays it from the next note once it is
        decoded, and stays as it was when the file fails. */
    void loadPadSample (int padIndex, const juce::File&);

    /** Files and folders dropped on a pad: their audio files in order (a folder's by name), one
        each onto this pad and the ones after it. */
    void loadPadSamples (int padIndex, const juce::StringArray& paths);

    /** Gives a pad its kit's sound again. */
    void resetPadToKit (int padIndex);

    /** Gives a pad another instrument of the Hydrogen kit its sound comes from. */
    void choosePadInstrument (int padIndex, const juce::String& instrument);

    /** The instruments of the Hydrogen kit a pad plays from; empty for any other pad. */
    juce::StringArray padInstruments (int padIndex) const;

    /** Loads a user or Hydrogen kit onto the pads. */
    void loadLibraryKit (const KitLibrary::Entry&);

    /** Writes the eight pads as a user kit; says why not when it cannot. */
    juce::Result saveUserKit (const juce::String& name);

    /** Where a pad's sound comes from. Any thread but the audio thread. */
    PadSource padSourceOf (int padIndex) const;

    /** Waits until the loads asked for so far are in place, and makes the decays the remaker has
        not come to yet (tests, restores, prepares). */
    bool waitForPadSounds (int timeoutMilliseconds = 60000);

    /** The last thing the display was told, about loading or saving sounds. Any thread. */
    juce::String displayMessage() const   { return panelTexts().message; }

    /** Shows on the display what the pad loader reported, and the pads' names. Runs by itself
        from the message loop after each load; tests without one call it. */
    void showLoadedSounds();

    KitLibrary kitLibrary;

    /** Gives pad selectedPad (1 to 8) the note menuNote (36 to 83); anything else is ignored. */
    void changenote();

    /** The notes the eight pads answer to. Any thread but the audio thread. */
    std::array<int, numPads> padNotes() const;

    /** Gives each pad its note (36 to 83; a pad given anything else keeps its own), with its name
        on the panel and in the saved state, and the engine's note map. Message thread. */
    void setPadNotes (const std::array<int, numPads>& notes);

    /** Every pad to the General MIDI drum note of the sound its name says, no two on one note
        (kits/GeneralMidiMap); and back to the kit's own notes, those "Default" gives. */
    void useGeneralMidiNotes();
    void useKitNotes();

    //==============================================================================
    // Shaping the pads (PadShaping.cpp): their decay, tone and velocity response are parameters;
    // these are the pads' own settings. Message thread, or the thread that restores a state.

    /** Plays a pad (0 to 7) backwards, or forwards again: its layers are reversed once, here. */
    void setPadReversed (int padIndex, bool reversed);
    bool isPadReversed (int padIndex) const;

    /** How a pad takes its equal layers: in turn, or at random. */
    void setPadLayerOrder (int padIndex, LayerOrder);
    LayerOrder padLayerOrder (int padIndex) const;

    /** The name of a pad note, such as "C1" for 36; the octave digit steps up at A. */
    static juce::String noteName (int note);

    //==============================================================================
    static const std::array<int, numPads> defaultPadNote;
    std::array<juce::String, highestPadNote - lowestPadNote + 1> noteNames;

    /** The kit the pads play: pad k + 1 is kit.pads[k]. Its number chooses the factory kit that
        kits() loads. The message thread (or the thread restoring a state) changes it; the pad
        loader's thread writes a pad's source and whether its files are missing, under the
        rebuild lock, which a save holds while it copies the kit. Each pad's note and choke group
        reach the engine through its mirrors (DrumEngine::livePads), its output processBlock
        through padOutputs. */
    Kit kit;

    int menuNote = 0;
    int selectedPad = 0;
    int confirmedKitNumber = factoryKit;

    //==============================================================================
    /** The sequencer's sixteen patterns, as the engine plays them. Message thread, or the
        thread that restores a state. */
    SavedPatterns::Bank patternBank() const;
    void setPatternBank (const SavedPatterns::Bank&);

    /** One pattern (0 to numPatterns - 1), as the sequencer plays it; an empty one for any
        other index. Any thread. */
    Pattern pattern (int index) const;

    /** Replaces a pattern; the sequencer plays the change from its next block. Message thread. */
    void setPattern (int index, const Pattern&);

    /** The tempo of the sequencer's own clock, in ClockTempo's range; saved with the patterns. */
    double clockTempo() const;
    void setClockTempo (double bpm);

    /** Starts or stops the sequencer's own clock, from the first step; starting it switches the
        sequencer on. The host's transport leads whenever it plays. Message thread. */
    void playClock (bool shouldPlay);
    bool isClockPlaying() const;

    /** Where the sequence stands: the pattern that plays and its step, or -1 each while it is
        stopped. Any thread. */
    Sequencer::Position playingPosition() const;

    //==============================================================================
    /** What the window's display shows: the kit's name, its machine and its place in the kit
        menu, the last word about loading or saving sounds, and each pad's name and note. */
    struct PanelTexts
    {
        juce::String kitName, machine, kitIndex, message;
        std::array<juce::String, numPads> padNames, noteNames;
    };

    /** A copy of what the window shows now. Any thread. */
    PanelTexts panelTexts() const;

    /** Sets what the KITS page shows of the kit: its name (saved with the project), machine and
        index. Message thread, or the thread that restores a state. */
    void setKitTexts (const juce::String& name, const juce::String& machine, const juce::String& index);
    void setKitName (const juce::String& name)   { const auto shown = panelTexts(); setKitTexts (name, shown.machine, shown.kitIndex); }

    /** Tells its listeners that panelTexts() changed: at once when the change is made on the
        message thread, from the message loop when it is made on any other (a host restoring a
        state on a thread of its own). */
    juce::ChangeBroadcaster textsChanged;

    /** The first kit of each machine, in the machine menu's order. */
    static constexpr std::array<int, 4> machineFirstKit { 2, 16, 24, 30 };

    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState treeState;
    PluginParameters parameters;

    /** The keys the on-screen keyboard and the pad buttons hold down; their notes join the host's. */
    juce::MidiKeyboardState keyboardState;

    DrumEngine engine { parameters };

private:
    static BusesProperties outputBuses (Edition, OutputSwitching);

    /** Where the host's transport stands, read only while the sequencer plays. Audio thread. */
    Transport hostTransport() noexcept;
    bool hostWasPlaying = false;

    void showMessageText (const juce::String&);
    void publishTexts();

    // Pad sources (PadSources.cpp).
    void requestPadSound (size_t pad, bool keepPadOnFailure);
    void padSoundLoaded (PadLoader::Result&&);
    /** Gives a pad a source, its kit's own sound by default, not yet loaded: a load asked for
        before is dropped when it comes. Under rebuildLock. */
    void setPadSource (size_t pad, const PadSource& = {});
    void installPadSound (size_t pad, std::vector<PadLayer>);
    void showMessage (const juce::String&);
    void restoreKit (const SavedKit::Restored&);
    void rebuildRestoredKit (const SavedKit::Restored&);
    void loadRequestedKit (const SavedKit::Restored&);
    Kit copyOfKit() const;
    std::array<int, numPads> kitChokeGroups() const;
    void showLibraryKitTexts();
    bool updateSourcePad (size_t pad);
    void rebuildPadSounds();

    // Pad shaping (PadShaping.cpp).
    /** The decay, in whole percent, a pad's kit sound is made with: its decay parameter for a
        recipe, 100 for a recording, which voices shorten instead. Under rebuildLock. */
    int decayToMake (size_t pad) const;
    PadSound::Ptr makeKitSound (size_t pad, double rate) const;
    /** A pad's layers as its source gives them, whatever its decay or reverse: what a saved
        user kit holds, the shaping staying with the project. Under rebuildLock. */
    std::vector<PadSound::SharedLayer> unshapedLayers (size_t pad) const;
    bool remakeNextDecay();
    void releaseRetiredSounds();

    // The Multi edition's enabled outputs, a bit each: Main is bit 0, pad k's output bit k + 1.
    // Written wherever the host changes the layout, read by processBlock.
    std::atomic<juce::uint32> enabledOutputs { 1 };

    // Each pad's output choice, mirrored from the kit by setPadOutput, read by processBlock.
    std::array<std::atomic<PadOutput>, numPads> padOutputs {};

    /** Whether a pad plays alone on its own output, which the host has switched on or not. */
    bool playsOnItsOwnOutput (size_t pad, bool outputOn) const noexcept;

    PanelTexts texts;   // guarded by textLock; the pads' names and notes are copied in by publishTexts
    juce::CriticalSection textLock;
    juce::MidiBuffer inputMidi;   // the host's notes and the keyboard's, sized in prepareToPlay
    juce::AudioFormatManager formatManager;

    const FactoryKit* loadedKit = nullptr;   // the kit whose samples the pads play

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

    /** What pad k's kit layers are made from now. Under rebuildLock. */
    BuiltFrom kitBuildOf (size_t k) const   { return { loadedKit, soundsRate, decayToMake (k), kit.pads[k].reversed }; }

    /** How far a pad's sound is built, guarded by rebuildLock: what its kit layers were made
        from; for a sound of its own, how many times one was chosen (so that a stale load is
        dropped) and the rate its layers were made at. */
    struct PadBuild
    {
        BuiltFrom builtFrom;
        juce::uint32 generation = 0;
        double sourceRate = 0.0;
        bool sourceReversed = false;   // the installed sound of its own plays backwards
    };

    std::array<PadBuild, numPads> builds {};
    double soundsRate = 0.0;                       // the host's rate the pads' layers are built at, once known

    // Sounds replaced while a voice still played them wait here, so that they are always
    // freed on the message thread and never by a voice on the audio thread.
    juce::ReferenceCountedArray<PadSound> retiredSounds;
    juce::CriticalSection rebuildLock;

    juce::String pendingMessage;   // the loader's latest word for the display, guarded by rebuildLock

    struct LoadedSoundsUpdater : juce::AsyncUpdater
    {
        explicit LoadedSoundsUpdater (ZumbeloProcessor& s) : synth (s) {}
        void handleAsyncUpdate() override   { synth.showLoadedSounds(); }
        ZumbeloProcessor& synth;
    } loadedSoundsUpdater { *this };

    /** Readies a track's reverb memory as soon as a switch lets its reverb play (see
        DrumEngine::provideReverbMemory). It reads the switches themselves: JUCE calls the
        parameters' own listeners, which set the engine's mirrors, after this one. */
    struct ReverbMemoryProvider : juce::AudioProcessorValueTreeState::Listener
    {
        explicit ReverbMemoryProvider (DrumEngine& e) : engine (e) {}

        /** Starts listening to the switches; call once the parameters exist. */
        void watch (juce::AudioProcessorValueTreeState&);
        void parameterChanged (const juce::String&, float) override;

        DrumEngine& engine;
        const std::atomic<float>* reverbOn = nullptr;
        std::array<const std::atomic<float>*, PluginParameters::numTracks> trackOn {};
    } reverbMemoryProvider { engine };

    PadLoader loader { [this] (PadLoader::Result&& result) { padSoundLoaded (std::move (result)); } };
    SoundRemaker remaker { [this] { return remakeNextDecay(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZumbeloProcessor)
};
