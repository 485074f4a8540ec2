#pragma once

#include "PadSource.h"

#include <array>

/** User kits: folders under $XDG_DATA_HOME/Zumbelo/Kits (~/.local/share/Zumbelo/Kits by default),
    each holding its recordings and a kit file, kit.xml:

        <zumbeloKit version="1" name="My Kit">
          <pad number="1" name="Kick" note="36" pitch="0" volume="0.8" choke="0">
            <layer file="1 Kick.wav" low="1" high="127" gain="1"/>
          </pad>
          ...
        </zumbeloKit>

    number is the pad (1 to 8), note its MIDI note (36 to 83), pitch in semitones (-6 to 6),
    volume 0 to 1, choke its group (0 for none, 1 to 4); a pad holds any number of layers, each a
    recording in the kit's folder and the velocities (1 to 127) it answers, at a gain. Missing
    attributes take those defaults. Message thread or loader thread.
*/
namespace UserKits
{
constexpr int numPads = 8;

struct Pad
{
    juce::String name;
    int note = 0;          // 0: the pad's own default note
    int pitch = 0;
    float volume = 0.8f;
    int chokeGroup = 0;
    std::vector<LayerFile> layers;
};

struct Kit
{
    juce::String name;
    juce::File folder;
    std::array<Pad, numPads> pads;
    juce::String error;   // empty when the kit was read
};

/** The folder user kits live in. */
juce::File kitsFolder();

/** The kit in folder, or one whose error says why it cannot be played. */
Kit read (const juce::File& folder);

/** A pad to save: its settings, and either a file to copy or the layers it plays, written as WAV. */
struct PadToSave
{
    Pad settings;
    juce::File original;                 // copied when it exists
    std::vector<PadSound::SharedLayer> layers;   // written otherwise
};

/** Writes a kit named name under kitsFolder() (replacing a kit of that name), or says why not. */
juce::Result write (const juce::String& name, const std::array<PadToSave, numPads>&);

/** The folder a kit of this name is written to, or nothing when the name cannot be a folder's. */
std::optional<juce::File> folderFor (const juce::String& name);
}
