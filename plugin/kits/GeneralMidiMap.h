#pragma once

// Kits: which General MIDI drum note suits each pad, from the kind of sound its name says. Plain
// C++ with no JUCE, so that the render tool compiles it too; any thread.

#include <array>
#include <optional>
#include <string>

namespace GeneralMidiMap
{
constexpr int numPads = 8;
constexpr int lowestPadNote = 36, highestPadNote = 83;

/** The notes the eight pads answer to once a General MIDI drum part should play them, from the
    pads' names as the panel shows them ("Kick1", "TomHi", "Hi-Hat Open", "Floor Tom") and the
    notes they answer to now.

    - A pad whose name says a kind of drum takes that kind's General MIDI note: kick 36, snare 38,
      clap 39, closed hat 42, open hat 46, crash 49, ride 51, cowbell 56 and so on.
    - Several pads of a kind with more than one note (toms, congas, bongos, timbales, agogos, wood
      blocks; a second snare, crash or ride) share that kind's notes from high to low in pad order,
      spread over them; "hi"/"high" in a name puts the pad first, "lo"/"low" and then "floor" last.
      A single pad of such a kind takes the middle note, or the first or last where its name says
      high or low ("Floor Tom" 41).
    - A pad whose name says no kind with a General MIDI note keeps its note (of 36 to 83) while no
      other pad takes it.
    - No two pads end on the same note. A pad whose kind's notes are all taken, or whose kept note
      another pad took, moves to the nearest free note of 36 to 83 that no General MIDI drum sound
      uses (82 or 83), or where both are taken to the nearest free note; the lower of two equally
      near. */
std::array<int, numPads> notesFor (const std::array<std::string, numPads>& padNames, const std::array<int, numPads>& currentNotes);

/** The General MIDI note of the sound each pad's name says, as notesFor() gives it where the
    kind's notes suffice; the kind's first note for the pads of a kind beyond its notes (a second
    kick is a kick too), and none for a name that says no kind. What the pads sound like, not
    which notes they can take. */
std::array<std::optional<int>, numPads> soundNotesFor (const std::array<std::string, numPads>& padNames);

} // namespace GeneralMidiMap
