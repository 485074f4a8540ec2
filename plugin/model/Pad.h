#pragma once

// What a pad is, and a kit: plain data, copied by whoever needs it. The processor holds the kit
// the plug-in plays; the saved state is written from it and read into one (state/SavedKit).

#include "PadSource.h"

#include <array>

/** Where a pad of Zumbelo Multi plays. automatic: on its own output where the host has switched
    that output on and can switch outputs at all, else in Main; main: in Main, whatever is on;
    own: on its own output wherever that output is on, else in Main, so that it is never lost.
    Zumbelo, with its one output, plays every pad there whatever the pad says. */
enum class PadOutput { automatic, main, own };

/** How a pad chooses among the layers that cover a hit's velocity equally: one after another,
    or at random without playing the same one twice in a row. */
enum class LayerOrder { inTurn, random };

/** One pad: the note it answers to, what it is called, where its sound comes from, the pads
    it chokes, the output it plays on, how it takes turns among its layers and whether it plays
    backwards. Its level, pitch, pan, decay, tone and velocity response are parameters, which
    hosts automate. */
struct Pad
{
    static constexpr int noChokeGroup = 0, numChokeGroups = 4;
    static constexpr int minPitch = -6, maxPitch = 6;   // semitones

    int note = 0;                    // the note chosen for it; a restored project may hold any number
    juce::String noteName;           // that note's name, as the window shows it and the project keeps it
    juce::String name;               // its name on the panel
    PadSource source;                // its kit's own sound, or one of its own
    bool missing = false;            // a sound of its own whose files are gone or changed: silent
    int chokeGroup = noChokeGroup;   // a note on it fades out the other pads of its group (1 to 4)
    PadOutput output = PadOutput::automatic;
    LayerOrder layerOrder = LayerOrder::inTurn;
    bool reversed = false;           // its sound plays backwards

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
