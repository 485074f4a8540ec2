#pragma once

#include "PadSynthesiser.h"
#include "PadTone.h"
#include "VoiceEnvelope.h"

/** Plays a PadSound: the layer its velocity picks, at 2^(pitch / 12) of the layer's speed at
    the host's rate, at the level its velocity and the pad's velocity response give, times the
    pad's volume and balanced by the pad's pan, with a linear 10 ms attack and a 100 ms release
    after note-off. Volume, pan and tone are followed while the voice rings, each change glided
    over a block. A recording played at a decay below 1 fades out before its end (see
    Fade); a sound made with its decay plays whole.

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
    /** A decay below 1 ends the recording early, at 5 % of its length at 0 and at all of it at
        1: the level holds for the first half of what is left and falls along a half cosine to
        silence in the second, so that the end never clicks. */
    struct Fade
    {
        double start = 0.0, end = 0.0;   // layer frames
        bool active = false;

        static Fade of (float decay, int numFrames) noexcept;
        float at (double position) const noexcept;
    };

    /** The gains of the two channels for a pad's volume and pan. */
    struct Balance
    {
        float left = 1.0f, right = 1.0f;

        static Balance at (const PadMix&) noexcept;
    };

    void finish();
    void glideBalanceTo (Balance target, int numSamples) noexcept;
    void addFrame (float* left, float* right, int index, float l, float r, float level) const noexcept;
    void addShapedFrame (float* left, float* right, int index, double at, float l, float r, float level) noexcept;
    bool isShaping() const noexcept   { return fade.active || tone.isActive(); }
    int renderAtOwnSpeed (float* left, float* right, int numSamples);
    int renderInterpolated (float* left, float* right, int numSamples);

    const PadMix& mix;
    const PadSound* sound = nullptr;
    const PadLayer* layer = nullptr;
    double position = 0.0, speed = 1.0;
    float gain = 0.0f;
    VoiceEnvelope envelope;

    Balance balance;                            // the gains the voice stands at
    PadMix balanceMix { std::numeric_limits<float>::quiet_NaN() };   // what mixBalance was worked out for
    Balance mixBalance;
    float stepLeft = 0.0f, stepRight = 0.0f;    // their change per frame while a pan change glides
    bool gliding = false;

    Fade fade;
    PadTone tone;
};
