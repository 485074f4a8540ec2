// What a block costs at 48 kHz in 128-sample blocks: a dense groove on all eight pads without
// effects, the same groove from the sequencer, with every effect on, and silence with every
// effect on; beside them JUCE's own four reverbs and sixteen filters alone on the same buffers.
// Then the effects at 44.1, 48 and 96 kHz in blocks of 32, 128 and 1024 samples (effectsAt).

#include "ZumbeloProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

/** One bar of a busy groove on all eight pads: sixteenth hats, kick on the eighths, snare and
    clap on the backbeat, tom fills and a crash on the one. Sixteenth steps of each pad, as text:
    x plays. */
const std::array<const char*, ZumbeloProcessor::numPads> grooveSteps {
    "x.x.x.x.x.x.x.xx",   // Kick1
    "....x.......x...",   // Snare
    "..........x.x.x.",   // Tom1
    "...........x.x.x",   // Tom2
    "....x.......x..x",   // Clap
    "..x...x...x...x.",   // OH
    "xxxxxxxxxxxxxxxx",   // CH
    "x...............",   // Crash
};

/** The groove as MIDI notes, block by block: one bar at 120 BPM. */
std::vector<juce::MidiBuffer> denseGroove (double rate = sampleRate, int samplesPerBlock = blockSize)
{
    const int sixteenth = (int) (rate * 60.0 / 120.0 / 4.0);
    std::vector<juce::MidiBuffer> blocks ((size_t) ((16 * sixteenth + samplesPerBlock - 1) / samplesPerBlock));
    const auto& steps = grooveSteps;

    for (size_t pad = 0; pad < steps.size(); ++pad)
        for (int step = 0; step < 16; ++step)
            if (steps[pad][step] == 'x')
            {
                const int time = step * sixteenth;
                blocks[(size_t) (time / samplesPerBlock)].addEvent (
                    juce::MidiMessage::noteOn (10, DrumMachine::defaultPadNote[pad], (juce::uint8) 110), time % samplesPerBlock);
            }

    return blocks;
}

void setAll (ZumbeloProcessor& synth, std::initializer_list<const char*> ids, float realValue)
{
    for (const auto* id : ids)
    {
        auto* p = synth.treeState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }
}

void enableEveryEffect (ZumbeloProcessor& synth)
{
    setAll (synth, { "ef3", "ef4", "ef5", "ef6", "hpf", "lpf", "rev" }, 1.0f);
    setAll (synth, { "high" }, 120.0f);
    setAll (synth, { "notch" }, 6000.0f);
}

void reportRealtime (benchmark::State& state, double rate = sampleRate, int samplesPerBlock = blockSize)
{
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * samplesPerBlock / rate,
                                                     benchmark::Counter::kIsRate);
}

void runGroove (benchmark::State& state, bool effects, bool silent)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;

    if (effects)
        enableEveryEffect (synth);

    synth.prepareToPlay (sampleRate, blockSize);
    const auto groove = denseGroove();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Silence starts once the groove has stopped and its reverb tails have died away.
    if (silent)
        for (int i = 0; i < (int) (20.0 * sampleRate / blockSize); ++i)
            synth.processBlock (buffer, midi);

    size_t block = 0;

    for (auto _ : state)
    {
        if (! silent)
            midi = groove[block++ % groove.size()];

        synth.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtime (state);
}

/** The same groove played by the sequencer from a host's transport at 120 BPM, without MIDI:
    beside grooveWithoutEffects, what the sequencer adds to a block. With the argument 1 it plays
    from a chain of 64 entries of a bar each, all of its pattern: what the chain adds; with 2,
    humanized too. */
void grooveFromTheSequencer (benchmark::State& state)
{
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setPpqPosition ((double) sample * 120.0 / (60.0 * sampleRate));
            return info;
        }

        juce::int64 sample = 0;
    } head;

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;
    Pattern pattern;

    for (size_t pad = 0; pad < grooveSteps.size(); ++pad)
        for (size_t step = 0; step < 16; ++step)
            pattern.rows[pad].steps[step].velocity = grooveSteps[pad][step] == 'x' ? 110 : 0;

    if (state.range (0) == 2)
        pattern.humanize = { 10, 5, 1 };

    synth.engine.patterns.store (0, pattern);
    setAll (synth, { "seq" }, 1.0f);

    if (state.range (0) >= 1)
    {
        Chain chain;
        chain.size = Chain::maxEntries;
        synth.engine.chain.store (chain);
        setAll (synth, { "chain" }, 1.0f);
        state.SetLabel (state.range (0) == 2 ? "from a chain, humanized" : "from a chain");
    }

    synth.setPlayHead (&head);
    synth.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        synth.processBlock (buffer, midi);
        head.sample += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    synth.setPlayHead (nullptr);
    reportRealtime (state);
}

void grooveWithoutEffects (benchmark::State& state)   { runGroove (state, false, false); }
void grooveWithEveryEffect (benchmark::State& state)  { runGroove (state, true, false); }
void silenceWithEveryEffect (benchmark::State& state) { runGroove (state, true, true); }
void silenceWithoutEffects (benchmark::State& state)  { runGroove (state, false, true); }

/** The effects at the rates and block sizes hosts use: the arguments are what plays (0 the
    groove with every effect, 1 the groove with one track's reverb alone, 2 the reverb tails of
    every track as the groove stops, 3 silence once they have died away), the rate in Hz and the
    block size. For the tails, each two seconds of them measured follow a bar of the groove that
    is not. */
void effectsAt (benchmark::State& state)
{
    enum { everyEffect, oneReverb, tails, silence };
    const auto what = (int) state.range (0);
    const auto rate = (double) state.range (1);
    const auto samplesPerBlock = (int) state.range (2);
    static const char* const labels[] { "every effect", "one track's reverb", "tails only", "silence after the tails" };
    state.SetLabel (labels[what]);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZumbeloProcessor synth;

    if (what == oneReverb)
        setAll (synth, { "ef4", "rev" }, 1.0f);
    else
        enableEveryEffect (synth);

    synth.prepareToPlay (rate, samplesPerBlock);
    const auto groove = denseGroove (rate, samplesPerBlock);
    juce::AudioBuffer<float> buffer (2, samplesPerBlock);
    juce::MidiBuffer none;

    const auto playGroove = [&]
    {
        for (auto midi : groove)
            synth.processBlock (buffer, midi);
    };

    const auto blocksOf = [&] (double seconds) { return (size_t) (seconds * rate / samplesPerBlock); };

    if (what == silence)
    {
        playGroove();

        for (size_t i = 0; i < blocksOf (20.0); ++i)
            synth.processBlock (buffer, none);
    }

    size_t block = 0;

    for (auto _ : state)
    {
        if (what == tails && block % blocksOf (2.0) == 0)
        {
            state.PauseTiming();
            playGroove();
            state.ResumeTiming();
        }

        if (what == everyEffect || what == oneReverb)
        {
            auto midi = groove[block % groove.size()];
            synth.processBlock (buffer, midi);
        }
        else
        {
            synth.processBlock (buffer, none);
        }

        ++block;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtime (state, rate, samplesPerBlock);
}

void effectsFloor (benchmark::State& state)
{
    std::array<juce::IIRFilter, 8> left, right;
    std::array<juce::Reverb, 4> reverbs;
    juce::Reverb::Parameters settings;
    settings.roomSize = 0.8f;
    settings.damping = 1.0f;
    settings.dryLevel = 0.7f;
    settings.width = 1.0f;
    settings.wetLevel = 0.15f;

    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto coefficients = i % 2 == 0 ? juce::IIRCoefficients::makeHighPass (sampleRate, 120.0, 1.0)
                                             : juce::IIRCoefficients::makeLowPass (sampleRate, 6000.0, 1.0);
        left[i].setCoefficients (coefficients);
        right[i].setCoefficients (coefficients);
    }

    for (auto& r : reverbs)
    {
        r.setParameters (settings);
        r.setSampleRate (sampleRate);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);

    for (int i = 0; i < blockSize; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

    for (auto _ : state)
    {
        for (size_t t = 0; t < reverbs.size(); ++t)
        {
            for (size_t f = 2 * t; f < 2 * t + 2; ++f)
            {
                left[f].processSamples (buffer.getWritePointer (0), blockSize);
                right[f].processSamples (buffer.getWritePointer (1), blockSize);
            }

            reverbs[t].processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtime (state);
}
}

BENCHMARK (effectsFloor);
BENCHMARK (grooveWithoutEffects);
BENCHMARK (grooveFromTheSequencer)->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (grooveWithEveryEffect);
BENCHMARK (silenceWithEveryEffect);
BENCHMARK (silenceWithoutEffects);
BENCHMARK (effectsAt)->ArgsProduct ({ { 0, 1, 2, 3 }, { 44100, 48000, 96000 }, { 32, 128, 1024 } });

BENCHMARK_MAIN();
