#pragma once

// What a pad is, and a kit: plain data, copied by whoever needs it. The processor holds the kit
// the plug-in plays; the saved state is written from it and read into one (state/KitStateXml).

#include "PadSource.h"

#include <array>

/** One pad: the note it answers to, what it is called, where its sound comes from and the pads
    it chokes. Its level, pitch and pan are parameters, which hosts automate. */
struct Pad
{
    static constexpr int noChokeGroup = 0, numChokeGroups = 4;

    int note = 0;                    // the note chosen for it; a restored project may hold any number
    juce::String noteName;           // that note's name, as the window shows it and the project keeps it
    juce::String name;               // its name on the panel
    PadSource source;                // its kit's own sound, or one of its own
    bool missing = false;            // a sound of its own whose files are gone or changed: silent
    int chokeGroup = noChokeGroup;   // a note on it fades out the other pads of its group (1 to 4)

    /** A group from outside: 1 to numChokeGroups, or none for anything else. */
    static constexpr int validChokeGroup (int group) noexcept
    {
        return group >= 1 && group <= numChokeGroups ? group : noChokeGroup;
    }
};

/** The eight pads and the kit they came with. */
struct Kit
{
    static constexpr int numPads = 8;

    int number = 0;              // the factory kit whose sounds the pads play, by its menu number
    juce::String name;           // the kit's name as the display shows it and the project keeps it
    juce::String libraryName;    // the user or Hydrogen kit the pads' own sounds came from, if any
    std::array<Pad, numPads> pads;
};
