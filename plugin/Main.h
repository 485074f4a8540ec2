#pragma once

#include "PluginParameters.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>

/** One pad's sample, prepared at one of the thirteen pitches a pad can take.

    A pad keeps all thirteen in its synthesiser; only the one whose pitch equals the pad's selected
    pitch answers to the pad's note. Changing a pad's pitch on the audio thread is therefore one
    atomic store, with nothing to allocate or decode.
*/
class PadSound : public juce::SamplerSound
{
public:
    PadSound (juce::AudioFormatReader& source, int note, int pitch, const std::atomic<int>& selectedPitch);

    bool appliesToNote (int midiNoteNumber) override;

private:
    const int note, pitch;
    const std::atomic<int>& selectedPitch;
};

//==============================================================================
/** A pad's synthesiser: a juce::Synthesiser that exchanges its whole set of sounds at once
    and steals voices without allocating. */
class PadSynthesiser : public juce::Synthesiser
{
public:
    /** Installs the new sounds in one step under the rendering lock; the old ones are appended
        to retired, so that the caller decides on which thread they are freed. */
    void replaceSounds (const juce::ReferenceCountedArray<juce::SynthesiserSound>& newSounds,
                        juce::ReferenceCountedArray<juce::SynthesiserSound>& retired);

protected:
    /** Takes the oldest voice. JUCE's own choice rebuilds a list on the heap on the audio thread. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber) const override;
};

//==============================================================================
/** The drum machine: eight pads, each its own synthesiser on its own MIDI note, pads 2 to 5
    through optional effect tracks, all mixed to one stereo output.

    It also owns the kit labels, pad buttons, menus and on-screen keyboard that the editor shows,
    so that their contents survive while the window is closed.
*/
class MultiOutSynth : public juce::AudioProcessor
{
public:
    static constexpr int numPads = PluginParameters::numPads;
    static constexpr int numTracks = PluginParameters::numTracks;
    static constexpr int lowestPadNote = 36, highestPadNote = 83;
    static constexpr int minPitch = -6, maxPitch = 6;
    static constexpr int factoryKit = 2, firstKit = 2, lastKit = 35, effectKit = 35;
    static constexpr int maxOutputBuses = 16;

    MultiOutSynth();
    ~MultiOutSynth() override;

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

    //==============================================================================
    // Kits and pad sounds; message thread.

    /** Loads the kit named by kitNumber; a kit without sample data leaves everything as it is. */
    void kits();

    /** Rebuilds all eight pad sounds and refreshes the pad name buttons. */
    void loadKitArray();

    /** Rebuilds one pad's sound on its chosen note, at every pitch, selecting its current pitch. */
    void updateReader (int padIndex);
    void updateReader1() { updateReader (0); }
    void updateReader2() { updateReader (1); }
    void updateReader3() { updateReader (2); }
    void updateReader4() { updateReader (3); }
    void updateReader5() { updateReader (4); }
    void updateReader6() { updateReader (5); }
    void updateReader7() { updateReader (6); }
    void updateReader8() { updateReader (7); }

    /** Gives pad selectedPad (1 to 8) the note menuNote (36 to 83); anything else is ignored. */
    void changenote();

    /** The name of a pad note, such as "C1" for 36; the octave digit steps up at A. */
    static juce::String noteName (int note);

    //==============================================================================
    // Pad configuration. Index k is pad k + 1.
    static const std::array<int, numPads> defaultPadNote;

    std::array<std::atomic<int>, numPads> padNote;        // the note each pad's sound answers to
    std::array<int, numPads> padNoteSetting {};           // the chosen note, applied at every rebuild
    std::array<std::atomic<int>, numPads> appliedPitch;   // the pitch each pad currently plays at
    std::array<juce::String, numPads> padNoteName;
    std::array<juce::String, numPads> padName;
    std::array<juce::String, highestPadNote - lowestPadNote + 1> noteNames;

    int menuNote = 0;
    int selectedPad = 0;
    int kitNumber = factoryKit;
    int confirmedKitNumber = factoryKit;

    std::array<const void*, numPads> sampleData {};
    std::array<int, numPads> sampleSize {};

    //==============================================================================
    // Window objects that outlive the editor.
    juce::Label kitNameLabel, machineLabel, kitIndexLabel;
    std::array<juce::TextButton, numPads> padNameButton, padNumberButton, padNoteButton;
    juce::PopupMenu noteMenu, kitMenu, machineMenu;

    static const std::array<int, 4> machineFirstKit;

    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState treeState;
    PluginParameters parameters;

    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboardComponent { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };

    std::array<PadSynthesiser, numPads> synth;

private:
    struct TrackSettings;

    void fillMenus();
    std::unique_ptr<juce::AudioFormatReader> createReader (int padIndex);
    void releaseRetiredSounds();

    void rewritePadNotes (const juce::MidiBuffer& input);
    void renderPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void renderTrack (int track, const TrackSettings&, int numSamples);
    void updateFilterDesigns();

    // Engine
    juce::AudioBuffer<float> fxBuffer;
    juce::MidiBuffer inputMidi, padMidi, pieceMidi;   // sized in prepareToPlay
    std::array<juce::IIRFilter, 2 * numTracks> filterL, filterR;
    std::array<juce::Reverb, numTracks> reverb;
    std::array<bool, numTracks> trackIdle {};
    juce::Reverb::Parameters reverbParameters;
    juce::AudioFormatManager formatManager;

    double filterSampleRate = 44100.0;
    double designedHighCut = 0.0, designedLowCut = 0.0;
    std::array<juce::IIRCoefficients, numTracks> highPassDesign, lowPassDesign;
    int preparedBlockSize = 0;

    // Sounds replaced while a voice still played them wait here, so that they are always
    // freed on the message thread and never by a voice on the audio thread.
    juce::ReferenceCountedArray<juce::SynthesiserSound> retiredSounds;
    juce::CriticalSection rebuildLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOutSynth)
};
