#pragma once

// The patterns as the audio thread reads them: every step, row length, step length and swing an
// atomic of its own, written by the window or a restore while the sequencer plays.

#include "model/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The sixteen patterns, each value held in an atomic. The message thread (or the thread that
    restores a state) stores whole patterns or single steps; the audio thread reads what it
    needs as it plays, without a lock. Every value stored is brought into its range. */
class PatternStore
{
public:
    PatternStore();

    /** Stores a pattern at index (0 to numPatterns - 1); any other index is ignored. */
    void store (int index, const Pattern&);
    void storeStep (int index, int pad, int step, const Step&);

    /** A copy of the pattern at index; an empty pattern for any other index. */
    Pattern load (int index) const;

    // Audio thread: the index, pad and step are in range.
    Step step (int index, int pad, int step) const noexcept;
    bool isOn (int index, int pad, int step) const noexcept;

    /** Whether a step of the pattern that is on has more than one hit. */
    bool hasRatchets (int index) const noexcept;
    int length (int index, int pad) const noexcept;
    StepLength stepLength (int index) const noexcept;
    int swing (int index) const noexcept;
    Pattern::Humanize humanize (int index) const noexcept;

private:
    static juce::uint32 pack (const Step&) noexcept;
    static juce::uint64 bitOf (int step) noexcept   { return juce::uint64 { 1 } << step; }
    static void setBit (std::atomic<juce::uint64>&, int step, bool) noexcept;
    void storePacked (int index, int pad, int step, juce::uint32 packed) noexcept;
    static Step unpack (juce::uint32) noexcept;

    struct Stored
    {
        std::array<std::array<std::atomic<juce::uint32>, Pattern::maxSteps>, Pattern::numPads> steps;

        // Which steps of each row are on, a bit each, kept together so that a look at a step of
        // every pad reads one cache line, and the steps themselves only where a bit is set.
        alignas (64) std::array<std::atomic<juce::uint64>, Pattern::numPads> onSteps;
        alignas (64) std::array<std::atomic<juce::uint64>, Pattern::numPads> ratchetedSteps;   // on, with hits after the first
        std::atomic<juce::uint64> rowsWithRatchets { 0 };   // a bit per pad whose ratchetedSteps are not all clear
        std::array<std::atomic<int>, Pattern::numPads> lengths;
        std::atomic<int> stepLength { (int) StepLength::sixteenth }, swing { Pattern::minSwing };
        std::atomic<int> velocitySpread { 0 }, timingSpread { 0 };
        std::atomic<unsigned int> seed { 0 };
    };

    std::array<Stored, numPatterns> patterns;

    JUCE_DECLARE_NON_COPYABLE (PatternStore)
};
