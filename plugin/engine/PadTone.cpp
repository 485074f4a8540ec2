#include "PadTone.h"

#include <cmath>

namespace
{
constexpr double darkestSplit = 300.0, brightSplit = 2500.0;
constexpr float brightest = 2.98f;   // +12 dB above the split
}

PadTone::Setting PadTone::settingFor (float tone) const noexcept
{
    const auto onePole = [this] (double frequency)
    {
        return (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * frequency / rate));
    };

    // Darker is a low-pass whose corner comes down from far above hearing (where it passes every
    // frame as it is) to darkestSplit; each step down takes more from every higher frequency
    // than from any lower one.
    if (tone < 0.0f)
    {
        const auto darkness = (double) std::min (1.0f, -tone);
        return { onePole (darkestSplit / (darkness * darkness)), -1.0f };
    }

    if (tone > 0.0f)
        return { onePole (brightSplit), brightest * std::min (1.0f, tone) };

    return {};
}

void PadTone::start (float tone, double sampleRate) noexcept
{
    rate = sampleRate;
    targetTone = tone;
    target = settingFor (tone);
    coefficient = target.coefficient;
    amount = target.amount;
    coefficientStep = amountStep = 0.0f;
    lowLeft = lowRight = 0.0f;
    active = amount != 0.0f;
}

void PadTone::glideTo (float tone, int numFrames) noexcept
{
    // A tone that stays where it is needs no new setting; one that moves is set once a block.
    if (tone != targetTone)
    {
        targetTone = tone;
        target = settingFor (tone);
    }

    // Standing at its target already, the tone has nothing to glide.
    if (coefficient == target.coefficient && amount == target.amount)
    {
        coefficientStep = amountStep = 0.0f;
        active = amount != 0.0f;
        return;
    }

    const auto frames = (float) std::max (1, numFrames);
    coefficientStep = (target.coefficient - coefficient) / frames;
    amountStep = (target.amount - amount) / frames;
    active = amount != 0.0f || target.amount != 0.0f;
}

void PadTone::settle() noexcept
{
    coefficient = target.coefficient;
    amount = target.amount;
    coefficientStep = amountStep = 0.0f;
    active = amount != 0.0f;
}
