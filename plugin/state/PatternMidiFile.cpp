#include "PatternMidiFile.h"

#include <algorithm>
#include <cmath>

namespace pattern_midi
{
int cycleSteps (const Pattern& pattern)
{
    int longestPlaying = 0, longest = 1;

    for (const auto& row : pattern.rows)
    {
        const auto plays = std::any_of (row.steps.begin(), row.steps.begin() + row.length, [] (const Step& s) { return s.isOn(); });
        longest = std::max (longest, row.length);

        if (plays)
            longestPlaying = std::max (longestPlaying, row.length);
    }

    return longestPlaying > 0 ? longestPlaying : longest;
}

namespace
{
double pairTicks (const Pattern& pattern)
{
    return 2.0 * quarterNotesOf (pattern.stepLength) * ticksPerQuarter;
}

double firstOfPairTicks (const Pattern& pattern)
{
    return pairTicks (pattern) * pattern.swing / 100.0;
}

/** A note on the drum channel from tick on to tick off. */
void addNote (juce::MidiMessageSequence& track, int note, int velocity, double on, double off)
{
    track.addEvent (juce::MidiMessage::noteOn (drumChannel, note, (juce::uint8) velocity), std::round (on));
    track.addEvent (juce::MidiMessage::noteOff (drumChannel, note), std::round (off));
}

/** Every hit of pad k's steps within the pass of cycle steps. */
void addRow (juce::MidiMessageSequence& track, const Pattern& pattern, int pad, int note, int cycle)
{
    const auto& row = pattern.rows[(size_t) pad];
    const auto length = juce::jlimit (1, Pattern::maxSteps, row.length);   // a row out of range is not divided by

    for (int index = 0; index < cycle; ++index)
    {
        const auto& step = row.steps[(size_t) (index % length)];

        if (! step.isOn())
            continue;

        const auto start = stepStartTicks (pattern, index);
        const auto gap = (stepStartTicks (pattern, index + 1) - start) / step.ratchets;

        for (int hit = 0; hit < step.ratchets; ++hit)
        {
            const auto on = start + gap * hit;
            addNote (track, note, step.velocity, on, on + std::max (1.0, gap / 2.0));
        }
    }
}
} // namespace

double stepStartTicks (const Pattern& pattern, int index)
{
    return (index / 2) * pairTicks (pattern) + (index % 2 == 1 ? firstOfPairTicks (pattern) : 0.0);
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
