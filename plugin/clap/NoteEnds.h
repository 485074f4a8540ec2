#pragma once

#include "engine/DrumEngine.h"

#include <clap/events.h>

#include <array>

/** The host's notes whose sound may still ring, key by key, so that the host hears of each
    one's end (CLAP_EVENT_NOTE_END) once no pad on its key sounds any more: hosts that track
    voices, for per-voice modulation or to free their own resources, wait for it. A note on a key
    no pad plays ends in the block it starts in. Audio thread, neither allocating nor locking.
*/
class NoteEnds
{
public:
    /** A note that started in this block; where its key already holds as many notes as it can,
        the oldest ends at once (its voice was taken). */
    void started (const clap_event_note_t&, const clap_output_events_t&) noexcept;

    /** Reports, at the block's last sample, the end of every note whose key fell silent. */
    void reportEnded (const DrumEngine&, const clap_output_events_t&, uint32_t lastSample) noexcept;

    /** Forgets every note, as the host does when the plug-in is activated. */
    void clear() noexcept;

private:
    struct Note
    {
        int32_t id = -1;
        int16_t port = 0, channel = 0;
    };

    static void reportEnd (const Note&, int key, const clap_output_events_t&, uint32_t time) noexcept;

    static constexpr int numKeys = 128, notesPerKey = 8;
    std::array<std::array<Note, notesPerKey>, numKeys> notes {};
    std::array<uint8_t, numKeys> counts {};
    int keysHeld = 0;
};
