/*
 * Runs one second-order filter section per lane over a block, working on copies of the two state
 * vectors and writing back only the lanes that take part.
 */
#include "LaneFilter.h"

void LaneFilter::setCoefficients (int lane, const juce::IIRCoefficients& coefficients) noexcept
{
    for (size_t i = 0; i < c.size(); ++i)
        c[i][lane] = coefficients.coefficients[i];
}

void LaneFilter::process (lanes::Vector* samples, int numSamples, lanes::Mask keep) noexcept
{
    auto lv1 = v1, lv2 = v2;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto in = samples[i];
        const auto out = c[0] * in + lv1;
        samples[i] = out;

        // lv1 takes in the previous lv2, so it must be updated first; both use the saved input,
        // since samples[i] already holds the output.
        lv1 = c[1] * in - c[3] * out + lv2;
        lv2 = c[2] * in - c[4] * out;
    }

   #if JUCE_INTEL
    // What JUCE_SNAP_TO_ZERO does at the end of each block.
    const auto snap = [] (lanes::Vector x) noexcept
    {
        const lanes::Mask audible = (x < -1.0e-8f) | (x > 1.0e-8f);
        return (lanes::Vector) ((lanes::Mask) x & audible);
    };

    lv1 = snap (lv1);
    lv2 = snap (lv2);
   #endif

    v1 = lanes::choose (keep, v1, lv1);
    v2 = lanes::choose (keep, v2, lv2);
}
