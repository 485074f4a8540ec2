/*
 * A stereo reverb that works in place: both channels are summed into one input, which runs through
 * parallel combs and then serial all-passes for each side, and is mixed back with the dry signal.
 * prepare() sizes the delay lines and lays them all out in one mapping, which this object owns and
 * unmaps. Until that mapping exists, processStereo() returns with the buffers untouched.
 * setParameters() sets only the input gain at once; the other values glide to their targets sample
 * by sample.
 */
#include "TrackReverb.h"

#include <sys/mman.h>

namespace
{
// The room's delays at 44.1 kHz, scaled to the rate; the right side's are a little longer.
constexpr int combTunings[] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;
constexpr double smoothingSeconds = 0.01;
} // namespace

TrackReverb::~TrackReverb()
{
    releaseMemory();
}

void TrackReverb::setParameters (const juce::Reverb::Parameters& p) noexcept
{
    const float wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    // At width 1 this is 0 and each side hears only its own tank; at width 0 both wet gains are
    // equal, so the wet signal is mono.
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));

    // Frozen, the combs take no input and feed back undamped at exactly 1, so what they hold
    // circulates without decay. Otherwise a roomSize from 0 to 1 gives a feedback of 0.7 to 0.98,
    // below 1, so the tail dies away.
    const bool frozen = p.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    damping.setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
    feedback.setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
}

void TrackReverb::prepare (double sampleRate)
{
    releaseMemory();

    const auto rate = (int) sampleRate;
    size_t numFloats = 0;

    const auto size = [&] (auto& lines, const auto& tunings, int spread)
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // At 48 kHz the right side's first comb gets 48000 * (1116 + 23) / 44100 = 1239
            // samples, rounded down. At least 1 keeps the index's modulo from dividing by zero.
            lines[i] = { nullptr, juce::jmax (1, rate * (tunings[i] + spread) / 44100) };
            numFloats += (size_t) lines[i].size;
        }
    };

    for (size_t side = 0; side < 2; ++side)
    {
        size (combs[side], combTunings, (int) side * stereoSpread);
        size (allPasses[side], allPassTunings, (int) side * stereoSpread);
    }

    // Anonymous pages read as zeros and take no memory until written: the lines start silent
    // without being cleared. Without memory the reverb leaves the signal alone.
    const auto bytes = numFloats * sizeof (float);
    auto* pages = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (pages != MAP_FAILED)
    {
        auto* next = static_cast<float*> (pages);

        const auto place = [&next] (auto& lines)
        {
            for (auto& line : lines)
            {
                line.buffer = next;
                next += line.size;
            }
        };

        for (size_t side = 0; side < 2; ++side)
        {
            place (combs[side]);
            place (allPasses[side]);
        }

        // The size is stored before the pointer, so that a thread that sees the new pages finds
        // their size too.
        memoryBytes.store (bytes);
        memory.store (pages);
    }

    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, smoothingSeconds);
}

// Has the kernel back the pages ahead of time, so that processStereo() need not take a page fault
// at its first write to each.
void TrackReverb::provideMemoryNow() const noexcept
{
    // Kernels before 5.14 refuse the advice; the pages then come as the reverb writes them.
    // Should a prepare on another thread replace the pages meanwhile, the advice reaches old or
    // unmapped ones, which is harmless.
    if (auto* pages = memory.load(); pages != nullptr)
        madvise (pages, memoryBytes.load(), MADV_POPULATE_WRITE);
}

void TrackReverb::releaseMemory() noexcept
{
    // Swapping in null first makes a repeated call do nothing, and leaves the reverb bypassed if
    // the next mapping fails.
    if (auto* pages = memory.exchange (nullptr); pages != nullptr)
        munmap (pages, memoryBytes.load());
}

void TrackReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (memory.load (std::memory_order_relaxed) == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both sides get the same input; their differing delay lengths alone make the wet signal
        // stereo.
        const float input = (left[i] + right[i]) * gain;
        float outL = 0, outR = 0;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (size_t j = 0; j < numCombs; ++j)   // the combs in parallel
        {
            outL += combs[0][j].comb (input, damp, feedbackLevel);
            outR += combs[1][j].comb (input, damp, feedbackLevel);
        }

        for (size_t j = 0; j < numAllPasses; ++j)   // the all-passes in series
        {
            outL = allPasses[0][j].allPass (outL);
            outR = allPasses[1][j].allPass (outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i]  = outL * wet1 + outR * wet2 + left[i]  * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

float TrackReverb::DelayLine::comb (float input, float damp, float feedbackLevel) noexcept
{
    // The slot about to be overwritten holds the value written size samples ago, which makes the
    // delay.
    const float output = buffer[index];
    // A one-pole low-pass inside the loop, so highs fade faster than lows: with damp 0.2, an
    // output of 1 after silence feeds back as 0.8.
    last = (output * (1.0f - damp)) + (last * damp);
    JUCE_UNDENORMALISE (last);

    float written = input + (last * feedbackLevel);
    JUCE_UNDENORMALISE (written);
    buffer[index] = written;
    index = (index + 1) % size;
    return output;
}

float TrackReverb::DelayLine::allPass (float input) noexcept
{
    const float delayed = buffer[index];
    float written = input + (delayed * 0.5f);
    JUCE_UNDENORMALISE (written);
    buffer[index] = written;
    index = (index + 1) % size;
    // An impulse of 1 leaves at once as -1, then returns as 1, 0.5, 0.25 at every size samples.
    return delayed - input;
}
