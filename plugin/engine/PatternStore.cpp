/*
 * Keeps every pattern as separate relaxed atomics, so a load that runs during a store may return
 * part of the old pattern and part of the new. One step is a single 32-bit word, so its velocity,
 * ratchets and probability change together. Whole patterns and single steps both pass through
 * storePacked, which writes that word and then the bit masks derived from it; isOn and hasRatchets
 * read the masks alone. A mask and its word can differ for a moment, so a reader that finds a bit
 * set still checks the step it loads.
 */
#include "PatternStore.h"

namespace
{
bool isValidIndex (int index)   { return juce::isPositiveAndBelow (index, numPatterns); }

// The clamp takes eighth and sixteenthTriplet as the ends of the enum: a step length added outside
// them would be stored as one of the two.
StepLength validStepLength (int value)
{
    return (StepLength) juce::jlimit ((int) StepLength::eighth, (int) StepLength::sixteenthTriplet, value);
}
} // namespace

PatternStore::PatternStore()
{
    // The masks need a defined start, because setBit changes one bit and keeps the rest as they
    // were.
    for (auto& stored : patterns)
        for (size_t pad = 0; pad < Pattern::numPads; ++pad)
        {
            stored.onSteps[pad].store (0, std::memory_order_relaxed);
            stored.ratchetedSteps[pad].store (0, std::memory_order_relaxed);
        }

    // Gives the step words and row lengths, which have no initialisers, their first values.
    for (int i = 0; i < numPatterns; ++i)
        store (i, {});
}

// Velocity takes bits 0 to 7, ratchets 8 to 15 and probability those from 16: 100, 2 and 50 give
// 0x320264. The clamps keep each value within its byte.
juce::uint32 PatternStore::pack (const Step& step) noexcept
{
    const auto velocity = (juce::uint32) juce::jlimit (0, 127, step.velocity);
    const auto ratchets = (juce::uint32) juce::jlimit (1, Step::maxRatchets, step.ratchets);
    const auto probability = (juce::uint32) juce::jlimit (1, 100, step.probability);
    return velocity | (ratchets << 8) | (probability << 16);
}

Step PatternStore::unpack (juce::uint32 packed) noexcept
{
    return { (int) (packed & 0xff), (int) ((packed >> 8) & 0xff), (int) ((packed >> 16) & 0xff) };
}

void PatternStore::store (int index, const Pattern& pattern)
{
    if (! isValidIndex (index))
        return;

    auto& stored = patterns[(size_t) index];

    for (size_t pad = 0; pad < Pattern::numPads; ++pad)
    {
        for (size_t s = 0; s < Pattern::maxSteps; ++s)
            storePacked (index, (int) pad, (int) s, pack (pattern.rows[pad].steps[s]));

        // At least 1, because the sequencer divides step indices by the row length.
        stored.lengths[pad].store (juce::jlimit (1, Pattern::maxSteps, pattern.rows[pad].length), std::memory_order_relaxed);
    }

    stored.stepLength.store ((int) validStepLength ((int) pattern.stepLength), std::memory_order_relaxed);
    stored.swing.store (juce::jlimit (Pattern::minSwing, Pattern::maxSwing, pattern.swing), std::memory_order_relaxed);
    stored.velocitySpread.store (juce::jlimit (0, Pattern::maxVelocitySpread, pattern.humanize.velocitySpread), std::memory_order_relaxed);
    stored.timingSpread.store (juce::jlimit (0, Pattern::maxTimingSpread, pattern.humanize.timingSpread), std::memory_order_relaxed);
    stored.seed.store (pattern.humanize.seed, std::memory_order_relaxed);
}

void PatternStore::storeStep (int index, int pad, int step, const Step& value)
{
    if (isValidIndex (index) && juce::isPositiveAndBelow (pad, Pattern::numPads) && juce::isPositiveAndBelow (step, Pattern::maxSteps))
        storePacked (index, pad, step, pack (value));
}

// Callers have checked the indices; nothing is checked here.
void PatternStore::storePacked (int index, int pad, int step, juce::uint32 packed) noexcept
{
    auto& stored = patterns[(size_t) index];
    stored.steps[(size_t) pad][(size_t) step].store (packed, std::memory_order_relaxed);

    // Unpacked again so that the masks follow the clamped values: ratchets of 0 are stored as 1
    // and set no ratchet bit.
    const auto value = unpack (packed);
    setBit (stored.onSteps[(size_t) pad], step, value.isOn());
    setBit (stored.ratchetedSteps[(size_t) pad], step, value.isOn() && value.ratchets > 1);
    // Has to follow the update above: the pad's bit clears only once its last ratcheted step has
    // gone.
    setBit (stored.rowsWithRatchets, pad, stored.ratchetedSteps[(size_t) pad].load (std::memory_order_relaxed) != 0);
}

void PatternStore::setBit (std::atomic<juce::uint64>& bits, int step, bool on) noexcept
{
    if (on)
        bits.fetch_or (bitOf (step), std::memory_order_relaxed);
    else
        bits.fetch_and (~bitOf (step), std::memory_order_relaxed);
}

Pattern PatternStore::load (int index) const
{
    Pattern pattern;

    if (! isValidIndex (index))
        return pattern;

    for (int pad = 0; pad < Pattern::numPads; ++pad)
    {
        auto& row = pattern.rows[(size_t) pad];
        row.length = length (index, pad);

        for (int s = 0; s < Pattern::maxSteps; ++s)
            row.steps[(size_t) s] = step (index, pad, s);
    }

    pattern.stepLength = stepLength (index);
    pattern.swing = swing (index);
    pattern.humanize = humanize (index);
    return pattern;
}

Step PatternStore::step (int index, int pad, int s) const noexcept
{
    return unpack (patterns[(size_t) index].steps[(size_t) pad][(size_t) s].load (std::memory_order_relaxed));
}

bool PatternStore::isOn (int index, int pad, int s) const noexcept
{
    return (patterns[(size_t) index].onSteps[(size_t) pad].load (std::memory_order_relaxed) & bitOf (s)) != 0;
}

bool PatternStore::hasRatchets (int index) const noexcept
{
    return patterns[(size_t) index].rowsWithRatchets.load (std::memory_order_relaxed) != 0;
}

int PatternStore::length (int index, int pad) const noexcept
{
    return patterns[(size_t) index].lengths[(size_t) pad].load (std::memory_order_relaxed);
}

StepLength PatternStore::stepLength (int index) const noexcept
{
    return (StepLength) patterns[(size_t) index].stepLength.load (std::memory_order_relaxed);
}

int PatternStore::swing (int index) const noexcept
{
    return patterns[(size_t) index].swing.load (std::memory_order_relaxed);
}

// Three separate loads, so a store in between can mix old and new values.
Pattern::Humanize PatternStore::humanize (int index) const noexcept
{
    const auto& stored = patterns[(size_t) index];
    return { stored.velocitySpread.load (std::memory_order_relaxed), stored.timingSpread.load (std::memory_order_relaxed),
             stored.seed.load (std::memory_order_relaxed) };
}
