// What the message thread pays for sounds: a kit change at 48 kHz (kit 2 decodes and converts
// its eight recordings, every other kit synthesises its eight recipes), and preparing at a new
// rate (making them again).

#include "ZumbeloProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void kitChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, 128);

    const auto kit = (int) state.range (0);
    const auto otherKit = kit == ZumbeloProcessor::factoryKit ? ZumbeloProcessor::factoryKit + 1 : ZumbeloProcessor::factoryKit;

    for (auto _ : state)
    {
        // From another kit each time: the same kit again only copies what the pads hold.
        state.PauseTiming();
        synth.kit.number = otherKit;
        synth.kits();
        state.ResumeTiming();

        synth.kit.number = kit;
        synth.kits();
    }

    // What the decoded kit holds: one float copy of each sample at the host's rate.
    double bytes = 0.0;

    for (auto& pad : synth.engine.synth)
        for (const auto& layer : pad.getPadSound()->getLayers())
            bytes += (double) layer->audio.getNumChannels() * layer->audio.getNumSamples() * sizeof (float);

    state.counters["kit MB"] = bytes / 1.0e6;
    state.SetLabel ("kit " + std::to_string (kit) + " at 48 kHz");
}

void sameKitAgain (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, 128);

    for (auto _ : state)
        synth.kits();

    state.SetLabel ("kit 2 reloaded, as a restored project does");
}

void prepareAtNewRate (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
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
        ZumbeloProcessor synth;
        synth.prepareToPlay (48000.0, 128);
        benchmark::DoNotOptimize (&synth);
    }
}
}

BENCHMARK (kitChange)->DenseRange (ZumbeloProcessor::firstKit, ZumbeloProcessor::lastKit)->Unit (benchmark::kMillisecond);
BENCHMARK (sameKitAgain)->Unit (benchmark::kMillisecond);
BENCHMARK (prepareAtNewRate)->Unit (benchmark::kMillisecond);
BENCHMARK (constructAndPrepare)->Unit (benchmark::kMillisecond);
