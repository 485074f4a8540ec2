#pragma once

#include "Lanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One channel of juce::IIRFilter in each of four lanes, each with coefficients of its own: the
    same arithmetic, so every lane filters bit for bit as a juce::IIRFilter would. A lane that
    does not take part in a block keeps its state, as a filter that is not called does. Audio
    thread; nothing here allocates or locks.
*/
class LaneFilter
{
public:
    /** A lane's coefficients, from its next block on. */
    void setCoefficients (int lane, const juce::IIRCoefficients&) noexcept;

    /** Filters the lanes in place, numSamples of them; the lanes keep marks keep as they were
        (their samples here are then of no use). */
    void process (lanes::Vector* samples, int numSamples, lanes::Mask keep) noexcept;

    /** Forgets what a lane's filter holds, as a fresh filter would. */
    void silence (int lane) noexcept   { v1[lane] = v2[lane] = 0.0f; }

private:
    std::array<lanes::Vector, 5> c {};
    lanes::Vector v1 {}, v2 {};
};
