// Turning recordings into pad layers: kit 2, which the program carries ready to play at 44.1 and
// 48 kHz, plays exactly its recordings at every rate, whichever build of the converter made them,
// and a recording at the host's rate is read frame for frame.

#include "EngineTestHelpers.h"
#include "kits/FactoryKits.h"
#include "kits/RateConversion.h"
#include "kits/SampleLoading.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testing_engine;

namespace
{
/** Whether two layers hold the same channels and frames, bit for bit, margins included. */
::testing::AssertionResult sameFrames (const PadLayer& a, const PadLayer& b)
{
    if (a.audio.getNumChannels() != b.audio.getNumChannels() || a.numFrames != b.numFrames)
        return ::testing::AssertionFailure() << a.audio.getNumChannels() << " channels of " << a.numFrames
                                             << " frames against " << b.audio.getNumChannels() << " of " << b.numFrames;

    for (int ch = 0; ch < a.audio.getNumChannels(); ++ch)
        for (int i = 0; i < a.audio.getNumSamples(); ++i)
            if (std::memcmp (a.audio.getReadPointer (ch, i), b.audio.getReadPointer (ch, i), sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " differs at " << i - PadLayer::margin
                                                     << ": " << a.audio.getSample (ch, i) << " against " << b.audio.getSample (ch, i);

    return ::testing::AssertionSuccess();
}

/** A recording converted by the converter build asked for, as SampleLoading lays layers out. */
PadLayer convertedBy (RateConversion::Instructions instructions, const juce::AudioBuffer<float>& audio,
                      double sourceRate, double targetRate)
{
    const auto margin = RateConversion::marginFor (sourceRate, targetRate);
    const auto numChannels = audio.getNumChannels();
    juce::AudioBuffer<float> padded (numChannels, margin + audio.getNumSamples() + margin);
    padded.clear();

    for (int ch = 0; ch < numChannels; ++ch)
        padded.copyFrom (ch, margin, audio, ch, 0, audio.getNumSamples());

    auto layer = PadLayer::withLength (numChannels, RateConversion::lengthAt (audio.getNumSamples(), sourceRate, targetRate), targetRate);
    float* output[2] { layer.audio.getWritePointer (0, PadLayer::margin), layer.audio.getWritePointer (numChannels - 1, PadLayer::margin) };
    RateConversion::convert (padded.getArrayOfReadPointers(), numChannels, sourceRate, targetRate, output, layer.numFrames, instructions);
    return layer;
}

/** One of kit 2's recordings, as the kit generator wrote it. */
juce::MemoryBlock recordingFile (const char* name)
{
    juce::MemoryBlock file;
    juce::File (ZUMBELO_SOURCE_DIR).getChildFile ("resources").getChildFile (juce::String (name) + ".wav").loadFileAsData (file);
    return file;
}
} // namespace

TEST (SampleLoading, KitTwoPlaysItsRecordingsAtEveryRateAndEitherConverterBuildGivesTheSameFrames)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto& kit = *FactoryKit::find (2);

    for (int pad = 0; pad < FactoryKit::numPads; ++pad)
    {
        SCOPED_TRACE (kit.padNames[(size_t) pad]);
        const auto file = recordingFile (kit.padNames[(size_t) pad]);
        ASSERT_GT (file.getSize(), 0u);

        // The frames the program carries at 44.1 and 48 kHz, and those it converts for any other
        // rate, are the recording's, decoded and converted here.
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (rate);
            const auto played = kit.padLayer (pad, rate);
            EXPECT_EQ (played.sampleRate, rate);
            EXPECT_TRUE (sameFrames (played, SampleLoading::decode (formats, file.getData(), file.getSize(), rate)));
        }

        // Whichever build of the converter this processor runs (the build that converted the kit
        // may have run the other), both give the same frames, going up or down, by a whole ratio or not.
        const auto own = kit.padLayer (pad, 44100.0);
        juce::AudioBuffer<float> audio (own.audio.getNumChannels(), own.numFrames);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.copyFrom (ch, 0, own.frames (ch), own.numFrames);

        for (const auto rate : { 48000.0, 96000.0, 32000.0, 48000.5 })
        {
            SCOPED_TRACE (rate);
            EXPECT_TRUE (sameFrames (convertedBy (RateConversion::Instructions::best, audio, 44100.0, rate),
                                     convertedBy (RateConversion::Instructions::baseline, audio, 44100.0, rate)));
        }
    }
}

TEST (SampleLoading, StoredLayersThatDoNotAddUpAreEmpty)
{
    // A header of rate, channels, frames and margin, and as many floats as asked for.
    const auto stored = [] (std::initializer_list<juce::uint32> header, size_t numFloats)
    {
        juce::MemoryBlock block;

        for (auto value : header)
        {
            const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
            block.append (&littleEndian, sizeof (littleEndian));
        }

        block.setSize (block.getSize() + numFloats * sizeof (float), true);
        return block;
    };

    const auto whole = [] (size_t channels, size_t frames) { return channels * (frames + 2 * PadLayer::margin); };

    const struct { const char* name; juce::MemoryBlock data; int numFrames; } cases[] {
        { "stereo, whole",                 stored ({ 48000, 2, 10, 64 }, whole (2, 10)), 10 },
        { "mono, whole",                   stored ({ 48000, 1, 10, 64 }, whole (1, 10)), 10 },
        { "no frames",                     stored ({ 48000, 2, 0, 64 }, whole (2, 0)), 0 },
        { "no rate",                       stored ({ 0, 2, 10, 64 }, whole (2, 10)), 0 },
        { "no channels",                   stored ({ 48000, 0, 10, 64 }, 0), 0 },
        { "three channels",                stored ({ 48000, 3, 10, 64 }, whole (3, 10)), 0 },
        { "another margin",                stored ({ 48000, 2, 10, 32 }, 2 * (10 + 64)), 0 },
        { "frames missing",                stored ({ 48000, 2, 10, 64 }, whole (2, 10) - 1), 0 },
        { "frames left over",              stored ({ 48000, 2, 10, 64 }, whole (2, 10) + 1), 0 },
        { "a header cut short",            stored ({ 48000, 2 }, 0), 0 },
        { "more frames than memory holds", stored ({ 48000, 2, 0xffffff00u, 64 }, 2), 0 },
    };

    for (const auto& c : cases)
    {
        const auto layer = SampleLoading::fromStored (c.data.getData(), c.data.getSize());
        EXPECT_EQ (layer.numFrames, c.numFrames) << c.name;
        EXPECT_EQ (layer.audio.getNumSamples(), c.numFrames + 2 * PadLayer::margin) << c.name;
    }
}

TEST (SampleLoading, AFileAtTheHostsRateIsReadFrameForFrame)
{
    const double hostRate = 48000.0;
    const auto audio = recording (2, 4800, hostRate, [] (int i, double) { return (float) ((i * 7919) % 2001 - 1000) / 1024.0f; });

    juce::MemoryBlock file;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::MemoryOutputStream (file, false), hostRate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto decoded = SampleLoading::decodeChecked (formats, file, hostRate);
    ASSERT_TRUE (decoded.error.isEmpty()) << decoded.error;

    auto expected = PadLayer::withLength (2, audio.getNumSamples(), hostRate);
    for (int ch = 0; ch < 2; ++ch)
        expected.audio.copyFrom (ch, PadLayer::margin, audio, ch, 0, audio.getNumSamples());

    EXPECT_TRUE (sameFrames (decoded.layer, expected));
}
