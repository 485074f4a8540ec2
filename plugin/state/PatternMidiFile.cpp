#include "PatternMidiFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pattern_midi
{
int cycleSteps (const Pattern& pattern)
{
    int longestPlaying = 0, longest = 1;

    for (const auto& row : pattern.rows)
    {
        const auto length = juce::jlimit (1, Pattern::maxSteps, row.length);
        const auto plays = std::any_of (row.steps.begin(), row.steps.begin() + length, [] (const Step& s) { return s.isOn(); });
        longest = std::max (longest, length);

        if (plays)
            longestPlaying = std::max (longestPlaying, length);
    }

    return longestPlaying > 0 ? longestPlaying : longest;
}

namespace
{
/** A note on the drum channel from tick on to tick off. */
void addNote (juce::MidiMessageSequence& track, int note, int velocity, double on, double off)
{
    track.addEvent (juce::MidiMessage::noteOn (drumChannel, note, (juce::uint8) velocity), std::round (on));
    track.addEvent (juce::MidiMessage::noteOff (drumChannel, note), std::round (off));
}

struct Hit
{
    double tick;
    int velocity;
};

/** Every hit of pad k's steps within the pass of cycle steps, in order. */
std::vector<Hit> rowHits (const Pattern& pattern, int pad, int cycle)
{
    const auto& row = pattern.rows[(size_t) pad];
    const auto length = juce::jlimit (1, Pattern::maxSteps, row.length);   // a row out of range is not divided by
    std::vector<Hit> hits;

    for (int index = 0; index < cycle; ++index)
    {
        const auto& step = row.steps[(size_t) (index % length)];

        if (! step.isOn())
            continue;

        const auto start = stepStartTicks (pattern, index);
        const auto gap = (stepStartTicks (pattern, index + 1) - start) / step.ratchets;

        for (int hit = 0; hit < step.ratchets; ++hit)
            hits.push_back ({ start + gap * hit, step.velocity });
    }

    return hits;
}

/** Pad k's hits as notes. A note-off releases a pad's sound, so each note lasts until the pad
    hits again, the last until the pass ends: the sounds play as long as the sequencer plays them. */
void addRow (juce::MidiMessageSequence& track, const Pattern& pattern, int pad, int note, int cycle)
{
    const auto hits = rowHits (pattern, pad, cycle);
    const auto passEnd = stepStartTicks (pattern, cycle);

    for (size_t i = 0; i < hits.size(); ++i)
        addNote (track, note, hits[i].velocity, hits[i].tick, i + 1 < hits.size() ? hits[i + 1].tick : passEnd);
}
} // namespace

double stepStartTicks (const Pattern& pattern, int index)
{
    return pattern.stepStart (index) * ticksPerQuarter;
}

juce::MidiFile toMidiFile (const Pattern& pattern, const std::array<int, Pattern::numPads>& notes, double bpm,
                           const juce::String& name)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::round (60.0e6 / bpm)), 0.0);

    const auto cycle = cycleSteps (pattern);

    for (int pad = 0; pad < Pattern::numPads; ++pad)
        addRow (track, pattern, pad, notes[(size_t) pad], cycle);

    // Added last, so it follows every note-off of the pass's last tick.
    track.addEvent (juce::MidiMessage::endOfTrack(), std::round (stepStartTicks (pattern, cycle)));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}

juce::MemoryBlock toBytes (const Pattern& pattern, const std::array<int, Pattern::numPads>& notes, double bpm,
                           const juce::String& name)
{
    juce::MemoryOutputStream out;
    toMidiFile (pattern, notes, bpm, name).writeTo (out, 1);
    return out.getMemoryBlock();
}
} // namespace pattern_midi
