/*
 * Turns a MIDI file into one sequence timed in seconds, then plays such a sequence through a
 * processor block by block. The render loop asks blockLength for a size, gathers the events that
 * fall inside, moves the transport, runs the processor and hands the result to the sink.
 * renderToBuffer is that same loop with a sink that appends to one buffer.
 */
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

    // Must come before the conversion below, since the map is built from timestamps in ticks.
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

/** The samples the block at start renders: a block, or what is left of the render, and never
    past the sample the transport stops on, so that the transport stops there, as a host splits
    a block at a loop's end, and the render is the same at every block size. */
static juce::int64 blockLength (juce::int64 start, int blockSize, juce::int64 numSamples, const TransportPlayHead* transport)
{
    // With blocks of 512, 1200 samples in all and a stop at 700, the lengths are 512, 188 and 500.
    auto end = juce::jmin (start + blockSize, numSamples);

    // Once start has reached the stop the cap no longer applies; it would give a length of 0 and
    // the render loop would never advance.
    if (transport != nullptr && start < transport->stopsAt())
        end = juce::jmin (end, transport->stopsAt());

    return end - start;
}

void render (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
             double sampleRate, int blockSize, juce::int64 numSamples,
             const std::function<void (const juce::AudioBuffer<float>&)>& sink,
             TransportPlayHead* transport)
{
    processor.setNonRealtime (true);
    processor.setPlayHead (transport);
    processor.prepareToPlay (sampleRate, blockSize);

    // processBlock reads its input from and writes its output to the same buffer, so it needs the
    // larger of the two counts.
    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    int next = 0;

    for (juce::int64 start = 0, length = 0; start < numSamples; start += length)
    {
        length = blockLength (start, blockSize, numSamples, transport);
        midi.clear();

        // next carries over between blocks, so events must be in time order; one due after this
        // block waits for a later one.
        for (; next < events.getNumEvents(); ++next)
        {
            const auto& message = events.getEventPointer (next)->message;
            // At 48000 Hz an event at 0.5 s is sample 24000, offset 448 in a block starting at
            // 23552.
            const auto position = juce::roundToInt (message.getTimeStamp() * sampleRate) - start;

            if (position >= length)
                break;

            midi.addEvent (message, (int) juce::jmax ((juce::int64) 0, position));
        }

        // Shares buffer's memory, which the next block overwrites, so a sink must copy what it
        // wants to keep.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, (int) length);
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
        // The block may have more channels than the result when inputs outnumber outputs; the
        // extra ones are left out.
        for (int channel = 0; channel < result.getNumChannels(); ++channel)
            result.copyFrom (channel, written, block, channel, 0, block.getNumSamples());

        written += block.getNumSamples();
    });

    return result;
}

} // namespace zumbelo
