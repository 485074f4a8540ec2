#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace e2e
{

void PrintTo (const Bundle& bundle, std::ostream* os)
{
    *os << nameOf (bundle);
}

std::string nameOf (const Bundle& bundle)
{
    return zumbelo::formatName (bundle.format).toStdString();
}

zumbelo::PluginHost& host()
{
    static zumbelo::PluginHost theHost;
    return theHost;
}

std::unique_ptr<juce::AudioPluginInstance> load (const Bundle& bundle)
{
    juce::String error;
    auto instance = host().load (bundle.format, juce::File (bundle.path), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

//==============================================================================
juce::MidiMessageSequence sequenceOf (const std::vector<Note>& notes)
{
    juce::MidiMessageSequence sequence;

    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity), n.time);
        sequence.addEvent (juce::MidiMessage::noteOff (1, n.note), n.time + 0.1);
    }

    sequence.sort();
    return sequence;
}

juce::AudioBuffer<float> play (juce::AudioProcessor& plugin, const std::vector<Note>& notes, double seconds)
{
    return zumbelo::renderToBuffer (plugin, sequenceOf (notes), sampleRate, blockSize,
                                    (juce::int64) std::ceil (seconds * sampleRate));
}

void settle (juce::AudioProcessor& plugin)
{
    play (plugin, {}, 8.0 * blockSize / sampleRate);
}

//==============================================================================
float peak (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
    EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
    float largest = 0.0f;

    for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

double zeroCrossingRate (const juce::AudioBuffer<float>& buffer)
{
    const auto* x = buffer.getReadPointer (0);
    const auto floor = peak (buffer, 0) * 0.01f;
    int crossings = 0, counted = 0;

    for (int i = 1; i < buffer.getNumSamples(); ++i)
    {
        if (std::abs (x[i]) < floor && std::abs (x[i - 1]) < floor)
            continue;

        ++counted;

        if ((x[i] < 0.0f) != (x[i - 1] < 0.0f))
            ++crossings;
    }

    return counted > 0 ? crossings * sampleRate / counted : 0.0;
}

double brightness (const juce::AudioBuffer<float>& buffer)
{
    double signal = 0.0, difference = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* x = buffer.getReadPointer (channel);

        for (int i = 1; i < buffer.getNumSamples(); ++i)
        {
            signal += (double) x[i] * x[i];
            difference += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        }
    }

    return signal > 0.0 ? difference / (4.0 * signal) : 0.0;
}

double energyShareAfter (const juce::AudioBuffer<float>& buffer, double seconds)
{
    const auto* x = buffer.getReadPointer (0);
    const auto split = juce::jmin (buffer.getNumSamples(), (int) (seconds * sampleRate));
    double before = 0.0, after = 0.0;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        (i < split ? before : after) += (double) x[i] * x[i];

    return before + after > 0.0 ? after / (before + after) : 0.0;
}

double onsetAfter (const juce::AudioBuffer<float>& buffer, double fromSeconds, float threshold)
{
    const auto* x = buffer.getReadPointer (0);

    for (auto i = (int) (fromSeconds * sampleRate); i < buffer.getNumSamples(); ++i)
        if (std::abs (x[i]) > threshold)
            return i / sampleRate;

    return -1.0;
}

} // namespace e2e
