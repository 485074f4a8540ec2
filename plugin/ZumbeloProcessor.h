#pragma once

#include "PluginParameters.h"
#include "engine/DrumEngine.h"
#include "machine/DrumMachine.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

/** The drum machine as hosts see it: the parameters, the saved state, its output buses, and the
    engine that renders them (engine/DrumEngine). What the window and the state change of the
    kit, the pads and the patterns is the controller's (machine/DrumMachine).

    One class makes both editions: Zumbelo, with one stereo output, and Zumbelo Multi, with a
    "Main" output and one per pad, where each pad plays in Main or alone on its own output, as
    its output choice (model/Pad.h) and the outputs the host switched on say.
*/
class ZumbeloProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numPads = PluginParameters::numPads;
    static constexpr int numTracks = PluginParameters::numTracks;
    static constexpr int lowestPadNote = DrumMachine::lowestPadNote, highestPadNote = DrumMachine::highestPadNote;
    static constexpr int firstKit = DrumMachine::firstKit, lastKit = DrumMachine::lastKit;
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

    /** Made by the window's own code (editor/), which the processor does not include. */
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

    //==============================================================================
    juce::AudioProcessorValueTreeState treeState;
    PluginParameters parameters;

    /** The keys the on-screen keyboard and the pad buttons hold down; their notes join the host's. */
    juce::MidiKeyboardState keyboardState;

    DrumEngine engine { parameters };

    /** The controller the window and the state talk to. */
    DrumMachine& machine()   { return drums; }
    const DrumMachine& machine() const   { return drums; }

private:
    static BusesProperties outputBuses (Edition, OutputSwitching);

    /** Where the host's transport stands, read only while the sequencer plays. Audio thread. */
    Transport hostTransport() noexcept;
    bool hostWasPlaying = false;

    /** Whether a pad plays alone on its own output, which the host has switched on or not. */
    bool playsOnItsOwnOutput (size_t pad, bool outputOn) const noexcept;

    // The Multi edition's enabled outputs, a bit each: Main is bit 0, pad k's output bit k + 1.
    // Written wherever the host changes the layout, read by processBlock.
    std::atomic<juce::uint32> enabledOutputs { 1 };

    juce::MidiBuffer inputMidi;   // the host's notes and the keyboard's, sized in prepareToPlay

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

    DrumMachine drums { engine, parameters };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZumbeloProcessor)
};
