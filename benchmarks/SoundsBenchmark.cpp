// What the pad loader's thread pays for the user's own sounds at 48 kHz: a file from the
// moment it is chosen until its pad plays it (read, checked, decoded, converted, installed), and
// a Hydrogen kit of eight instruments with four velocity layers each.

#include "ZumbeloProcessor.h"
#include "SoundFiles.h"

#include <benchmark/benchmark.h>

namespace
{
struct Format
{
    const char* extension;
    double seconds;
};

// The benchmark's argument is an index into this table, so the range registered at the end, 0 to
// 3, has to change with its rows.
constexpr Format formats[] { { ".wav", 1.0 }, { ".flac", 1.0 }, { ".wav", 10.0 }, { ".flac", 10.0 } };

void sampleOnAPad (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    sound_files::ScopedHome home;
    const auto& format = formats[(size_t) state.range (0)];
    const auto file = sound_files::writeTone (home.folder.getChildFile (juce::String ("tone") + format.extension), 440.0,
                                              format.seconds, 44100.0, 2);
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, 128);

    for (auto _ : state)
    {
        synth.machine().loadPadSample (1, file);
        // The wait keeps the loader's work inside the timed loop; without it an iteration could
        // end with the sound still being made.
        synth.machine().waitForPadSounds();
    }

    synth.machine().showLoadedSounds();

    // The name is that of tone.wav or tone.flac without its extension. Checking it keeps a failed
    // load from being reported as a very fast one.
    if (synth.machine().kit().pads[1].name != "tone")
        state.SkipWithError ("the file did not load");

    state.SetLabel (juce::String (format.seconds, 0).toStdString() + " s stereo 44.1 kHz 16-bit " + format.extension);
}

void hydrogenKit (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    sound_files::ScopedHome home;
    std::vector<sound_files::Instrument> instruments;
    const char* const names[] { "Kick", "Snare", "Tom Hi", "Tom Lo", "Clap", "Hat Open", "Hat Closed", "Crash" };

    // The instruments take notes from 36 up, and four layers split the velocity range into
    // quarters. The one at i = 2 has note 38 and tones of 200, 210, 220 and 230, so no two of the
    // 32 are alike.
    for (int i = 0; i < 8; ++i)
        instruments.push_back ({ names[i], 36 + i, -1,
                                 { { 100.0 + i * 50, 0.0f, 0.25f }, { 110.0 + i * 50, 0.25f, 0.5f },
                                   { 120.0 + i * 50, 0.5f, 0.75f }, { 130.0 + i * 50, 0.75f, 1.0f } }, 1.0 });

    const auto folder = sound_files::writeHydrogenKit (home.folder.getChildFile ("kit"), "Bench Kit", instruments);
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, 128);

    for (auto _ : state)
    {
        // Going back to the factory kit first gives the iterations the same starting point; its
        // cost is part of the time.
        synth.machine().chooseFactoryKit (DrumMachine::factoryKit);
        synth.machine().loadLibraryKit ({ PadSource::Kind::hydrogen, "Bench Kit", folder });
        synth.machine().waitForPadSounds();
    }

    state.SetLabel ("8 instruments x 4 layers of 1 s mono WAV, with the kit change before it");
}
}

BENCHMARK (sampleOnAPad)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (hydrogenKit)->Unit (benchmark::kMillisecond);
