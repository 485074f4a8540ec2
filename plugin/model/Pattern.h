#pragma once

// What a pattern is: for each pad a row of steps, on or off, with the length of a step and the
// swing. Plain data, copied by the window, the saved state and the engine's pattern store.

#include <array>

/** One step of a pad's row: off, or on with a velocity, a number of hits and a chance of playing. */
struct Step
{
    static constexpr int maxRatchets = 4;

    int velocity = 0;        // 0: off; 1 to 127: on
    int ratchets = 1;        // 1 to maxRatchets hits, evenly inside the step
    int probability = 100;   // 1 to 100 %: the chance that the step plays on a pass

    bool isOn() const noexcept   { return velocity > 0; }

    bool operator== (const Step& o) const noexcept
    {
        return velocity == o.velocity && ratchets == o.ratchets && probability == o.probability;
    }

    bool operator!= (const Step& o) const noexcept   { return ! operator== (o); }
};

/** How long a step lasts, as a note value. */
enum class StepLength { eighth, sixteenth, thirtySecond, eighthTriplet, sixteenthTriplet };

/** A step's length in quarter notes. */
constexpr double quarterNotesOf (StepLength length) noexcept
{
    switch (length)
    {
        case StepLength::eighth:           return 1.0 / 2.0;
        case StepLength::thirtySecond:     return 1.0 / 8.0;
        case StepLength::eighthTriplet:    return 1.0 / 3.0;
        case StepLength::sixteenthTriplet: return 1.0 / 6.0;
        case StepLength::sixteenth:        break;
    }

    return 1.0 / 4.0;
}

/** A pattern: a row of steps per pad, each row as long as its pad's own length (pads of
    different lengths run against each other), the length of a step and the swing, which delays
    every second step: the first step of each pair lasts swing % of the pair. Its humanize moves
    each hit's velocity and start a little, drawn afresh for every bar (model/Humanize). */
struct Pattern
{
    static constexpr int numPads = 8, maxSteps = 64, defaultLength = 16;
    static constexpr int minSwing = 50, maxSwing = 75;
    static constexpr int maxVelocitySpread = 25, maxTimingSpread = 20;   // %, milliseconds

    struct Row
    {
        // A constructor of its own: GCC 12 at -O3 has been seen to give only the first rows of a
        // value-initialised Pattern their member initialisers when Row was an aggregate.
        Row() noexcept {}

        int length = defaultLength;   // 1 to maxSteps
        std::array<Step, maxSteps> steps {};
    };

    std::array<Row, numPads> rows {};
    StepLength stepLength = StepLength::sixteenth;
    int swing = minSwing;

    /** How far each hit strays: its velocity by up to velocitySpread % either way, its start by
        up to timingSpread milliseconds later, drawn from the seed. */
    struct Humanize
    {
        int velocitySpread = 0, timingSpread = 0;
        unsigned int seed = 0;

        bool isOn() const noexcept   { return velocitySpread > 0 || timingSpread > 0; }

        bool operator== (const Humanize& o) const noexcept
        {
            return velocitySpread == o.velocitySpread && timingSpread == o.timingSpread && seed == o.seed;
        }

        bool operator!= (const Humanize& o) const noexcept   { return ! operator== (o); }
    };

    Humanize humanize;

    /** Where step index (counted from the pattern's start) begins, in quarter notes, swing
        applied. */
    double stepStart (long long index) const noexcept
    {
        const auto pairLength = 2.0 * quarterNotesOf (stepLength);
        return (double) (index / 2) * pairLength + (index % 2 == 1 ? pairLength * swing / 100.0 : 0.0);
    }

    /** Whether any step of any row is on. */
    bool hasSteps() const noexcept
    {
        for (const auto& row : rows)
            for (const auto& step : row.steps)
                if (step.isOn())
                    return true;

        return false;
    }
};

constexpr int numPatterns = 16;

/** The tempo of the sequencer's own clock, which plays where no host transport does, in beats
    per minute. */
struct ClockTempo
{
    static constexpr double lowest = 20.0, highest = 300.0, initial = 120.0;
};
