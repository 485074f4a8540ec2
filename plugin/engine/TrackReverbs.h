#pragma once

#include "Lanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstddef>

/** The effect tracks' reverbs, all four in one pass: juce::Reverb's room (eight combs and four
    all-passes a side, with its tunings and its smoothing) for each track, sample for sample.

    The tracks share the room's delay lengths, so each track is one lane (Lanes.h), with the
    operations of juce::Reverb in the same order in every lane: each track sounds bit for bit as
    its own juce::Reverb would.

    A track whose reverb does not play in a block keeps its room as it was, as a reverb that is
    not called does: its lane is computed and thrown away, and its settings do not glide. Its
    lines fall out of step with the others' meanwhile, and are turned back into step (a rotation
    of its lane) when it plays again.

    The delay lines live in pages mapped fresh from the system at prepare(), which come into
    being as the reverb first writes to them: a prepared reverb that never plays costs no memory.

    prepare() runs while no block renders, provideMemoryNow() from any thread but the one that
    renders; process() neither allocates nor frees.
*/
class TrackReverbs
{
public:
    static constexpr int numLanes = lanes::numLanes;
    using Lanes = lanes::Flags;

    TrackReverbs() = default;
    ~TrackReverbs();

    /** A lane's settings, glided to from its next sample that plays. */
    void setParameters (int lane, const juce::Reverb::Parameters&) noexcept;

    /** Silent delay lines for a rate, and every lane's settings reached at once. */
    void prepare (double sampleRate);

    /** Has the system provide the delay lines' pages now, so that the first blocks a reverb
        plays do not wait for them. Leaves what they hold as it is, so a block may be rendering. */
    void provideMemoryNow() const noexcept;

    /** Empties a lane's room, as a fresh prepare would, leaving its settings as they are: for
        a track whose tail has died away, so that it wakes as an empty room. */
    void silence (int lane) noexcept;

    /** Adds each playing lane's room to its stereo signal, in place, over numSamples: the
        tracks' signals side by side (Lanes.h). What the lanes that do not play hold afterwards
        is of no use. Before prepare() it leaves every signal alone. */
    void process (lanes::Vector* left, lanes::Vector* right, const Lanes& playing, int numSamples) noexcept;

private:
    using Vector = lanes::Vector;
    using Mask = lanes::Mask;

    struct DelayLine
    {
        Vector* buffer = nullptr;
        int size = 0, index = 0;
    };

    struct Smoothed
    {
        std::array<juce::SmoothedValue<float>, numLanes> lanes;

        bool isSmoothing (const Lanes& playing) const noexcept;
        Vector targets() const noexcept;
        Vector next (const Lanes& playing) noexcept;
    };

    template <bool keeping>
    void run (Vector* left, Vector* right, const Lanes& playing, int numSamples) noexcept;
    void runAlone (int lane, Vector* left, Vector* right, int numSamples) noexcept;
    void bringIntoStep (int lane) noexcept;
    void releaseMemory() noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4;
    std::array<std::array<DelayLine, numCombs>, 2> combs;
    std::array<std::array<DelayLine, numAllPasses>, 2> allPasses;
    std::array<Vector, 2 * numCombs> combFilters {};   // the combs' damping filters, left side first

    // Atomic, because a switch on another thread may ask for the pages while a host prepares.
    std::atomic<void*> memory { nullptr };
    std::atomic<size_t> memoryBytes { 0 };

    std::array<float, numLanes> gain { 0.015f, 0.015f, 0.015f, 0.015f };
    Smoothed damping, feedback, dryGain, wetGain1, wetGain2;
    std::array<juce::int64, numLanes> samplesOutOfStep {};
    Lanes holding {};   // the lanes that have played since their rooms were last empty

    JUCE_DECLARE_NON_COPYABLE (TrackReverbs)
};
