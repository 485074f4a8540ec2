#pragma once

// The power spectrum of a signal, for tests that check where a sound's energy lies.

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace testing_spectrum
{
/** Average power spectrum over blocks of size samples (a power of two); bin k lies at
    k * rate / size Hz. A block as long as the whole sound sees it without block edges. */
inline std::vector<double> powerSpectrum (const std::vector<double>& x, std::size_t size = 4096)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<double> power (size / 2);

    for (std::size_t start = 0; start < x.size(); start += size)
    {
        std::vector<std::complex<double>> a (size);

        for (std::size_t i = 0; i < size && start + i < x.size(); ++i)
            a[i] = x[start + i];

        // An in-place radix-2 FFT: bit-reversed order, then the butterflies.
        for (std::size_t i = 1, j = 0; i < size; ++i)
        {
            auto bit = size >> 1;

            for (; j & bit; bit >>= 1)
                j ^= bit;

            j ^= bit;

            if (i < j)
                std::swap (a[i], a[j]);
        }

        for (std::size_t length = 2; length <= size; length <<= 1)
        {
            const auto step = std::polar (1.0, -2.0 * pi / static_cast<double> (length));

            for (std::size_t i = 0; i < size; i += length)
            {
                std::complex<double> w (1.0);

                for (std::size_t k = 0; k < length / 2; ++k, w *= step)
                {
                    const auto u = a[i + k], v = a[i + k + length / 2] * w;
                    a[i + k] = u + v;
                    a[i + k + length / 2] = u - v;
                }
            }
        }

        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm (a[k]);
    }

    return power;
}
}
