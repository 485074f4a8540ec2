// What the message thread pays for sounds: a kit change at 48 kHz (decoding and converting all
// eight pads), and preparing at a new rate (converting them again).

#include "Main.h"

#include <benchmark/benchmark.h>

namespace
{
void kitChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    MultiOutSynth synth;
    synth.prepareToPlay (48000.0, 128);

    for (auto _ : state)
    {
        synth.kitNumber = MultiOutSynth::factoryKit;
        synth.kits();
    }

    // What the decoded kit holds: one float copy of each sample at the host's rate.
    double bytes = 0.0;

    for (auto& pad : synth.engine.synth)
        for (const auto& layer : pad.getPadSound()->getLayers())
            bytes += (double) layer.audio.getNumChannels() * layer.audio.getNumSamples() * sizeof (float);

    state.counters["kit MB"] = bytes / 1.0e6;
    state.SetLabel ("kit 2 at 48 kHz");
}

void prepareAtNewRate (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    MultiOutSynth synth;
    bool high = false;

    for (auto _ : state)
    {
        high = ! high;
        synth.prepareToPlay (high ? 48000.0 : 96000.0, 128);
    }

    state.SetLabel ("48 and 96 kHz in turn");
}

void constructAndPrepare (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    for (auto _ : state)
    {
        MultiOutSynth synth;
        synth.prepareToPlay (48000.0, 128);
        benchmark::DoNotOptimize (&synth);
    }
}
}

BENCHMARK (kitChange)->Unit (benchmark::kMillisecond);
BENCHMARK (prepareAtNewRate)->Unit (benchmark::kMillisecond);
BENCHMARK (constructAndPrepare)->Unit (benchmark::kMillisecond);
