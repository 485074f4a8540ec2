/*
 * Fills the interpolation table once, on the first call of get(), which therefore pays for
 * thousands of Bessel series; later calls return the same kernel.
 */
#include "SincKernel.h"

namespace
{
constexpr double pi = 3.141592653589793238;

/** The zeroth-order modified Bessel function of the first kind, by its series. */
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 64 && term > 1.0e-10 * sum; ++k)   // far below a float's precision
    {
        const auto half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }

    return sum;
}
}

const SincKernel& SincKernel::get()
{
    static const SincKernel kernel;
    return kernel;
}

SincKernel::SincKernel()
{
    const auto windowNorm = besselI0 (kaiserBeta);

    for (int i = 0; i < tableSize; ++i)
    {
        const auto x = (double) i / stepsPerFrame;
        const auto relative = x / halfWidth;

        // Entries from 24 * 512 = 12288 on keep their zeros, so interpolation fades to 0 at the
        // edge.
        if (relative >= 1.0)
            break;

        const auto phase = 2.0 * pi * cutoff * x;
        // The quotient is 0 / 0 at the centre; its limit there is 2 * cutoff = 0.874.
        const auto sinc = x == 0.0 ? 2.0 * cutoff : std::sin (phase) / (pi * x);
        const auto window = besselI0 (kaiserBeta * std::sqrt (1.0 - relative * relative)) / windowNorm;
        table[(size_t) i] = (float) (sinc * window);
    }
}
