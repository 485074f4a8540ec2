#pragma once

// The name a pad's note goes by on the panel and in the saved state. Plain C++, so that the render
// tool names notes as the plug-in does; any thread.

#include <string>

/** The name of a MIDI note, such as "C1" for 36; the octave digit steps up at A. Empty for
    anything outside 0 to 127, which a restored state may hold. */
inline std::string noteName (int note)
{
    if (note < 0 || note > 127)
        return {};

    static const char* const pitchClasses[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto fromA = note - 33;
    const auto octave = (fromA >= 0 ? fromA : fromA - 11) / 12 + 1;
    return pitchClasses[note % 12] + std::to_string (octave);
}
