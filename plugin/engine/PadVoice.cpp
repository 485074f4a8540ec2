#include "PadVoice.h"
#include "SincKernel.h"

#include <array>

namespace
{
constexpr float attackSeconds = 0.01f, releaseSeconds = 0.1f, chokeSeconds = 0.004f;

/** The fastest a layer is read: a layer is at the host's rate, and a pad's pitch goes up six
    semitones at most. The layer's margins hold this much kernel. */
constexpr double maxSpeed = 2.0;
constexpr int maxReach = (int) (SincKernel::halfWidth * maxSpeed);
static_assert (maxReach + 1 <= PadLayer::margin);
}

PadVoice::PadVoice (const PadMix& padMix) : mix (padMix) {}

bool PadVoice::canPlaySound (juce::SynthesiserSound* candidate)
{
    return dynamic_cast<PadSound*> (candidate) != nullptr;
}

void PadVoice::startNote (int, float velocity, juce::SynthesiserSound* started, int)
{
    auto* padSound = static_cast<PadSound*> (started);
    layer = padSound->nextLayerFor (juce::roundToInt (velocity * 127.0f), mix.layerOrder);

    if (layer == nullptr)
    {
        clearCurrentNote();
        return;
    }

    sound = padSound;
    balance = Balance::at (mix);
    speed = std::min (maxSpeed, std::exp2 (padSound->currentPitch() / 12.0) * layer->sampleRate / getSampleRate());
    position = 0.0;

    // The velocity still chose the layer; the response says how much of it the level follows.
    const auto response = juce::jlimit (0.0f, 1.0f, mix.velocityResponse);
    gain = (response < 1.0f ? 1.0f - response + response * velocity : velocity) * layer->gain;

    fade = padSound->isDecayMadeIn() ? Fade {} : Fade::of (mix.decay, layer->numFrames);
    tone.start (mix.tone, getSampleRate());

    envelope.start (getSampleRate(), attackSeconds, releaseSeconds);
}

void PadVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
        envelope.release();
    else
        finish();
}

void PadVoice::finish()
{
    clearCurrentNote();
    envelope.reset();
    layer = nullptr;
    sound = nullptr;
}

void PadVoice::choke()
{
    if (layer == nullptr)
        return;

    // A short linear fade from wherever the envelope stands: fast enough to cut a ringing
    // cymbal, long enough not to click.
    envelope.release (chokeSeconds);
}

PadVoice::Fade PadVoice::Fade::of (float decay, int numFrames) noexcept
{
    if (! (decay < 1.0f))
        return {};

    const auto end = (double) numFrames * (0.05 + 0.95 * (double) std::max (0.0f, decay));
    return { 0.5 * end, end, true };
}

float PadVoice::Fade::at (double position) const noexcept
{
    if (position <= start)
        return 1.0f;

    if (position >= end)
        return 0.0f;

    return (float) (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * (position - start) / (end - start)));
}

PadVoice::Balance PadVoice::Balance::at (const PadMix& mix) noexcept
{
    // The far side falls along a quarter cosine: flat through the middle, where the ear is most
    // sensitive to level, -3 dB at half-way and silent at the end; the near side stays at unity.
    const auto amount = std::min (1.0f, std::abs (mix.pan));
    const auto far = amount < 1.0f ? std::cos (amount * juce::MathConstants<float>::halfPi) : 0.0f;
    const auto volume = juce::jlimit (0.0f, 1.0f, mix.volume);
    return { volume * (mix.pan > 0.0f ? far : 1.0f), volume * (mix.pan < 0.0f ? far : 1.0f) };
}

void PadVoice::glideBalanceTo (Balance target, int numSamples) noexcept
{
    if (target.left == balance.left && target.right == balance.right)
        return;

    stepLeft = (target.left - balance.left) / (float) std::max (1, numSamples);
    stepRight = (target.right - balance.right) / (float) std::max (1, numSamples);
    gliding = stepLeft != 0.0f || stepRight != 0.0f;
}

void PadVoice::addFrame (float* left, float* right, int i, float l, float r, float level) const noexcept
{
    l *= level * (balance.left + stepLeft * (float) (i + 1));
    r *= level * (balance.right + stepRight * (float) (i + 1));

    if (right != nullptr)
    {
        left[i] += l;
        right[i] += r;
    }
    else
    {
        left[i] += (l + r) * 0.5f;
    }
}

void PadVoice::addShapedFrame (float* left, float* right, int i, double at, float l, float r, float level) noexcept
{
    if (fade.active)
        level *= fade.at (at);

    // The tone acts on what the voice plays, its envelope included, so that a release or a fade
    // is coloured as the rest is.
    if (tone.isActive())
    {
        l *= level;
        r *= level;
        tone.process (l, r);
        level = 1.0f;
    }

    addFrame (left, right, i, l, r, level);
}

void PadVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (layer == nullptr)
        return;

    auto* left = output.getWritePointer (0, startSample);
    auto* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    // A change of volume or pan glides over the block, so that automation does not step.
    if (mix.volume != balanceMix.volume || mix.pan != balanceMix.pan)
    {
        balanceMix = mix;
        mixBalance = Balance::at (mix);
    }

    const auto target = mixBalance;
    glideBalanceTo (target, numSamples);
    tone.glideTo (mix.tone, numSamples);

    const auto rendered = speed == 1.0 ? renderAtOwnSpeed (left, right, numSamples)
                                       : renderInterpolated (left, right, numSamples);

    balance = target;
    stepLeft = stepRight = 0.0f;
    gliding = false;
    tone.settle();

    // The recording has ended, or its fade, or the release has died away.
    if (rendered < numSamples || ! envelope.isActive() || (fade.active && position >= fade.end))
        finish();
}

int PadVoice::renderAtOwnSpeed (float* left, float* right, int numSamples)
{
    const auto* inL = layer->frames (0) + (int) position;
    const auto* inR = layer->frames (1) + (int) position;
    const auto available = std::max (0, std::min (numSamples, layer->numFrames - (int) position));
    int i = 0;

    // Attack and release: the envelope moves with every frame. Unshaped, its levels are taken
    // first and the frames then go in at once, as addFrame would add them one by one.
    if (right != nullptr && ! isShaping())
    {
        std::array<float, 64> levels;

        while (i < available && ! envelope.isHolding())
        {
            const auto taken = envelope.takeLevels (gain, levels.data(), std::min ((int) levels.size(), available - i));

            for (int k = 0; k < taken; ++k)
            {
                const auto at = i + k;
                left[at] += inL[at] * (levels[(size_t) k] * (balance.left + stepLeft * (float) (at + 1)));
                right[at] += inR[at] * (levels[(size_t) k] * (balance.right + stepRight * (float) (at + 1)));
            }

            i += taken;
        }
    }

    for (; i < available && ! envelope.isHolding(); ++i)
        addShapedFrame (left, right, i, position + i, inL[i], inR[i], gain * envelope.next());

    // Between the attack and the note-off the envelope holds at 1: the rest goes in at once.
    if (right != nullptr && ! gliding && ! isShaping())
    {
        juce::FloatVectorOperations::addWithMultiply (left + i, inL + i, gain * balance.left, available - i);
        juce::FloatVectorOperations::addWithMultiply (right + i, inR + i, gain * balance.right, available - i);
    }
    else
    {
        for (; i < available; ++i)
            addShapedFrame (left, right, i, position + i, inL[i], inR[i], gain);
    }

    position += available;
    return available;
}

int PadVoice::renderInterpolated (float* left, float* right, int numSamples)
{
    const auto& kernel = SincKernel::get();
    const auto stretch = std::max (1.0, speed);
    const auto reach = SincWeights::reachFor (stretch);
    const auto* inL = layer->frames (0);
    const auto* inR = layer->frames (1);
    std::array<float, 2 * maxReach> weights;

    for (int i = 0; i < numSamples; ++i)
    {
        if (position > layer->numFrames)
            return i;

        const auto whole = (int) position;
        SincWeights::compute (kernel, position - whole, stretch, weights.data());

        const auto first = whole + 1 - reach;
        float l, r;
        SincWeights::apply (weights.data(), inL + first, inR + first, reach, l, r);
        addShapedFrame (left, right, i, position, l, r, gain * envelope.next());

        position += speed;
    }

    return numSamples;
}
