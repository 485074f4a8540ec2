#pragma once

#include "TempoMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zumbelo
{

/** Reads a Standard MIDI File (type 0 or 1) into one sequence of its channel events, all tracks
    merged and timed in seconds, tempo changes included, and, when asked, its tempo map (at
    defaultBpm where the file sets no tempo). Fails with a one-line reason for a missing file or
    one that is not a MIDI file. */
juce::Result readMidiFile (const juce::File&, juce::MidiMessageSequence& events,
                           TempoMap* tempoMap = nullptr, double defaultBpm = 120.0);

/** Prepares the processor and plays events through it, blockSize samples at a time, for
    numSamples samples in all; sink gets each block's output, trimmed to the block's length.
    With a transport, the processor sees it as the host's, moved on to each block's start.
    Runs on the calling thread, which then plays the part of the host's audio thread. */
void render (juce::AudioProcessor&, const juce::MidiMessageSequence& events,
             double sampleRate, int blockSize, juce::int64 numSamples,
             const std::function<void (const juce::AudioBuffer<float>&)>& sink,
             TransportPlayHead* transport = nullptr);

/** The same, collecting the whole output in one buffer. */
juce::AudioBuffer<float> renderToBuffer (juce::AudioProcessor&, const juce::MidiMessageSequence& events,
                                         double sampleRate, int blockSize, juce::int64 numSamples);

} // namespace zumbelo
