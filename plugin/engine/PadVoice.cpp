#include "PadVoice.h"
#include "SincKernel.h"

#include <array>

namespace
{
constexpr float attackSeconds = 0.01f, releaseSeconds = 0.1f;

/** The fastest a layer is read: a layer is at the host's rate, and a pad's pitch goes up six
    semitones at most. The layer's margins hold this much kernel. */
constexpr double maxSpeed = 2.0;
constexpr int maxReach = (int) (SincKernel::halfWidth * maxSpeed);
static_assert (maxReach + 1 <= PadLayer::margin);
}

bool PadVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<PadSound*> (sound) != nullptr;
}

void PadVoice::startNote (int, float velocity, juce::SynthesiserSound* sound, int)
{
    auto* padSound = static_cast<PadSound*> (sound);
    layer = padSound->layerFor (juce::roundToInt (velocity * 127.0f));

    if (layer == nullptr)
    {
        clearCurrentNote();
        return;
    }

    sustaining = released = false;
    speed = std::min (maxSpeed, std::exp2 (padSound->currentPitch() / 12.0) * layer->sampleRate / getSampleRate());
    position = 0.0;
    gain = velocity * layer->gain;

    // The envelope's rates follow from its parameters only when they are set after the rate.
    envelope.setSampleRate (getSampleRate());
    envelope.setParameters ({ attackSeconds, 0.0f, 1.0f, releaseSeconds });
    envelope.noteOn();
}

void PadVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        envelope.noteOff();
        sustaining = false;
        released = true;
    }
    else
        finish();
}

void PadVoice::finish()
{
    clearCurrentNote();
    envelope.reset();
    layer = nullptr;
}

void PadVoice::addFrame (float* left, float* right, int i, float l, float r, float level) noexcept
{
    l *= level;
    r *= level;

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

void PadVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (layer == nullptr)
        return;

    auto* left = output.getWritePointer (0, startSample);
    auto* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    const auto rendered = speed == 1.0 ? renderAtOwnSpeed (left, right, numSamples)
                                       : renderInterpolated (left, right, numSamples);

    // The recording has ended, or the release has died away.
    if (rendered < numSamples || ! envelope.isActive())
        finish();
}

int PadVoice::renderAtOwnSpeed (float* left, float* right, int numSamples)
{
    const auto* inL = layer->frames (0) + (int) position;
    const auto* inR = layer->frames (1) + (int) position;
    const auto available = std::max (0, std::min (numSamples, layer->numFrames - (int) position));
    int i = 0;

    // Attack and release: the envelope moves with every frame.
    for (; i < available && ! sustaining; ++i)
    {
        const auto envelopeValue = envelope.getNextSample();
        addFrame (left, right, i, inL[i], inR[i], gain * envelopeValue);
        sustaining = envelopeValue == 1.0f && ! released;
    }

    // Between the attack and the note-off the envelope holds at 1: the rest goes in at once.
    if (right != nullptr)
    {
        juce::FloatVectorOperations::addWithMultiply (left + i, inL + i, gain, available - i);
        juce::FloatVectorOperations::addWithMultiply (right + i, inR + i, gain, available - i);
    }
    else
    {
        for (; i < available; ++i)
            addFrame (left, right, i, inL[i], inR[i], gain);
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
        addFrame (left, right, i, l, r, gain * envelope.getNextSample());

        position += speed;
    }

    return numSamples;
}
