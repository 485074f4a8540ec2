#pragma once

#include <array>
#include <cmath>
#include <cstring>

/** A band-limited interpolation kernel: a Kaiser-windowed sinc, tabulated once.

    Reading a recording at a fractional position weighs the frames around it by this kernel.
    Read at its own rate it passes everything up to 0.37 of the rate flat and keeps what lies
    past half the rate at least 90 dB down. Read faster than its rate (ratio r > 1) the kernel
    is stretched by r, so that what would fold over the new Nyquist is removed instead.
*/
class SincKernel
{
public:
    static constexpr int halfWidth = 24;        // frames each side at ratio 1
    static constexpr int stepsPerFrame = 512;   // table resolution between frames
    static constexpr double cutoff = 0.437;     // of the rate, where the response is -6 dB
    static constexpr double kaiserBeta = 9.5;

    static const SincKernel& get();

    /** The kernel at x frames from its centre (|x| < halfWidth), interpolated from the table. */
    float operator() (double x) const noexcept
    {
        const auto position = std::abs (x) * stepsPerFrame;
        const auto index = (int) position;

        if (index >= tableSize - 1)
            return 0.0f;

        const auto fraction = (float) (position - index);
        return table[(size_t) index] + fraction * (table[(size_t) index + 1] - table[(size_t) index]);
    }

private:
    static constexpr int tableSize = halfWidth * stepsPerFrame + 2;

    SincKernel();

    std::array<float, tableSize> table {};
};

//==============================================================================
/** The weights of the frames around a fractional position, for a kernel stretched by stretch
    (1 at or below a recording's rate, the speed-up ratio above it).

    Frame i0 + t, for t from 1 - reach to reach, gets weights[t + reach - 1], where i0 is the
    whole part of the position and fraction the rest; frames beyond halfWidth * stretch get 0.
*/
struct SincWeights
{
    /** How far the weights reach on each side for a stretch. */
    static int reachFor (double stretch) noexcept   { return (int) std::ceil (SincKernel::halfWidth * stretch); }

    static void compute (const SincKernel& kernel, double fraction, double stretch, float* weights) noexcept
    {
        const auto reach = reachFor (stretch);
        const auto scale = 1.0 / stretch;

        for (int t = 1 - reach; t <= reach; ++t)
            weights[t + reach - 1] = kernel ((fraction - t) * scale) * (float) scale;
    }

    /** The weighted sums of 2 * reach frames of one or two channels (right may be nullptr),
        starting at left and right: the second sum shares the weights' loads. */
    static void apply (const float* weights, const float* left, const float* right, int reach,
                       float& leftSum, float& rightSum) noexcept
    {
        // Eight running sums in one vector: the compiler keeps the order of a single sum, and
        // could not use the processor's vector instructions for it.
        using Eight = float __attribute__ ((vector_size (32)));
        const auto numTaps = 2 * reach;
        const auto* r = right != nullptr ? right : left;
        Eight sumsL {}, sumsR {};
        int i = 0;

        for (; i + 8 <= numTaps; i += 8)
        {
            Eight w, x, y;
            std::memcpy (&w, weights + i, sizeof (Eight));
            std::memcpy (&x, left + i, sizeof (Eight));
            std::memcpy (&y, r + i, sizeof (Eight));
            sumsL += w * x;
            sumsR += w * y;
        }

        const auto total = [] (const Eight& v) { return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7])); };
        leftSum = total (sumsL);
        rightSum = total (sumsR);

        for (; i < numTaps; ++i)
        {
            leftSum += weights[i] * left[i];
            rightSum += weights[i] * r[i];
        }
    }
};
