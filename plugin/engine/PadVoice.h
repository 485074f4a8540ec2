#pragma once

#include "PadSound.h"

/** Plays a PadSound: the layer its velocity picks, at 2^(pitch / 12) of the layer's speed at
    the host's rate, balanced by the pad's pan, with a linear 10 ms attack and a 100 ms release
    after note-off.

    At the layer's own speed it copies frames; at any other it reads them through the
    band-limited kernel. Audio thread only; nothing here allocates.
*/
class PadVoice : public juce::SynthesiserVoice
{
public:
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
    /** The gains of the two channels for a pad's pan. */
    struct Balance
    {
        float left = 1.0f, right = 1.0f;

        static Balance at (float pan) noexcept;
    };

    void finish();
    void glideBalanceTo (Balance target, int numSamples) noexcept;
    void addFrame (float* left, float* right, int index, float l, float r, float level) const noexcept;
    int renderAtOwnSpeed (float* left, float* right, int numSamples);
    int renderInterpolated (float* left, float* right, int numSamples);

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
