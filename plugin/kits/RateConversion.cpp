#include "RateConversion.h"

#include "engine/SincKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace RateConversion
{
namespace
{
/** A rate conversion whose step is num / den input frames per output frame. Whole rates give a
    small den, and then every output frame takes one of den sets of weights, computed once. */
struct Step
{
    std::int64_t num = 0, den = 0;

    static Step between (double sourceRate, double targetRate)
    {
        constexpr std::int64_t maxPhases = 4096;
        const auto source = (std::int64_t) sourceRate, target = (std::int64_t) targetRate;

        if ((double) source != sourceRate || (double) target != targetRate)
            return {};

        const auto divisor = std::gcd (source, target);
        const Step step { source / divisor, target / divisor };
        return step.den <= maxPhases ? step : Step {};
    }
};

/** The kernel's reach on each side at a step: stretched when the recording is read faster. */
int reachAt (double step)
{
    return SincWeights::reachFor (std::max (1.0, step));
}

/** Fills the output with the input read at step input frames per output frame. */
__attribute__ ((always_inline)) inline void convertLoop (const float* const* input, int numChannels, int inputMargin,
                                                         double step, Step exact, float* const* output, int numOutputFrames)
{
    const auto& kernel = SincKernel::get();
    const auto stretch = std::max (1.0, step);
    const auto reach = reachAt (step);
    const auto numTaps = 2 * reach;

    // With an exact step the weights repeat every den frames: one set per phase, computed once.
    // Otherwise each frame computes its own.
    const auto numSets = exact.den > 0 ? exact.den : 1;
    std::vector<float> weights ((size_t) (numSets * numTaps));

    for (std::int64_t phase = 0; exact.den > 0 && phase < exact.den; ++phase)
        SincWeights::compute (kernel, (double) phase / (double) exact.den, stretch, weights.data() + phase * numTaps);

    const auto* right = numChannels > 1 ? input[1] : nullptr;
    std::int64_t whole = 0, phase = 0;   // output frame j sits at input frame whole + phase / den

    for (int j = 0; j < numOutputFrames; ++j)
    {
        const float* w = weights.data();

        if (exact.den > 0)
        {
            w += phase * numTaps;
        }
        else
        {
            const auto position = j * step;
            whole = (std::int64_t) position;
            SincWeights::compute (kernel, position - (double) whole, stretch, weights.data());
        }

        const auto first = inputMargin + (int) whole + 1 - reach;

        float left, rightSum;
        SincWeights::apply (w, input[0] + first, right != nullptr ? right + first : nullptr, reach, left, rightSum);
        output[0][j] = left;

        if (right != nullptr)
            output[1][j] = rightSum;

        for (phase += exact.num; exact.den > 0 && phase >= exact.den; phase -= exact.den)
            ++whole;
    }
}

/** The same loop built twice: for any x86-64, and for one with AVX2, which does the weighted
    sums twice as fast. Both add in the same order, so they give the same frames. The choice is
    made in plain code rather than by the loader, whose early resolvers sanitizer builds cannot run. */
#if defined (__x86_64__)
__attribute__ ((target ("avx2")))
void convertWithAvx2 (const float* const* input, int numChannels, int inputMargin, double step, Step exact,
                      float* const* output, int numOutputFrames)
{
    convertLoop (input, numChannels, inputMargin, step, exact, output, numOutputFrames);
}
#endif
} // namespace

int marginFor (double sourceRate, double targetRate)
{
    return reachAt (sourceRate / targetRate) + 1;
}

int lengthAt (int numFrames, double sourceRate, double targetRate)
{
    return (int) std::ceil (numFrames / (sourceRate / targetRate));
}

void convert (const float* const* input, int numChannels, double sourceRate, double targetRate,
              float* const* output, int numOutputFrames, Instructions instructions)
{
    const auto step = sourceRate / targetRate;
    const auto exact = Step::between (sourceRate, targetRate);
    const auto inputMargin = marginFor (sourceRate, targetRate);

   #if defined (__x86_64__)
    static const bool hasAvx2 = __builtin_cpu_supports ("avx2");

    if (instructions == Instructions::best && hasAvx2)
        return convertWithAvx2 (input, numChannels, inputMargin, step, exact, output, numOutputFrames);
   #endif

    (void) instructions;

    convertLoop (input, numChannels, inputMargin, step, exact, output, numOutputFrames);
}
}
