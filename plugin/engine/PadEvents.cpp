/*
 * Builds one block's list of pad events, sorted by sample offset, and hands out ranges of it.
 * Note-ons go through addTriggers(), which puts chokes ahead of the triggers that cause them;
 * other short messages go straight to insert(). Events with equal offsets keep their order of
 * insertion, so the order of calls decides what happens first on one sample.
 */
#include "PadEvents.h"

#include <algorithm>

void PadEvents::reserve (int capacity)
{
    events.reserve ((size_t) capacity);
}

void PadEvents::insert (const Event& event) noexcept
{
    // A full list drops the event, as growing the vector would allocate.
    if (events.size() == events.capacity())
        return;

    // Events arrive mostly in order: the place is nearly always the end.
    const auto after = std::upper_bound (events.begin(), events.end(), event.offset,
                                         [] (int offset, const Event& e) { return offset < e.offset; });
    events.insert (after, event);
}

void PadEvents::addMidi (const juce::MidiBuffer& midi, const Snapshot& pads)
{
    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;

        if (metadata.numBytes > 3)
            continue;   // system exclusive: nothing a pad follows

        // A note-on with velocity 0 means note-off in MIDI, so it is passed on below and starts no
        // pad.
        const bool isNoteOn = metadata.numBytes == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0;

        if (! isNoteOn)
        {
            Event event;
            event.offset = metadata.samplePosition;
            event.numBytes = metadata.numBytes;
            std::copy (bytes, bytes + metadata.numBytes, event.bytes.begin());
            insert (event);
            continue;
        }

        std::array<Trigger, numPads> triggers;
        int count = 0;

        for (int k = 0; k < numPads; ++k)
            if (pads[(size_t) k].note == bytes[1])
                triggers[(size_t) count++] = { k, metadata.samplePosition, bytes[2], (bytes[0] & 0x0f) + 1 };

        addTriggers (triggers.data(), count, pads);
    }
}

void PadEvents::addTriggers (const Trigger* triggers, int count, const Snapshot& pads)
{
    if (count <= 0)
        return;

    const auto offset = triggers[0].sampleOffset;
    std::array<bool, numPads> choked {};
    // Taken before anything is inserted, so it holds just the pads that earlier calls started on
    // this sample. A choke for one of them would land after its trigger and cut the new hit.
    const auto startsHere = startedAt (offset);

    for (int i = 0; i < count; ++i)
    {
        const auto group = pads[(size_t) triggers[i].pad].chokeGroup;

        if (group == 0)
            continue;

        for (size_t k = 0; k < numPads; ++k)
            if ((int) k != triggers[i].pad && pads[k].chokeGroup == group && ! startsHere[k])
                choked[k] = true;
    }

    // With pads 2 and 3 both in group 1 and triggered together at offset 64, each marks the other;
    // the list gets choke 2, choke 3, trigger 2, trigger 3, so both new hits still play.
    for (size_t k = 0; k < numPads; ++k)
    {
        if (! choked[k])
            continue;

        Event choke;
        choke.offset = offset;
        choke.kind = Kind::choke;
        choke.pad = (int) k;
        insert (choke);
    }

    for (int i = 0; i < count; ++i)
    {
        Event trigger;
        trigger.offset = offset;
        trigger.kind = Kind::trigger;
        trigger.pad = triggers[i].pad;
        trigger.velocity = triggers[i].velocity;
        trigger.midiChannel = triggers[i].midiChannel;
        insert (trigger);
    }
}

std::array<bool, PadEvents::numPads> PadEvents::startedAt (int offset) const noexcept
{
    std::array<bool, numPads> started {};
    const auto [first, last] = between (offset, 1);

    for (auto* event = first; event != last; ++event)
        if (event->kind == Kind::trigger)
            started[(size_t) event->pad] = true;

    return started;
}

std::pair<const PadEvents::Event*, const PadEvents::Event*> PadEvents::between (int start, int numSamples) const noexcept
{
    const auto before = [] (const Event& e, int offset) { return e.offset < offset; };
    const auto first = std::lower_bound (events.begin(), events.end(), start, before);
    const auto last = std::lower_bound (first, events.end(), start + numSamples, before);
    // Worked out by index from data(), since last may be the end and must not be dereferenced. A
    // later insert can shift the events these pointers refer to.
    return { events.data() + (first - events.begin()), events.data() + (last - events.begin()) };
}
