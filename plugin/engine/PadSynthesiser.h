#pragma once

#include "PadSound.h"

/** How a pad's voices play, set on the audio thread before each render: the level and balance,
    followed as they change, the volume (0 to 1) and the pan (-1, left, to 1, right); the tone
    (-1, dark, to 1, bright), glided as it changes; and what a note reads as it starts: the
    decay (0 to 2, 1 the sound as it is), the velocity response (0, every hit at full level, to
    1, level in proportion to velocity) and the order of equal layers. */
struct PadMix
{
    float volume = 1.0f;
    float pan = 0.0f;
    float decay = 1.0f;
    float tone = 0.0f;
    float velocityResponse = 1.0f;
    LayerOrder layerOrder = LayerOrder::inTurn;
};

/** A pad's synthesiser: two PadVoices and the pad's one sound, which is exchanged whole.

    The engine starts its voices by trigger() and passes on the MIDI messages they follow
    (note-offs, pedals) by handle(), each at its sample, rendering in between; a synthesiser
    rendered with renderNextBlock() follows its MIDI note-ons as JUCE's does.

    Voice stealing takes the oldest voice without allocating; JUCE's own choice builds a list on
    the heap on the audio thread.
*/
class PadSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int numVoices = 2;

    PadSynthesiser();

    /** Makes sound the pad's only sound, under the lock a trigger takes, for no longer than a
        pointer swap. The sound it replaces is appended to retired, so that the caller frees it on
        its own thread once no voice plays it. Message thread. */
    void replaceSound (PadSound::Ptr sound, juce::ReferenceCountedArray<PadSound>& retired);

    /** Starts a voice as a note-on of note would, at velocity (1 to 127): voices still ringing on
        that note and channel are released first. Audio thread, between renders. */
    void trigger (int midiChannel, int note, int velocity);

    /** Passes a MIDI message to the voices: note-offs, pedals, all notes off. Audio thread,
        between renders. */
    void handle (const juce::MidiMessage&);

    /** Renders the voices into numSamples of output from startSample. Audio thread. */
    void render (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    /** Fades out every voice within a few milliseconds. Audio thread, between renders. */
    void choke();

    /** The pad's sound, or nullptr before one is installed. */
    PadSound* getPadSound() const;

    /** Whether a voice still sounds. Audio thread, between renders. */
    bool isSounding() const noexcept;

    /** The level and balance the voices follow from their next render on. Audio thread. */
    PadMix mix;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber) const override;
};
