#pragma once

#include "Trigger.h"
#include "model/Pad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** What each pad takes from its block's settings: read once per block, so that a block plays
    one consistent set whatever the other threads change meanwhile. */
struct PadSnapshot
{
    int note = 0;
    int pitch = 0;          // semitones
    float volume = 1.0f;    // 0 to 1
    float pan = 0.0f;       // -1 (left) to 1 (right)
    int chokeGroup = 0;     // 0 for none
    float decay = 1.0f;     // 0 to 2, 1 the sound as it is
    float tone = 0.0f;      // -1 (dark) to 1 (bright)
    float velocityResponse = 1.0f;   // 0 to 1
    LayerOrder layerOrder = LayerOrder::inTurn;
};

/** Everything that happens to the pads in one block, in the order it happens: the triggers, the
    chokes they cause, and the MIDI messages every pad's voices follow (note-offs, pedals,
    all-notes-off).

    The note map turns each MIDI note-on into a trigger for every pad on its note. The triggers of
    one instant choke the other pads of their groups before any of them starts, and never a pad
    that starts at that instant too: the order of note-ons on one sample is the host's, so hits
    on one sample all play (an open and a closed hat on one beat), and a later hit chokes them.

    Built and read on the audio thread, in memory reserved by reserve(): past that, further events
    are dropped rather than allocated.
*/
class PadEvents
{
public:
    static constexpr int numPads = 8;
    using Snapshot = std::array<PadSnapshot, numPads>;

    enum class Kind { trigger, choke, midi };

    struct Event
    {
        int offset = 0;
        Kind kind = Kind::midi;
        int pad = -1;                            // trigger and choke: the pad
        int velocity = 0, midiChannel = 1;       // trigger
        std::array<juce::uint8, 3> bytes {};     // midi
        int numBytes = 0;

        juce::MidiMessage message() const noexcept   { return { bytes.data(), numBytes, 0.0 }; }
    };

    /** Makes room for capacity events. Not on the audio thread. */
    void reserve (int capacity);

    void clear() noexcept   { events.clear(); }

    /** The block's MIDI, through the note map: note-ons become triggers (with their chokes) for
        the pads on their notes, and every other message of up to three bytes is passed on. */
    void addMidi (const juce::MidiBuffer&, const Snapshot&);

    /** Triggers that start at one instant, with the chokes they cause, after every event already
        at or before their offset. */
    void addTriggers (const Trigger* triggers, int count, const Snapshot&);

    /** The events whose offsets lie in [start, start + numSamples). */
    std::pair<const Event*, const Event*> between (int start, int numSamples) const noexcept;

    const std::vector<Event>& all() const noexcept   { return events; }

private:
    void insert (const Event&) noexcept;

    /** The pads a trigger already starts at this offset. */
    std::array<bool, numPads> startedAt (int offset) const noexcept;

    std::vector<Event> events;
};
