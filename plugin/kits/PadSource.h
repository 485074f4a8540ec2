#pragma once

// Loading the sound of a pad that does not play its kit's own (model/PadSource.h): the files a
// source names, read, checked and decoded. Loading runs on the pad loader's thread (PadLoader),
// never on the audio thread.

#include "engine/PadSound.h"
#include "model/PadSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

/** One recording of a pad and the velocities it answers. */
struct LayerFile
{
    juce::File file;
    int lowestVelocity = 1, highestVelocity = 127;
    float gain = 1.0f;
};

/** Whether file, once every link and ".." is resolved, lies inside folder: a kit's file may name
    only its own recordings. */
bool isInsideFolder (const juce::File& folder, const juce::File& file);

/** A source loaded at a rate: its layers, what its files were, whether one was cut to ten
    seconds, or why nothing could be made of it. */
struct LoadedSound
{
    std::vector<PadLayer> layers;
    PadSource::Fingerprint fingerprint;
    bool cut = false;
    juce::String error;   // empty when layers hold the sound; names the file it is about
};

/** Reads, checks and decodes a source's files at targetRate (their own rate when 0). A source that
    carries a fingerprint loads only while its files still match it. Loader thread. */
LoadedSound loadSource (const PadSource&, juce::AudioFormatManager&, double targetRate);
