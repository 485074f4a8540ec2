#pragma once

// A pad's synthesiser on its own, playing layers a test makes: no kit, no processor.

#include "engine/PadSynthesiser.h"
#include "kits/SampleLoading.h"

#include <atomic>
#include <cmath>
#include <functional>

namespace testing_engine
{
constexpr int padNote = 60;

/** A recording of one or two channels whose every frame is shape (frame index, rate). */
inline juce::AudioBuffer<float> recording (int numChannels, int numFrames, double rate,
                                           const std::function<float (int, double)>& shape)
{
    juce::AudioBuffer<float> audio (numChannels, numFrames);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numFrames; ++i)
            audio.setSample (ch, i, shape (i, rate));

    return audio;
}

inline std::function<float (int, double)> sine (double frequency, float amplitude = 0.5f)
{
    return [=] (int i, double rate) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate); };
}

/** A pad on a bench: its synthesiser at a host rate, its note and pitch, and the sound it plays. */
struct PadRig
{
    explicit PadRig (double hostRate) : rate (hostRate)
    {
        synth.setCurrentPlaybackSampleRate (rate);
    }

    void play (std::vector<PadLayer> layers)
    {
        synth.replaceSound (new PadSound (std::move (layers), note, pitch), retired);
    }

    /** Plays a recording made at sourceRate, converted to the host's rate as a kit's are. */
    void play (const juce::AudioBuffer<float>& audio, double sourceRate)
    {
        std::vector<PadLayer> layers;
        layers.push_back (SampleLoading::convert (audio, audio.getNumSamples(), sourceRate, rate));
        play (std::move (layers));
    }

    /** Renders numSamples with the given (sample, velocity) hits; velocity 0 is a note-off. */
    juce::AudioBuffer<float> render (int numSamples, const std::vector<std::pair<int, int>>& hits, int blockSize = 256)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, numSamples - start);
            juce::MidiBuffer midi;

            for (const auto& [sample, velocity] : hits)
                if (sample >= start && sample < start + n)
                    midi.addEvent (velocity > 0 ? juce::MidiMessage::noteOn (1, padNote, (juce::uint8) velocity)
                                                : juce::MidiMessage::noteOff (1, padNote),
                                   sample);   // a synthesiser reads positions in the whole buffer

            synth.mix.pan = pan.load();
            synth.renderNextBlock (out, midi, start, n);
        }

        return out;
    }

    double rate;
    std::atomic<int> note { padNote }, pitch { 0 };
    std::atomic<float> pan { 0.0f };
    PadSynthesiser synth;
    juce::ReferenceCountedArray<PadSound> retired;
};

/** The level of what in a stretch is not a sine of the given frequency, relative to that sine,
    in dB: the sine is fitted by least squares at exactly that frequency, the rest is residue. */
inline double residueRelativeToTone (const juce::AudioBuffer<float>& b, int channel, double frequency, double rate,
                                     int start, int length)
{
    const auto* x = b.getReadPointer (channel, start);
    const auto w = juce::MathConstants<double>::twoPi * frequency / rate;
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;

    for (int i = 0; i < length; ++i)
    {
        const auto s = std::sin (w * i), c = std::cos (w * i);
        ss += s * s; sc += s * c; cc += c * c;
        xs += x[i] * s; xc += x[i] * c;
    }

    const auto det = ss * cc - sc * sc;
    const auto a = (xs * cc - xc * sc) / det, bCoef = (xc * ss - xs * sc) / det;
    double tone = 0, residue = 0;

    for (int i = 0; i < length; ++i)
    {
        const auto fitted = a * std::sin (w * i) + bCoef * std::cos (w * i);
        tone += fitted * fitted;
        residue += (x[i] - fitted) * (x[i] - fitted);
    }

    return 10.0 * std::log10 (residue / tone);
}
}
