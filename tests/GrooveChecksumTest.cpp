// The demo groove on every factory kit, at default settings, sample for sample as committed:
// whatever a change adds, an instance left at its defaults must render exactly what it did.

#include "ZumbeloProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** The demo groove as a host plays it: every event of the file at its sample, note-offs too. */
juce::MidiBuffer grooveAtRate()
{
    juce::FileInputStream in (juce::File (ZUMBELO_SOURCE_DIR).getChildFile ("examples/groove.mid"));
    juce::MidiFile file;
    file.readFrom (in);
    file.convertTimestampTicksToSeconds();

    juce::MidiBuffer events;

    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* event : *file.getTrack (t))
            if (event->message.isNoteOnOrOff())
                events.addEvent (event->message, (int) std::llround (event->message.getTimeStamp() * rate));

    return events;
}

/** FNV-1a over the float bits of both channels of the kit's render, two seconds past the last note. */
std::uint64_t grooveChecksum (int kitNumber, const juce::MidiBuffer& groove)
{
    ZumbeloProcessor synth;
    synth.machine().chooseFactoryKit (kitNumber);
    synth.prepareToPlay (rate, blockSize);

    const auto length = groove.getLastEventTime() + (int) (2.0 * rate);
    juce::AudioBuffer<float> block (2, blockSize);
    std::uint64_t hash = 0xcbf29ce484222325ull;

    for (int start = 0; start < length; start += blockSize)
    {
        juce::MidiBuffer midi;
        midi.addEvents (groove, start, blockSize, -start);
        synth.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                std::uint32_t bits;
                const auto sample = block.getSample (ch, i);
                std::memcpy (&bits, &sample, sizeof (bits));
                hash = (hash ^ bits) * 0x100000001b3ull;
            }
        }
    }

    return hash;
}
} // namespace

TEST (Rendering, TheDemoGrooveOnEveryKitIsTheCommittedRenderSampleForSample)
{
    // ZUMBELO_WRITE_GROOVE_CHECKSUMS=1 rewrites the reference, once a change of sound is meant.
    const auto path = std::string (ZUMBELO_SOURCE_DIR) + "/tests/data/groove-checksums.txt";
    const auto groove = grooveAtRate();
    ASSERT_GT (groove.getNumEvents(), 10);

    std::ostringstream made;

    for (int kit = ZumbeloProcessor::firstKit; kit <= ZumbeloProcessor::lastKit; ++kit)
        made << kit << " " << std::hex << grooveChecksum (kit, groove) << std::dec << "\n";

    if (std::getenv ("ZUMBELO_WRITE_GROOVE_CHECKSUMS") != nullptr)
        std::ofstream (path) << made.str();

    std::ifstream file (path);
    std::istringstream madeLines (made.str());
    std::string expected, actual;

    while (std::getline (madeLines, actual))
    {
        std::getline (file, expected);
        EXPECT_EQ (actual, expected) << "kit and checksum: made, then committed in " << path;
    }
}
