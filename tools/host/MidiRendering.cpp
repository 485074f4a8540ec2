#include "MidiRendering.h"

namespace zumbelo
{

juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& events, TempoMap* tempoMap, double defaultBpm)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("no such MIDI file: " + file.getFullPathName());

    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    int type = -1;

    if (! stream.openedOk() || ! midi.readFrom (stream, true, &type))
        return juce::Result::fail ("not a Standard MIDI File: " + file.getFullPathName());

    if (type != 0 && type != 1)
        return juce::Result::fail ("MIDI file type " + juce::String (type) + " is not supported (only 0 and 1): "
                                   + file.getFullPathName());

    if (tempoMap != nullptr)
        *tempoMap = TempoMap::fromMidiFile (midi, defaultBpm);

    midi.convertTimestampTicksToSeconds();
    events.clear();

    for (int track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* holder : *midi.getTrack (track))
            if (! holder->message.isMetaEvent() && ! holder->message.isSysEx())
                events.addEvent (holder->message);

    events.sort();
    events.updateMatchedPairs();
    return juce::Result::ok();
}

void render (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
             double sampleRate, int blockSize, juce::int64 numSamples,
             const std::function<void (const juce::AudioBuffer<float>&)>& sink,
             TransportPlayHead* transport)
{
    processor.setNonRealtime (true);
    processor.setPlayHead (transport);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    int next = 0;

    for (juce::int64 start = 0; start < numSamples; start += blockSize)
    {
        const auto length = (int) juce::jmin ((juce::int64) blockSize, numSamples - start);
        midi.clear();

        for (; next < events.getNumEvents(); ++next)
        {
            const auto& message = events.getEventPointer (next)->message;
            const auto position = juce::roundToInt (message.getTimeStamp() * sampleRate) - start;

            if (position >= length)
                break;

            midi.addEvent (message, (int) juce::jmax ((juce::int64) 0, position));
        }

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, length);
        block.clear();

        if (transport != nullptr)
            transport->moveTo (start);

        processor.processBlock (block, midi);
        sink (block);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

juce::AudioBuffer<float> renderToBuffer (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                                         double sampleRate, int blockSize, juce::int64 numSamples)
{
    juce::AudioBuffer<float> result (processor.getTotalNumOutputChannels(), (int) numSamples);
    int written = 0;

    render (processor, events, sampleRate, blockSize, numSamples, [&] (const juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < result.getNumChannels(); ++channel)
            result.copyFrom (channel, written, block, channel, 0, block.getNumSamples());

        written += block.getNumSamples();
    });

    return result;
}

} // namespace zumbelo
