#include "PatternMidiFile.h"
#include "model/Humanize.h"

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

/** Every hit of pad k's steps that start before until ticks from the pattern's start, in order,
    placed from tick from on, moved by the pattern's humanize as the sequencer moves them at the
    same place of the song (the pattern's index, the bar of 4/4 and the tempo given). */
void addRowHits (std::vector<Hit>& hits, const Pattern& pattern, int patternIndex, int pad, double from, double until, double bpm)
{
    const auto& row = pattern.rows[(size_t) pad];
    const auto length = juce::jlimit (1, Pattern::maxSteps, row.length);   // a row out of range is not divided by

    for (int index = 0; stepStartTicks (pattern, index) < until; ++index)
    {
        const auto& step = row.steps[(size_t) (index % length)];

        if (! step.isOn())
            continue;

        const auto start = stepStartTicks (pattern, index);
        const auto gap = (stepStartTicks (pattern, index + 1) - start) / step.ratchets;

        for (int hit = 0; hit < step.ratchets; ++hit)
        {
            const auto tick = from + start + gap * hit;
            const auto bar = (long long) std::floor (tick / (4.0 * ticksPerQuarter));
            const auto feel = humanize::feelOf (pattern.humanize, { patternIndex, pad, index, hit, bar }, step.velocity);
            hits.push_back ({ tick + feel.delaySeconds * bpm / 60.0 * ticksPerQuarter, feel.velocity });
        }
    }
}

/** A pad's hits as notes. A note-off releases a pad's sound, so each note lasts until the pad
    hits again, the last until the end: the sounds play as long as the sequencer plays them. */
void addNotes (juce::MidiMessageSequence& track, const std::vector<Hit>& hits, int note, double end)
{
    for (size_t i = 0; i < hits.size(); ++i)
        addNote (track, note, hits[i].velocity, hits[i].tick, i + 1 < hits.size() ? hits[i + 1].tick : end);
}

juce::MidiMessageSequence startTrack (const juce::String& name, double bpm)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::round (60.0e6 / bpm)), 0.0);
    return track;
}

juce::MidiFile fileOf (juce::MidiMessageSequence track, double end)
{
    // Added last, so it follows every note-off of the last tick.
    track.addEvent (juce::MidiMessage::endOfTrack(), std::round (end));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}

juce::MemoryBlock bytesOf (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}
} // namespace

double stepStartTicks (const Pattern& pattern, int index)
{
    return pattern.stepStart (index) * ticksPerQuarter;
}

juce::MidiFile toMidiFile (const Pattern& pattern, const std::array<int, Pattern::numPads>& notes, double bpm,
                           const juce::String& name, int patternIndex)
{
    auto track = startTrack (name, bpm);
    const auto passEnd = stepStartTicks (pattern, cycleSteps (pattern));

    for (int pad = 0; pad < Pattern::numPads; ++pad)
    {
        std::vector<Hit> hits;
        addRowHits (hits, pattern, patternIndex, pad, 0.0, passEnd, bpm);
        addNotes (track, hits, notes[(size_t) pad], passEnd);
    }

    return fileOf (track, passEnd);
}

juce::MemoryBlock toBytes (const Pattern& pattern, const std::array<int, Pattern::numPads>& notes, double bpm,
                           const juce::String& name, int patternIndex)
{
    return bytesOf (toMidiFile (pattern, notes, bpm, name, patternIndex));
}

juce::MidiFile chainToMidiFile (const std::array<Pattern, numPatterns>& patterns, const Chain& chain,
                                const std::array<int, Pattern::numPads>& notes, double bpm, const juce::String& name)
{
    auto track = startTrack (name, bpm);
    constexpr double barTicks = 4.0 * ticksPerQuarter;
    const auto end = chain.totalBars() * barTicks;

    for (int pad = 0; pad < Pattern::numPads; ++pad)
    {
        std::vector<Hit> hits;
        double entryStart = 0.0;

        for (int i = 0; i < std::clamp (chain.size, 0, Chain::maxEntries); ++i)
        {
            const auto entry = chain.entries[(size_t) i].valid();
            addRowHits (hits, patterns[(size_t) entry.pattern], entry.pattern, pad, entryStart, entry.bars * barTicks, bpm);
            entryStart += entry.bars * barTicks;
        }

        addNotes (track, hits, notes[(size_t) pad], end);
    }

    return fileOf (track, end);
}

juce::MemoryBlock chainToBytes (const std::array<Pattern, numPatterns>& patterns, const Chain& chain,
                                const std::array<int, Pattern::numPads>& notes, double bpm, const juce::String& name)
{
    return bytesOf (chainToMidiFile (patterns, chain, notes, bpm, name));
}
} // namespace pattern_midi
