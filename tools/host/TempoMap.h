#pragma once

// The musical time of a render: where a host's transport stands at each sample, from a MIDI
// file's tempo changes and time signatures or from one tempo.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zumbelo
{

/** Tempo changes and time signatures over time. Without any, the map plays at one tempo in 4/4. */
class TempoMap
{
public:
    explicit TempoMap (double bpm = 120.0);

    /** The map of a MIDI file whose timestamps are still in ticks; a file without tempo events
        plays at defaultBpm. Files timed in SMPTE frames have no beats: they get defaultBpm too. */
    static TempoMap fromMidiFile (const juce::MidiFile&, double defaultBpm);

    /** Where the transport stands at a time in seconds from its start. */
    double ppqAt (double seconds) const;
    double bpmAt (double seconds) const;

    /** The time in seconds at which the transport reaches a position. */
    double secondsAt (double ppq) const;

    /** The time signature in force at a position. */
    juce::AudioPlayHead::TimeSignature signatureAt (double ppq) const;

private:
    struct Tempo { double seconds, ppq, bpm; };
    struct Signature { double ppq; int numerator, denominator; };

    const Tempo& tempoAtSeconds (double seconds) const;
    const Signature& signatureAtPpq (double ppq) const;

    std::vector<Tempo> tempos;          // in time order, the first at 0
    std::vector<Signature> signatures;  // in time order, the first at 0
};

/** A host's transport that plays a tempo map from sample 0 until a sample, then stands still
    where it stopped. The renderer moves it on before each block. */
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (TempoMap, double sampleRate, juce::int64 playingSamples);

    void moveTo (juce::int64 sample)   { position = sample; }

    /** The sample the transport stops on: a block that would play across it ends there. */
    juce::int64 stopsAt() const noexcept   { return playingSamples; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    TempoMap map;
    double rate;
    juce::int64 playingSamples, position = 0;
};

} // namespace zumbelo
