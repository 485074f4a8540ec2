#pragma once

#include "ClapHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zumbelo
{
/** A CLAP plug-in as JUCE's hosting shows a plug-in of the other formats, so that whatever plays
    VST3 and LV2 bundles (the render tool) plays a .clap file the same way: its parameters (each
    known by its CLAP id, as a number), its ports as output buses, its state, and blocks
    rendered with the play head's transport and the block's MIDI.

    The host's parameter changes reach the plug-in at the start of the next block. Everything
    runs on one thread.
*/
class ClapPluginInstance : public juce::AudioPluginInstance
{
public:
    /** Opens the file and makes its plug-in, ready to play; nullptr with a reason on failure. */
    static std::unique_ptr<ClapPluginInstance> load (const juce::File&, double sampleRate, int blockSize, juce::String& error);

    ~ClapPluginInstance() override;

    void fillInPluginDescription (juce::PluginDescription&) const override;
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioPluginInstance::processBlock;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override              { return true; }
    bool producesMidi() const override             { return false; }
    bool hasEditor() const override                { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }

    int getNumPrograms() override                  { return 1; }
    int getCurrentProgram() override               { return 0; }
    void setCurrentProgram (int) override          {}
    const juce::String getProgramName (int) override   { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;

private:
    class Parameter;

    ClapPluginInstance (std::unique_ptr<ClapInstance>, const BusesProperties&, juce::File);

    std::unique_ptr<ClapInstance> clap;
    const juce::File file;
    std::vector<ClapEvent> pendingChanges;   // the parameters' changes since the last block
};
} // namespace zumbelo
