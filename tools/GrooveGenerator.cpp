// zumbelo-groove <out.mid>: writes the demo groove, two bars of 4/4 at 120 BPM on the factory
// kit's default pad notes, as a type 1 Standard MIDI File (a tempo track and a drum track).
// The output depends on nothing but this file, so the committed examples/groove.mid can be
// checked against it byte for byte.

#include <juce_audio_basics/juce_audio_basics.h>

#include <iostream>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int ticksPerStep = ticksPerQuarter / 4;   // one sixteenth
constexpr int noteLength = ticksPerStep / 2;
constexpr int drumChannel = 10;
constexpr double beatsPerMinute = 120.0;

/** One pad's part: a character per sixteenth, '|' between bars.
    'X' accented, 'x' normal, 'o' ghost note, '.' rest. */
struct Part
{
    int note;
    const char* steps;
};

const Part groove[] {
    { 48, "X...............|................" },   // Crash: opens the first bar
    { 36, "X.....x...X.....|X.....x...X...x." },   // Kick1
    { 38, "....X.......X...|....X.......X..." },   // Snare: two and four
    { 43, "............X...|............X..." },   // Clap: doubles the second snare of each bar
    { 47, "x.x.x.x.x.x.x.o.|x.x.x.x.x.x....." },   // CH: eighths
    { 45, "..............x.|..........x....." },   // OH: lifts the end of each bar
    { 40, "................|.............xx." },   // Tom1: the fill
    { 41, "................|...............X" },   // Tom2: lands the fill
};

juce::uint8 velocityOf (char step)
{
    switch (step)
    {
        case 'X': return 112;
        case 'x': return 88;
        case 'o': return 56;
        default:  return 0;
    }
}

juce::MidiMessageSequence tempoTrack()
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, "Zumbelo groove"), 0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / beatsPerMinute)), 0);
    return track;
}

juce::MidiMessageSequence drumTrack()
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, "Drums"), 0);

    for (const auto& part : groove)
    {
        int step = 0;

        for (const auto* c = part.steps; *c != 0; ++c)
        {
            if (*c == '|')
                continue;

            if (const auto velocity = velocityOf (*c); velocity > 0)
            {
                const auto start = step * ticksPerStep;
                track.addEvent (juce::MidiMessage::noteOn (drumChannel, part.note, velocity), start);
                track.addEvent (juce::MidiMessage::noteOff (drumChannel, part.note), start + noteLength);
            }

            ++step;
        }
    }

    track.sort();
    track.updateMatchedPairs();
    return track;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zumbelo-groove <out.mid>\n";
        return 2;
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (tempoTrack());
    file.addTrack (drumTrack());

    juce::MemoryOutputStream bytes;

    if (! file.writeTo (bytes, 1)
        || ! juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).replaceWithData (bytes.getData(), bytes.getDataSize()))
    {
        std::cerr << "zumbelo-groove: cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
