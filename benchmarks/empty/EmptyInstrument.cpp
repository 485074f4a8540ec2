// The smallest JUCE instrument: no sound, no editor, no state. The load benchmark hosts it beside
// Zumbelo, built and hosted the same way, as the floor of what loading a JUCE plug-in costs.

#include <juce_audio_processors/juce_audio_processors.h>

class EmptyInstrument : public juce::AudioProcessor
{
public:
    // One stereo output, enabled from the start, and no input: the layout of a plain instrument.
    EmptyInstrument()
        : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override                 { return "Empty Instrument"; }
    void prepareToPlay (double, int) override                   {}
    void releaseResources() override                            {}
    // The host's buffer may hold anything on entry, so silence has to be written; the notes are
    // dropped because no MIDI is sent on.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override { buffer.clear(); midi.clear(); }
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return true; }
    bool producesMidi() const override                          { return false; }
    juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
    bool hasEditor() const override                             { return false; }
    // JUCE wants at least one program even from a plug-in that has none, as some hosts cope badly
    // with zero.
    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return "Default"; }
    void changeProgramName (int, const juce::String&) override  {}
    // The block is left as it came and the restore ignores its data, so saving and restoring add
    // no work of the instrument's own.
    void getStateInformation (juce::MemoryBlock&) override      {}
    void setStateInformation (const void*, int) override        {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyInstrument)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership of the new instance.
    return new EmptyInstrument();
}
