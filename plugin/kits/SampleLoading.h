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

/** The largest sample file read, in bytes: checked before a byte of it is read. A pad plays ten
    seconds at most, and 100 MB still holds minutes of 96 kHz stereo. */
constexpr juce::int64 maxFileBytes = 100 * 1024 * 1024;

/** The rates a sample file may have. */
constexpr double minSampleRate = 1000.0, maxSampleRate = 768000.0;

/** The layer a recording in memory makes at targetRate (at its own rate when targetRate is 0),
    or a layer of no frames when the data cannot be decoded. */
PadLayer decode (juce::AudioFormatManager&, const void* data, size_t size, double targetRate);

/** The layer of a recording the build stored in the program (see RateConversion::storedHeaderBytes),
    playing the frames where they lie; a layer of no frames when the data is not one. */
PadLayer fromStored (const void* data, size_t size);

/** A layer holding audio (numFrames frames at sourceRate) converted to targetRate. */
PadLayer convert (const juce::AudioBuffer<float>& audio, int numFrames, double sourceRate, double targetRate);

/** A layer's frames converted to targetRate, in a layer of their own. */
PadLayer convert (const PadLayer&, double targetRate);

/** A layer's frames backwards, in a layer of their own with the same velocities and gain. */
PadLayer reversed (const PadLayer&);

//==============================================================================
/** A file read whole into memory, with what it weighs and its checksum, or why it could not be. */
struct FileContents
{
    juce::MemoryBlock data;
    juce::uint64 checksum = 0;
    juce::String error;   // empty when data holds the file
};

/** Reads a sample file: only a regular file (never a device or a pipe, which could block or never
    end), and only up to maxFileBytes, refused before reading. A file that changes size while it is
    read is refused too. */
FileContents readFile (const juce::File&);

/** FNV-1a over the bytes: enough to tell a changed file from the one a project saw. */
juce::uint64 checksumOf (const void* data, size_t size);

/** A decoded file: its layer, whether it was cut to maxSeconds, or why it gives none. */
struct Decoded
{
    PadLayer layer;
    bool cut = false;
    juce::String error;   // empty when layer holds the recording
};

/** Decodes a whole file's bytes as decode() does, but says why when it cannot: not audio, no
    frames, or data cut short. JUCE's readers fill what a truncated WAV, AIFF or FLAC lacks with
    silence and report success, so the bytes the header promises are checked here. */
Decoded decodeChecked (juce::AudioFormatManager&, const juce::MemoryBlock& data, double targetRate);
}
