#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstddef>

/** An effect track's reverb: juce::Reverb's room (eight combs and four all-passes a side, with its
    tunings and its smoothing), sample for sample. What differs is where its delay lines live: in
    pages mapped fresh from the system at prepare(), which come into being as the reverb first
    writes to them. Making and preparing a track therefore touches none of its reverb's memory,
    and a track whose reverb never plays costs none.

    prepare() runs while no block renders, provideMemoryNow() from any thread but the one that
    renders; processStereo() neither allocates nor frees.
*/
class TrackReverb
{
public:
    TrackReverb() = default;
    ~TrackReverb();

    void setParameters (const juce::Reverb::Parameters&) noexcept;

    /** Silent delay lines for a rate, with the settings reached at once rather than glided to. */
    void prepare (double sampleRate);

    /** Has the system provide the delay lines' pages now, so that the first blocks the reverb
        plays do not wait for them. Leaves what they hold as it is, so a block may be rendering. */
    void provideMemoryNow() const noexcept;

    /** Adds the room to a stereo signal, in place. Before prepare() it leaves the signal alone. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    struct DelayLine
    {
        float* buffer = nullptr;
        int size = 0, index = 0;
        float last = 0.0f;   // a comb's damping filter

        float comb (float input, float damp, float feedback) noexcept;
        float allPass (float input) noexcept;
    };

    void releaseMemory() noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4;
    std::array<std::array<DelayLine, numCombs>, 2> combs;
    std::array<std::array<DelayLine, numAllPasses>, 2> allPasses;

    // Atomic, because a switch on another thread may ask for the pages while a host prepares.
    std::atomic<void*> memory { nullptr };
    std::atomic<size_t> memoryBytes { 0 };

    float gain = 0.015f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    JUCE_DECLARE_NON_COPYABLE (TrackReverb)
};
