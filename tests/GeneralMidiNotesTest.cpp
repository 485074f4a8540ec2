/*
 * Checks how the pads move from a kit's own notes to General MIDI drum notes, first as a plain
 * mapping and then as sound. A table of names and notes, and after it the names of kits 2 to 35,
 * go through GeneralMidiMap::notesFor, which must give eight different notes from 36 to 83. The
 * last test plays single notes on fresh processors and compares the renders sample by sample: a
 * pad has moved when its new note gives the same sound and its old note gives silence. It also
 * takes the notes through a saved state and back to the kit's own.
 */
#include "AudioTestHelpers.h"
#include "ZumbeloProcessor.h"
#include "kits/FactoryKits.h"
#include "kits/GeneralMidiMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
using Names = std::array<std::string, 8>;
using Notes = std::array<int, 8>;

// In pad order, so pad 1 is on 36 and pad 7 on 47. 42 is not among them, which the sound test
// below relies on.
constexpr Notes kitNotes { 36, 38, 40, 41, 43, 45, 47, 48 };

// The three arrays share one index, the pad's.
struct MapCase
{
    const char* what;
    Names names;
    Notes current;
    Notes expected;
};

std::string describe (const Notes& notes)
{
    std::string text;

    for (const auto note : notes)
        text += std::to_string (note) + " ";

    return text;
}
} // namespace

TEST (GeneralMidiMap, GivesEachKindItsNoteAndNoTwoPadsOneNote)
{
    // Where several pads are of one kind, the row shows who gives way. In the five kicks, Kick1
    // has 36, the next two take 82 and 83, Kick4 takes 37 as the nearest free note, and Kick5
    // passes the snare's 38 to reach 39. Among the open hats the first in pad order gets 46, even
    // though it is named OH2.
    const MapCase cases[] {
        { "TR8 Kit1", { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, kitNotes,
          { 36, 38, 50, 41, 39, 46, 42, 49 } },
        { "TR8 3Toms: named toms high to low", { "Kick1", "Snare", "TomHi", "TomMd", "TomLo", "OH", "CH", "Crash" }, kitNotes,
          { 36, 38, 50, 45, 41, 46, 42, 49 } },
        { "toms named against their pad order", { "Kick1", "Snare", "TomLo", "TomHi", "Rim", "OH", "CH", "Ride" }, kitNotes,
          { 36, 38, 41, 50, 37, 46, 42, 51 } },
        { "DB Toms: four toms spread over the six", { "Kick1", "Snare", "Tom1", "Tom2", "Tom3", "OH", "CH", "Tom4" }, kitNotes,
          { 36, 38, 50, 47, 45, 46, 42, 41 } },
        { "TR8 CowCga: conga and low conga", { "Kick1", "Snare", "Conga", "LoCga", "Cowbel", "OH", "CH", "Crash" }, kitNotes,
          { 36, 38, 62, 64, 56, 46, 42, 49 } },
        { "H16 Congas and a tambourine", { "Kick1", "Snare", "HiCga", "MdCga", "LoCga", "OH", "CH", "Tamb" }, kitNotes,
          { 36, 38, 62, 63, 64, 46, 42, 54 } },
        { "Nord Perc: bells have no note and keep theirs", { "Kick1", "Snare", "HiCga", "LoCga", "Cowbel", "Bell", "CH", "Bell2" }, kitNotes,
          { 36, 38, 62, 64, 56, 45, 42, 48 } },
        { "Nord Zapp: a kept note another pad took moves to 82", { "Kick1", "Snare", "Zap1", "Zap2", "Zap3", "OH", "CH", "Zap4" },
          { 36, 38, 42, 41, 43, 45, 47, 48 }, { 36, 38, 82, 41, 43, 46, 42, 48 } },
        { "TR8 Snares: a second snare on 40, the rest on 82, 83, then the nearest free",
          { "Kick1", "Snare", "Snare2", "Snare3", "Snare4", "OH", "CH", "Crash" }, kitNotes, { 36, 38, 40, 82, 83, 46, 42, 49 } },
        { "DB Kicks: five kicks", { "Kick1", "Snare", "Kick2", "Kick3", "Kick4", "OH", "CH", "Kick5" }, kitNotes,
          { 36, 38, 82, 83, 37, 46, 42, 39 } },
        { "TR8 OpHats: three open hats", { "Kick1", "Snare", "Tom1", "Tom2", "OH2", "OH", "CH", "OH3" }, kitNotes,
          { 36, 38, 50, 41, 46, 82, 42, 83 } },
        { "FX Drums: only the reversed snare has a kind", { "Boom", "RevSnr", "Laser", "Drop", "Glitch", "Sweep", "Blip", "Riser" }, kitNotes,
          kitNotes },
        { "Hydrogen names", { "Kick", "Snare Rock", "Hat Closed", "Hi-Hat Open", "Floor Tom", "Ride Bell", "Crash 2", "Shaker" }, kitNotes,
          { 36, 38, 42, 46, 41, 53, 49, 70 } },
        { "Hydrogen toms and cymbals", { "Bass Drum", "Side Stick", "Rack Tom", "Floor Tom", "HiHat Pedal", "Splash", "China", "Ride Cymbal" },
          kitNotes, { 36, 37, 50, 41, 44, 55, 52, 51 } },
        { "latin", { "Bongo Hi", "Bongo Lo", "Timbale", "Agogo", "Cabasa", "Claves", "Woodblock", "Triangle" }, kitNotes,
          { 60, 61, 65, 67, 69, 75, 76, 81 } },
        { "a file's name, and a missing one", { "my kick 01", "?snare_tight", "loop", "Clap", "OH", "CH", "Crash", "Ride" },
          { 83, 82, 36, 41, 43, 45, 47, 48 }, { 36, 38, 82, 39, 46, 42, 49, 51 } },
        { "pads without a kind on one note: the first keeps it", { "A", "B", "C", "D", "E", "F", "G", "H" },
          { 60, 60, 60, 36, 37, 38, 39, 40 }, { 60, 82, 83, 36, 37, 38, 39, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto notes = GeneralMidiMap::notesFor (c.names, c.current);
        EXPECT_EQ (notes, c.expected) << describe (notes);

        // These checks do not depend on the expected notes, so a row that itself expects a doubled
        // or out-of-range note fails too. The set is sorted: its first element is the lowest note
        // and its last the highest.
        const std::set<int> distinct (notes.begin(), notes.end());
        EXPECT_EQ (distinct.size(), 8u) << "no two pads on one note";
        EXPECT_GE (*distinct.begin(), 36);
        EXPECT_LE (*distinct.rbegin(), 83);
    }
}

TEST (GeneralMidiMap, EveryFactoryKitEndsOnEightNotesOfThePadsRange)
{
    for (int number = 2; number <= 35; ++number)
    {
        const auto* kit = FactoryKit::find (number);
        ASSERT_NE (kit, nullptr);
        Names names;

        for (size_t k = 0; k < 8; ++k)
            names[k] = kit->padNames[k];

        const auto notes = GeneralMidiMap::notesFor (names, kitNotes);
        const std::set<int> distinct (notes.begin(), notes.end());
        EXPECT_EQ (distinct.size(), 8u) << kit->name;
        EXPECT_GE (*distinct.begin(), 36) << kit->name;
        EXPECT_LE (*distinct.rbegin(), 83) << kit->name;
        // The first result goes in as the current notes. A pad that was moved out of the way must
        // stay where it went and not move again.
        EXPECT_EQ (notes, GeneralMidiMap::notesFor (names, notes)) << kit->name << ": applying it twice changes nothing";
    }
}

//==============================================================================
namespace
{
/** A note played at once on a fresh instance, after setUp, so that no earlier sound rings into it. */
juce::AudioBuffer<float> playNote (int note, const std::function<void (ZumbeloProcessor&)>& setUp = {})
{
    ZumbeloProcessor synth;

    // An empty std::function is false here; calling it would throw.
    if (setUp)
        setUp (synth);

    return testing_audio::render (synth, { { note, 100 } }, 12000);
}

float loudest (const juce::AudioBuffer<float>& audio)
{
    // Without a channel argument getMagnitude covers all channels.
    return audio.getMagnitude (0, audio.getNumSamples());
}

/** The largest difference between two renders. */
float difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Works on a copy, from which b is subtracted by adding it with a gain of -1. The renders must
    // match in channels and length; 0 then means that they agree in every sample.
    auto d = a;

    for (int ch = 0; ch < d.getNumChannels(); ++ch)
        d.addFrom (ch, 0, b, ch, 0, b.getNumSamples(), -1.0f);

    return loudest (d);
}

void generalMidi (ZumbeloProcessor& synth)   { synth.machine().useGeneralMidiNotes(); }
} // namespace

TEST (GeneralMidiNotes, ThePadsAnswerToTheirGeneralMidiNotesAndGoBack)
{
    // Pad 7 (CH) and pad 2 (Snare) on the kit's notes.
    const auto closedHat = playNote (47), snare = playNote (38);
    ASSERT_GT (loudest (closedHat), 0.01f);
    // Together with the line above this secures the comparisons below: the hat is audible on its
    // old note, and 42 is silent before the change.
    ASSERT_LT (loudest (playNote (42)), 1.0e-6f) << "no pad answers 42 on the kit's notes";

    ZumbeloProcessor synth;
    synth.machine().useGeneralMidiNotes();
    EXPECT_EQ (synth.machine().padNotes(), (Notes { 36, 38, 50, 41, 39, 46, 42, 49 }));
    EXPECT_EQ (synth.machine().panelTexts().noteNames[6], "F#1");

    EXPECT_EQ (difference (playNote (42, generalMidi), closedHat), 0.0f) << "note 42 plays the closed hat";
    EXPECT_EQ (difference (playNote (38, generalMidi), snare), 0.0f) << "the snare stays on 38";
    EXPECT_LT (loudest (playNote (47, generalMidi)), 1.0e-6f) << "nothing answers the closed hat's old note";

    // Saved and restored, the pads keep their General MIDI notes.
    juce::MemoryBlock state;
    // Saved while the General MIDI notes are in use, so it has to come before the return to the
    // kit's notes further down.
    synth.getStateInformation (state);
    // Takes the processor as an argument, so it serves both the instance below and playNote as its
    // setUp.
    const auto restore = [&state] (ZumbeloProcessor& restored) { restored.setStateInformation (state.getData(), (int) state.getSize()); };
    ZumbeloProcessor restored;
    restore (restored);
    EXPECT_EQ (restored.machine().padNotes(), synth.machine().padNotes());
    EXPECT_EQ (restored.machine().panelTexts().noteNames, synth.machine().panelTexts().noteNames);
    // Shows that the restored notes reach the sound and not just the panel.
    EXPECT_EQ (difference (playNote (42, restore), closedHat), 0.0f);

    // The kit's notes again.
    const auto backToTheKit = [] (ZumbeloProcessor& s) { s.machine().useGeneralMidiNotes(); s.machine().useKitNotes(); };
    synth.machine().useKitNotes();
    EXPECT_EQ (synth.machine().padNotes(), kitNotes);
    EXPECT_EQ (synth.machine().panelTexts().noteNames[6], "B2");
    EXPECT_EQ (difference (playNote (47, backToTheKit), closedHat), 0.0f) << "the closed hat is back on 47";
    // After the return the General MIDI note must be silent again, so the hat does not answer to
    // both.
    EXPECT_LT (loudest (playNote (42, backToTheKit)), 1.0e-6f);
}
