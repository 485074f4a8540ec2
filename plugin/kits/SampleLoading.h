#pragma once

#include "engine/PadSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Turns recordings into pad layers: decoded once, at most their first ten seconds, as one or
    two float channels, and converted to the host's rate by the band-limited kernel so that a
    voice at pitch 0 copies frames. Message thread or a loader thread; never the audio thread.
*/
namespace SampleLoading
{
constexpr double maxSeconds = 10.0;

/** The layer a recording in memory makes at targetRate (at its own rate when targetRate is 0),
    or a layer of no frames when the data cannot be decoded. */
PadLayer decode (juce::AudioFormatManager&, const void* data, size_t size, double targetRate);

/** A layer holding audio (numFrames frames at sourceRate) converted to targetRate. */
PadLayer convert (const juce::AudioBuffer<float>& audio, int numFrames, double sourceRate, double targetRate);
}
