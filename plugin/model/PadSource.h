#pragma once

// Where a pad's sound comes from when it is not its kit's own: a sample file, a pad of a user kit,
// or an instrument of a Hydrogen kit. Plain data; loading such a sound is the kits' business
// (kits/PadSource.h).

#include <juce_core/juce_core.h>

#include <optional>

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
