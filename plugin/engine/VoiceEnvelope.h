#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A voice's envelope: a linear rise to 1 over the attack, held there until the voice is
    released, and a linear fall from wherever it stands to silence over the release.

    Each step is juce::ADSR's arithmetic without a decay, so a voice sounds exactly as one
    with a juce::ADSR at a sustain of 1; what differs is that takeLevels() keeps the envelope in
    registers through a whole attack or release, where a call per frame takes it from memory and
    back, frame after frame. Audio thread only.
*/
class VoiceEnvelope
{
public:
    /** Starts the attack, which lasts attackSeconds at sampleRate, from where the envelope
        stands (silence, after reset()); a release will last releaseSeconds. */
    void start (double sampleRate, float attackSeconds, float releaseSeconds) noexcept
    {
        rate = sampleRate;
        attackRate = stepOver (1.0f, attackSeconds);
        releaseTime = releaseSeconds;
        state = attackRate > 0.0f ? State::attack : State::holding;
        value = state == State::holding ? 1.0f : value;
    }

    /** Falls from where the envelope stands to silence over the release, or ends it at once
        for a release of 0. Nothing happens to an envelope that has ended. */
    void release() noexcept
    {
        if (state == State::idle)
            return;

        if (releaseTime > 0.0f)
        {
            releaseRate = stepOver (value, releaseTime);
            state = State::releasing;
        }
        else
        {
            reset();
        }
    }

    /** Makes the release last releaseSeconds, from this release on, and releases. */
    void release (float releaseSeconds) noexcept
    {
        releaseTime = releaseSeconds;
        release();
    }

    void reset() noexcept
    {
        value = 0.0f;
        state = State::idle;
    }

    bool isActive() const noexcept    { return state != State::idle; }
    bool isHolding() const noexcept   { return state == State::holding; }

    /** The envelope's next frame. */
    float next() noexcept
    {
        switch (state)
        {
            case State::idle:
                return 0.0f;

            case State::attack:
                value += attackRate;

                if (value >= 1.0f)
                {
                    value = 1.0f;
                    state = State::holding;
                }

                break;

            case State::holding:
                break;

            case State::releasing:
                value -= releaseRate;

                if (value <= 0.0f)
                    reset();

                break;
        }

        return value;
    }

    /** Writes gain times each next frame into levels, up to count of them, and stops after the
        frame that finishes an attack: then the envelope holds. Returns how many it wrote (none
        while it holds). */
    int takeLevels (float gain, float* levels, int count) noexcept
    {
        auto v = value;
        int i = 0;

        if (state == State::attack)
        {
            while (i < count)
            {
                v += attackRate;

                if (v >= 1.0f)
                {
                    levels[i++] = gain * 1.0f;
                    value = 1.0f;
                    state = State::holding;
                    return i;
                }

                levels[i++] = gain * v;
            }
        }
        else if (state == State::releasing)
        {
            for (; i < count; ++i)
            {
                v -= releaseRate;

                if (v <= 0.0f)
                {
                    v = 0.0f;
                    state = State::idle;
                    break;
                }

                levels[i] = gain * v;
            }
        }

        if (state == State::idle)
            for (; i < count; ++i)
                levels[i] = gain * 0.0f;

        value = v;
        return i;
    }

private:
    enum class State { idle, attack, holding, releasing };

    float stepOver (float distance, float seconds) const noexcept
    {
        return seconds > 0.0f ? (float) (distance / (seconds * rate)) : -1.0f;
    }

    State state = State::idle;
    double rate = 44100.0;
    float value = 0.0f, attackRate = 0.0f, releaseRate = 0.0f, releaseTime = 0.0f;
};
