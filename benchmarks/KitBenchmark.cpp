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
