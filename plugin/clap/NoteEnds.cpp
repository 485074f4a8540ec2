/*
 * Keeps a short oldest-first list of host notes per key and sends a note-end event for each.
 * started adds a note; reportEnded belongs after the engine has rendered the block, or a fresh
 * note could look silent and end too early. keysHeld counts the keys whose list is not empty,
 * which lets the scan stop early.
 */
#include "NoteEnds.h"

#include <algorithm>

void NoteEnds::reportEnd (const Note& note, int key, const clap_output_events_t& out, uint32_t time) noexcept
{
    const clap_event_note_t end { { sizeof (clap_event_note_t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_END, 0 },
                                  note.id, note.port, note.channel, (int16_t) key, 0.0 };
    out.try_push (&out, &end.header);
}

void NoteEnds::started (const clap_event_note_t& note, const clap_output_events_t& out) noexcept
{
    if (note.key < 0 || note.key >= numKeys)
        return;

    auto& held = notes[(size_t) note.key];
    auto& count = counts[(size_t) note.key];

    if (count == notesPerKey)
    {
        reportEnd (held[0], note.key, out, note.header.time);
        // With all 8 slots full, the oldest moves to slot 7, count drops to 7, and the new note
        // overwrites it below.
        std::rotate (held.begin(), held.begin() + 1, held.end());
        --count;
    }

    keysHeld += count == 0 ? 1 : 0;
    held[count++] = { note.note_id, note.port_index, note.channel };
}

void NoteEnds::reportEnded (const DrumEngine& engine, const clap_output_events_t& out, uint32_t lastSample) noexcept
{
    for (int key = 0; key < numKeys && keysHeld > 0; ++key)
    {
        auto& count = counts[(size_t) key];

        if (count == 0 || engine.isNoteSounding (key))
            continue;

        for (int i = 0; i < count; ++i)
            reportEnd (notes[(size_t) key][(size_t) i], key, out, lastSample);

        count = 0;
        --keysHeld;
    }
}

void NoteEnds::clear() noexcept
{
    // Old entries in notes can stay, as nothing reads past a key's count.
    counts = {};
    keysHeld = 0;
}
