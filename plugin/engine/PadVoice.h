#pragma once

#include "PadSynthesiser.h"

/** Plays a PadSound: the layer its velocity picks, at 2^(pitch / 12) of the layer's speed at
    the host's rate, at velocity times the pad's volume and balanced by the pad's pan, with a
    linear 10 ms attack and a 100 ms release after note-off. Volume and pan are followed while
    the voice rings, each change glided over a block.

    At the layer's own speed it copies frames; at any other it reads them through the
    band-limited kernel. Audio thread only; nothing here allocates.
*/
class PadVoice : public juce::SynthesiserVoice
{
public:
    /** A voice of the pad whose level and balance are mix. */
    explicit PadVoice (const PadMix& mix);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using SynthesiserVoice::renderNextBlock;

    /** Fades the voice out within 4 ms: another pad of its choke group has started. */
    void choke();

private:
    /** The gains of the two channels for a pad's volume and pan. */
    struct Balance
    {
        float left = 1.0f, right = 1.0f;

        static Balance at (const PadMix&) noexcept;
    };

    void finish();
    void glideBalanceTo (Balance target, int numSamples) noexcept;
    void addFrame (float* left, float* right, int index, float l, float r, float level) const noexcept;
    int renderAtOwnSpeed (float* left, float* right, int numSamples);
    int renderInterpolated (float* left, float* right, int numSamples);

    const PadMix& mix;
    const PadSound* sound = nullptr;
    const PadLayer* layer = nullptr;
    double position = 0.0, speed = 1.0;
    float gain = 0.0f;
    juce::ADSR envelope;
    bool sustaining = false;   // the attack is over and no note-off came: the envelope is 1
    bool released = false;

    Balance balance;                            // the gains the voice stands at
    float stepLeft = 0.0f, stepRight = 0.0f;    // their change per frame while a pan change glides
    bool gliding = false;
};
