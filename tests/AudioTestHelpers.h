/*
 * Plays notes through a ZumbeloProcessor without an audio device and measures what comes out.
 * render cuts the wanted length into host blocks, sends each note in the block it falls in and
 * joins the output into one buffer. The measuring functions read such a buffer and leave it
 * unchanged, so one render can serve several measurements. Positions and lengths are in samples,
 * counted from the start of the buffer.
 */
#pragma once

// Small measurement helpers: audio is checked by what it is (level, pitch, spectrum, timing).

#include "ZumbeloProcessor.h"

#include <cmath>
#include <vector>

namespace testing_audio
{
struct Note
{
    int note;
    int velocity;
    // Counted from the start of the whole render, not of a block. render sends a note-on only, and
    // a note placed at or beyond numSamples is not sent.
    int sample = 0;
    int channel = 1;
};

/** Renders numSamples through the processor in host blocks of blockSize, with the notes given. */
inline juce::AudioBuffer<float> render (ZumbeloProcessor& synth, const std::vector<Note>& notes, int numSamples,
                                        double sampleRate = 44100.0, int blockSize = 512, int numChannels = 2,
                                        bool prepare = true)
{
    // With prepare false the processor carries on from where an earlier render left it, and
    // sampleRate and blockSize are not announced to it again.
    if (prepare)
        synth.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> out (numChannels, numSamples);
    out.clear();
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 come as 512 and 488.
        const int n = std::min (blockSize, numSamples - start);
        // Shrinks the block without reallocating. Nothing clears it between rounds, so the
        // processor has to write every sample of its output itself.
        block.setSize (numChannels, n, false, false, true);
        juce::MidiBuffer midi;

        // The range is half open, so each note lands in one block only. With blocks of 512, a note
        // at sample 512 goes to the second block at offset 0.
        for (const auto& note : notes)
            if (note.sample >= start && note.sample < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (note.channel, note.note, (juce::uint8) note.velocity),
                               note.sample - start);

        synth.processBlock (block, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }

    return out;
}

inline float peak (const juce::AudioBuffer<float>& b, int channel, int start = 0, int length = -1)
{
    // A negative length means up to the end of the buffer. The stretch given must lie within it.
    if (length < 0)
        length = b.getNumSamples() - start;

    return b.getMagnitude (channel, start, length);
}

inline float rms (const juce::AudioBuffer<float>& b, int channel, int start = 0, int length = -1)
{
    if (length < 0)
        length = b.getNumSamples() - start;

    return b.getRMSLevel (channel, start, length);
}

inline float decibels (float gain)
{
    // The floor is -200 dB instead of JUCE's usual -100, so very quiet remains can still be told
    // from silence.
    return juce::Decibels::gainToDecibels (gain, -200.0f);
}

/** Index of the first sample whose magnitude exceeds the threshold, or -1. */
inline int onset (const juce::AudioBuffer<float>& b, int channel, float threshold = 1.0e-4f)
{
    const auto* data = b.getReadPointer (channel);

    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (data[i]) > threshold)
            return i;

    return -1;
}

/** Index just after the last sample whose magnitude exceeds the threshold, or 0. */
inline int lastAudible (const juce::AudioBuffer<float>& b, int channel, float threshold = 1.0e-4f)
{
    const auto* data = b.getReadPointer (channel);

    // Counts down from the last sample. Returning i + 1 makes the result a length: if only sample
    // 9 is audible it is 10.
    for (int i = b.getNumSamples(); --i >= 0;)
        if (std::abs (data[i]) > threshold)
            return i + 1;

    return 0;
}

/** Energy of one frequency in a stretch of one channel (Goertzel), normalised by the length. */
inline double toneEnergy (const juce::AudioBuffer<float>& b, int channel, double frequency, double sampleRate,
                          int start = 0, int length = -1)
{
    if (length < 0)
        length = b.getNumSamples() - start;

    const auto* data = b.getReadPointer (channel, start);
    const double coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / sampleRate);
    double s1 = 0.0, s2 = 0.0;

    for (int i = 0; i < length; ++i)
    {
        // Each step feeds the two previous values back, a resonator tuned to the frequency, so two
        // variables are enough state for a stretch of any length.
        const auto s0 = data[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    // Dividing by the length squared makes stretches of different lengths comparable: a sine of
    // amplitude 1 at the frequency gives about 0.25. The length must be above zero.
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / ((double) length * length);
}

/** Largest normalised cross-correlation of a against b played faster or slower by ratio. */
inline double correlationAtSpeed (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& played,
                                  double ratio, int length)
{
    const auto* r = reference.getReadPointer (0);
    const auto* p = played.getReadPointer (0);
    double rp = 0.0, rr = 0.0, pp = 0.0;
    // Each buffer is read from its own onset, so a delay before the sound does not count against
    // the match. Both need a sound in channel 0 to start from.
    const int refOnset = onset (reference, 0), playOnset = onset (played, 0);

    for (int i = 0; i < length; ++i)
    {
        // A ratio of 2 reads the reference at every second sample. With 1.5, the fourth step lies
        // 4.5 samples after the onset and takes the mean of the two neighbours.
        const double position = refOnset + i * ratio;
        const auto index = (int) position;

        // index + 1 is read for the interpolation, so it must exist too. When either buffer ends
        // early, the result covers only the part compared.
        if (index + 1 >= reference.getNumSamples() || playOnset + i >= played.getNumSamples())
            break;

        const double frac = position - index;
        const double refValue = r[index] * (1.0 - frac) + r[index + 1] * frac;
        const double playValue = p[playOnset + i];
        rp += refValue * playValue;
        rr += refValue * refValue;
        pp += playValue * playValue;
    }

    // Dividing by both energies removes the level: the same sound at half the volume still gives
    // 1. Silence gives 0 instead of a division by zero.
    return rr > 0.0 && pp > 0.0 ? rp / std::sqrt (rr * pp) : 0.0;
}

inline void setParameter (ZumbeloProcessor& synth, const juce::String& id, float realValue)
{
    // The id must name a parameter, since the pointer is used unchecked. The host-facing setter
    // takes 0 to 1, so the real value is converted by the parameter's own range first.
    auto* p = synth.treeState.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}
}
