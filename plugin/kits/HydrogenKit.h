#pragma once

#include "PadSource.h"

#include <array>

/** A Hydrogen drum kit: a folder holding a drumkit.xml and its recordings. Its instruments carry
    velocity layers (each a range of velocity from 0 to 1 and a gain), a gain of their own, a
    mute group and the MIDI note Hydrogen sends for them.

    Read with JUCE's XML parser, and only after the text passed the checks a saved state passes;
    every layer file must lie inside the kit's folder. Message thread or loader thread.
*/
struct HydrogenKit
{
    static constexpr int numPads = 8;

    struct Instrument
    {
        juce::String name;
        int midiNote = -1;
        int muteGroup = -1;   // -1: none
        std::vector<LayerFile> layers;
    };

    juce::String name;
    juce::File folder;
    std::vector<Instrument> instruments;
    juce::String error;   // empty when the kit was read

    /** The kit in folder, or one whose error says why it cannot be played. */
    static HydrogenKit read (const juce::File& folder);

    /** The kit's name as the kit menu shows it, or nothing when folder holds no readable kit. */
    static juce::String readName (const juce::File& folder);

    /** The folders Hydrogen's kits are found in: the system's, the local system's, the user's;
        or, where the environment variable ZUMBELO_HYDROGEN_KITS is set, the absolute folders it
        lists, separated by colons, instead (none when it is empty). */
    static juce::Array<juce::File> searchFolders();

    static constexpr const char* foldersVariable = "ZUMBELO_HYDROGEN_KITS";

    const Instrument* findInstrument (const juce::String& instrumentName) const;

    /** The instrument each pad plays (an index into instruments, or -1): kick, snare, two toms,
        clap, open and closed hat and crash found by name, then by Hydrogen's MIDI note, and the
        pads left over take the remaining instruments in order. */
    std::array<int, numPads> padInstruments() const;

    /** The choke group (1 to 4, or 0) an instrument's mute group becomes: the kit's mute groups
        in the order they first appear, the first four of them. */
    int chokeGroupOf (const Instrument&) const;
};
