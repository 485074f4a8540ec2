#pragma once

// Where a pad's sound comes from when it is not its kit's own: a sample file, a pad of a user kit,
// or an instrument of a Hydrogen kit; and loading such a sound. Loading runs on the pad loader's
// thread (PadLoader), never on the audio thread.

#include "engine/PadSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

/** A pad's source, as the saved state records it. */
struct PadSource
{
    enum class Kind { kit, file, userKit, hydrogen };

    Kind kind = Kind::kit;
    juce::String location;   // file: the sample's path; userKit, hydrogen: the kit's folder
    juce::String part;       // userKit: the pad's number in the kit file; hydrogen: the instrument's name
    juce::String name;       // what the pad is called

    /** What the files weighed and held when they were last read: a restored source whose files
        no longer match plays nothing. */
    struct Fingerprint
    {
        juce::int64 size = 0;
        juce::uint64 checksum = 0;

        bool operator== (const Fingerprint& o) const   { return size == o.size && checksum == o.checksum; }
        bool operator!= (const Fingerprint& o) const   { return ! operator== (o); }
    };

    std::optional<Fingerprint> fingerprint;

    bool isKit() const noexcept   { return kind == Kind::kit; }

    /** The same sound, whatever was last read of it. */
    bool sameSound (const PadSource& o) const   { return kind == o.kind && location == o.location && part == o.part; }

    static PadSource ofFile (const juce::File&);

    /** The kind's word in the saved state and the kit menu: "file", "user", "hydrogen". */
    static const char* kindName (Kind);
    static std::optional<Kind> kindNamed (const juce::String&);
};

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
