#pragma once

// A pattern, or a chain of them, written out as a Standard MIDI File, for the window's "Export
// MIDI..." and for a pattern dragged onto a DAW's track. Plain functions of the patterns; any thread.

#include "model/Chain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace pattern_midi
{
constexpr int ticksPerQuarter = 480;
constexpr int drumChannel = 10;   // General MIDI's drum channel

/** How many steps one pass of the pattern lasts: the longest row that has a step on (rows that
    play nothing add nothing), or the longest row of an empty pattern. Shorter rows repeat inside it. */
int cycleSteps (const Pattern&);

/** Where step index (counted from the pattern's start) begins, in ticks, swing applied: the
    first step of each pair lasts swing % of the pair. */
double stepStartTicks (const Pattern&, int index);

/** One pass of the pattern as a type-1 file of one track, at ticksPerQuarter: the track's name,
    a 4/4 time signature and the tempo at its start, then each pad's hits on its note (notes[k] for
    pad k) on the drum channel, at their velocities, each ratchet a note of its own. A note lasts
    until its pad hits again (the last until the pass ends), as a pad's sound plays from the
    sequencer. Probability is not written: every step that is on
    plays. The pattern's humanize is, as the sequencer plays its first pass as pattern
    patternIndex (0 to 15) from the song's start. The track ends where the pass ends, so a DAW's
    clip is one pass long. */
juce::MidiFile toMidiFile (const Pattern&, const std::array<int, Pattern::numPads>& notes, double bpm,
                           const juce::String& name, int patternIndex = 0);

/** toMidiFile, as the bytes of the file. */
juce::MemoryBlock toBytes (const Pattern&, const std::array<int, Pattern::numPads>& notes, double bpm,
                           const juce::String& name, int patternIndex = 0);

/** The whole chain once through, as toMidiFile writes a pattern: each entry's pattern from its
    first step for its bars of 4/4, its swing, ratchets and humanize as they play, a note lasting until its
    pad hits again (the last until the chain ends), and the track as long as the chain. */
juce::MidiFile chainToMidiFile (const std::array<Pattern, numPatterns>&, const Chain&,
                                const std::array<int, Pattern::numPads>& notes, double bpm, const juce::String& name);
juce::MemoryBlock chainToBytes (const std::array<Pattern, numPatterns>&, const Chain&,
                                const std::array<int, Pattern::numPads>& notes, double bpm, const juce::String& name);
} // namespace pattern_midi
