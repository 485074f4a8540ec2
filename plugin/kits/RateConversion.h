#pragma once

/** Converting a recording to another rate with the band-limited kernel (engine/SincKernel), on
    plain arrays: the plug-in converts its samples with it, and the build converts the factory
    kit with the very same code (tools/KitRates.cpp), so both give the same frames.
*/
namespace RateConversion
{
/** The silent frames a recording needs before and after it to be converted from sourceRate to
    targetRate. */
int marginFor (double sourceRate, double targetRate);

/** How many frames numFrames frames at sourceRate make at targetRate. */
int lengthAt (int numFrames, double sourceRate, double targetRate);

/** Which of the conversion's two builds to run: the one for this processor, or the one for any
    x86-64 (which the tests hold against the first). */
enum class Instructions { best, baseline };

/** Fills numOutputFrames frames of each output channel with the input converted from sourceRate
    to targetRate.

    input holds numChannels channels (1 or 2) that each start with marginFor() silent frames, then
    the recording, then as many silent frames again; output has as many channels as input.
*/
void convert (const float* const* input, int numChannels, double sourceRate, double targetRate,
              float* const* output, int numOutputFrames, Instructions = Instructions::best);

/** A recording as the build stores it in the program (tools/KitRates.cpp), laid out for a pad to
    play where it lies (SampleLoading::fromStored): four 32-bit little-endian integers (the rate in
    Hz, the number of channels, of frames, and of silent frames before and after them), then each
    channel's silent frames, frames and silent frames again, as little-endian 32-bit floats. */
constexpr int storedHeaderBytes = 16, storedMargin = 64;
}
