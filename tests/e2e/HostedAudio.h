#pragma once

// What the end-to-end tests share: the bundles under test, a host to load them, a way to play
// notes through a loaded plug-in, and measurements of the sound that comes out.

#include "MidiRendering.h"
#include "PluginHost.h"

#include <ostream>
#include <vector>

namespace e2e
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Bundle
{
    zumbelo::PluginFormat format;
    const char* path;
    bool keepsParameterOrder;   // LV2 describes parameters as a set; JUCE lists them by URI
};

const Bundle bundles[] {
    { zumbelo::PluginFormat::vst3, ZUMBELO_VST3_BUNDLE, true },
    { zumbelo::PluginFormat::lv2,  ZUMBELO_LV2_BUNDLE,  false },
};

void PrintTo (const Bundle&, std::ostream*);
std::string nameOf (const Bundle&);

/** The one host of the test run: JUCE's LV2 world is made once, as in a DAW. */
zumbelo::PluginHost& host();

/** A fresh instance of the plug-in from the bundle; fails the test when it does not load. */
std::unique_ptr<juce::AudioPluginInstance> load (const Bundle&);

/** The program names a host can list: a VST3 plug-in's program lists (read through its
    IUnitInfo, as VST3 hosts do), an LV2 plug-in's presets. */
juce::StringArray programNames (juce::AudioPluginInstance&);

//==============================================================================
struct Note
{
    double time;
    int note;
    int velocity = 100;
    double length = 0.1;   // seconds to the note-off
};

juce::MidiMessageSequence sequenceOf (const std::vector<Note>&);

/** Plays the notes (each held 0.1 s) through the plug-in and returns seconds of its output. */
juce::AudioBuffer<float> play (juce::AudioProcessor&, const std::vector<Note>&, double seconds);

/** Runs a few silent blocks, so that parameter changes reach the plug-in and come back. */
void settle (juce::AudioProcessor&);

//==============================================================================
// Measurements, all on the whole buffer unless a channel is named.

float peak (const juce::AudioBuffer<float>&, int channel);
float peak (const juce::AudioBuffer<float>&);

/** The largest sample-by-sample difference between two buffers of the same shape. */
float largestDifference (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&);

/** Sign changes per second of channel 0 while the sound is within 40 dB of its peak. */
double zeroCrossingRate (const juce::AudioBuffer<float>&);

/** Seconds from the onset of channel 0 to its eighth sign change: playing a sample faster by
    a factor r divides this by r, whatever the sample's own pitch contour. */
double timeToEightZeroCrossings (const juce::AudioBuffer<float>&);

/** Seconds from the onset of channel 0 until it stays 60 dB below its peak. */
double ringTime (const juce::AudioBuffer<float>&);

/** How much of the energy is high frequency: the energy of the sample-to-sample differences over
    four times the energy of the signal (0 for DC, 1 for a tone at half the sample rate). */
double brightness (const juce::AudioBuffer<float>&);

/** The share of channel 0's energy that comes after the given time. */
double energyShareAfter (const juce::AudioBuffer<float>&, double seconds);

/** The first time channel 0 rises above the threshold at or after from seconds, or -1. */
double onsetAfter (const juce::AudioBuffer<float>&, double fromSeconds, float threshold = 1.0e-3f);

} // namespace e2e
