#pragma once

#include "PadSound.h"

/** A pad's synthesiser: two PadVoices and the pad's one sound, which is exchanged whole.

    Voice stealing takes the oldest voice without allocating; JUCE's own choice builds a list on
    the heap on the audio thread.
*/
class PadSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int numVoices = 2;

    PadSynthesiser();

    /** Makes sound the pad's only sound, under the rendering lock for no longer than a pointer
        swap. The sound it replaces is appended to retired, so that the caller frees it on its own
        thread once no voice plays it. Message thread. */
    void replaceSound (PadSound::Ptr sound, juce::ReferenceCountedArray<PadSound>& retired);

    /** Fades out every voice within a few milliseconds. Audio thread, between renders. */
    void choke();

    /** The pad's sound, or nullptr before one is installed. */
    PadSound* getPadSound() const;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber) const override;
};
