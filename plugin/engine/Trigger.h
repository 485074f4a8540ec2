#pragma once

/** What starts a pad's sound: a MIDI note-on on the pad's note, and anything else that plays a
    pad. The velocity picks the layer and sets the level, velocity / 127 times the pad's volume. */
struct Trigger
{
    int pad = 0;            // 0 to 7
    int sampleOffset = 0;   // in the block
    int velocity = 127;     // 1 to 127
    int midiChannel = 1;    // the channel whose note-offs and pedals the voice follows
};
