// What the message thread pays for sounds: a kit change at 48 kHz (kit 2 decodes and converts
// its eight recordings, every other kit synthesises its eight recipes), preparing at a new rate
// (making them again), and a recipe pad made again for a new decay; and for a factory beat
// loaded from the pattern menu, which should take well under a millisecond.

#include "ZumbeloProcessor.h"
#include "beats/Beat.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
void kitChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, 128);

    const auto kit = (int) state.range (0);
    const auto otherKit = kit == DrumMachine::factoryKit ? DrumMachine::factoryKit + 1 : DrumMachine::factoryKit;

    for (auto _ : state)
    {
        // From another kit each time: the same kit again only copies what the pads hold.
        state.PauseTiming();
        synth.machine().chooseFactoryKit (otherKit);
        state.ResumeTiming();

        synth.machine().chooseFactoryKit (kit);
    }

    // What the decoded kit holds: one float copy of each sample at the host's rate.
    double bytes = 0.0;

    for (auto& pad : synth.engine.synth)
        for (const auto& layer : pad.getPadSound()->getLayers())
            bytes += (double) layer->audio.getNumChannels() * layer->audio.getNumSamples() * sizeof (float);

    state.counters["kit MB"] = bytes / 1.0e6;
    state.SetLabel ("kit " + std::to_string (kit) + " at 48 kHz");
}

void decayChange (benchmark::State& state)
{
    // From the knob's move to the pad's new sound installed, at the longest decays (199 and
    // 200 % in turn), pad after pad; the slowest pad's mean is the figure to hold.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
    synth.machine().chooseFactoryKit ((int) state.range (0));
    synth.prepareToPlay (48000.0, 128);

    std::array<double, ZumbeloProcessor::numPads> seconds {};
    std::array<int, ZumbeloProcessor::numPads> made {};
    int round = 0;

    for (auto _ : state)
    {
        const auto pad = round % ZumbeloProcessor::numPads;
        auto* decay = synth.treeState.getParameter ("decay" + juce::String (pad + 1));
        const auto started = std::chrono::steady_clock::now();

        decay->setValueNotifyingHost (decay->convertTo0to1 ((round / ZumbeloProcessor::numPads) % 2 == 0 ? 200.0f : 199.0f));
        synth.machine().waitForPadSounds();

        seconds[(size_t) pad] += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        ++made[(size_t) pad];
        ++round;
    }

    double slowest = 0.0;

    for (size_t k = 0; k < seconds.size(); ++k)
        if (made[k] > 0)
            slowest = std::max (slowest, seconds[k] / made[k]);

    state.counters["slowest pad ms"] = 1000.0 * slowest;
    state.SetLabel ("kit " + std::to_string (state.range (0)) + " at 48 kHz");
}

void sameKitAgain (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, 128);

    for (auto _ : state)
        synth.machine().reloadKit();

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

void factoryBeatLoad (benchmark::State& state)
{
    // Every beat in turn into one pattern, placed on the kit's pads, a step of the history each.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, 128);
    const auto& all = beats::factoryBeats();
    size_t next = 0;

    for (auto _ : state)
        synth.machine().loadFactoryBeat (0, all[next++ % all.size()]);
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
BENCHMARK (decayChange)->DenseRange (ZumbeloProcessor::firstKit + 1, ZumbeloProcessor::lastKit)->Unit (benchmark::kMillisecond);
BENCHMARK (sameKitAgain)->Unit (benchmark::kMillisecond);
BENCHMARK (prepareAtNewRate)->Unit (benchmark::kMillisecond);
BENCHMARK (constructAndPrepare)->Unit (benchmark::kMillisecond);
BENCHMARK (factoryBeatLoad)->Unit (benchmark::kMicrosecond);
