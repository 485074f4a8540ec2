#pragma once

#include <juce_core/juce_core.h>

/** A voice's tone: one law for every sound, from -1 (darkest) through 0 (the sound as it is) to 1
    (brightest).

    One one-pole low-pass per channel. Towards the dark end the voice plays it alone, its corner
    falling from far above hearing to 300 Hz (as 300 Hz over the darkness squared); towards the
    bright end what lies above a 2.5 kHz corner is raised, by up to +12 dB. A change glides over
    a block: the corner and the amount move frame by frame. At 0, and once a glide has come to
    rest there, the voice skips it altogether.
*/
class PadTone
{
public:
    /** Starts afresh at tone for a note at sampleRate. */
    void start (float tone, double sampleRate) noexcept;

    /** Moves towards tone over the next numFrames frames. */
    void glideTo (float tone, int numFrames) noexcept;

    /** Whether frames need filtering: a tone away from 0, or one still gliding. */
    bool isActive() const noexcept   { return active; }

    /** Filters one frame of each channel, stepping the glide. */
    void process (float& left, float& right) noexcept
    {
        coefficient += coefficientStep;
        amount += amountStep;
        lowLeft += coefficient * (left - lowLeft);
        lowRight += coefficient * (right - lowRight);
        left += amount * (left - lowLeft);
        right += amount * (right - lowRight);
    }

    /** Ends a glide where it was heading. */
    void settle() noexcept;

private:
    struct Setting
    {
        float coefficient = 1.0f, amount = 0.0f;
    };

    Setting settingFor (float tone) const noexcept;

    double rate = 44100.0;
    float coefficient = 1.0f, amount = 0.0f;
    float coefficientStep = 0.0f, amountStep = 0.0f;
    Setting target;
    float targetTone = 0.0f;   // the tone target was set for
    float lowLeft = 0.0f, lowRight = 0.0f;
    bool active = false;
};
