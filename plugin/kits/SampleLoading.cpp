#include "SampleLoading.h"

#include "engine/SincKernel.h"

#include <FLAC/stream_decoder.h>

#include <filesystem>

#include <numeric>
#include <vector>

namespace SampleLoading
{
namespace
{
/** A rate conversion whose step is num / den input frames per output frame. Whole rates give a
    small den, and then every output frame takes one of den sets of weights, computed once. */
struct Step
{
    juce::int64 num = 0, den = 0;

    static Step between (double sourceRate, double targetRate)
    {
        constexpr juce::int64 maxPhases = 4096;
        const auto source = (juce::int64) sourceRate, target = (juce::int64) targetRate;

        if ((double) source != sourceRate || (double) target != targetRate)
            return {};

        const auto divisor = std::gcd (source, target);
        const Step step { source / divisor, target / divisor };
        return step.den <= maxPhases ? step : Step {};
    }
};

/** Fills layer with audio read at step input frames per output frame. */
__attribute__ ((always_inline)) inline void resampleLoop (PadLayer& layer, const juce::AudioBuffer<float>& input,
                                                          int inputMargin, double step, Step exact)
{
    const auto& kernel = SincKernel::get();
    const auto stretch = std::max (1.0, step);
    const auto reach = SincWeights::reachFor (stretch);
    const auto numTaps = 2 * reach;

    // With an exact step the weights repeat every den frames: one set per phase, computed once.
    // Otherwise each frame computes its own.
    const auto numSets = exact.den > 0 ? exact.den : 1;
    std::vector<float> weights ((size_t) (numSets * numTaps));

    for (juce::int64 phase = 0; exact.den > 0 && phase < exact.den; ++phase)
        SincWeights::compute (kernel, (double) phase / (double) exact.den, stretch, weights.data() + phase * numTaps);

    const auto numChannels = layer.audio.getNumChannels();
    float* output[2] { layer.audio.getWritePointer (0, PadLayer::margin),
                       layer.audio.getWritePointer (numChannels - 1, PadLayer::margin) };

    juce::int64 whole = 0, phase = 0;   // output frame j sits at input frame whole + phase / den

    for (int j = 0; j < layer.numFrames; ++j)
    {
        const float* w = weights.data();

        if (exact.den > 0)
        {
            w += phase * numTaps;
        }
        else
        {
            const auto position = j * step;
            whole = (juce::int64) position;
            SincWeights::compute (kernel, position - (double) whole, stretch, weights.data());
        }

        const auto first = inputMargin + (int) whole + 1 - reach;

        float left, right;
        SincWeights::apply (w, input.getReadPointer (0, first), numChannels > 1 ? input.getReadPointer (1, first) : nullptr,
                            reach, left, right);
        output[0][j] = left;

        if (numChannels > 1)
            output[1][j] = right;

        for (phase += exact.num; exact.den > 0 && phase >= exact.den; phase -= exact.den)
            ++whole;
    }
}

/** The same loop built twice: for any x86-64, and for one with AVX2, which does the weighted
    sums twice as fast. The choice is made in plain code rather than by the loader, whose early
    resolvers sanitizer builds cannot run. */
#if defined (__x86_64__)
__attribute__ ((target ("avx2")))
void resampleWithAvx2 (PadLayer& layer, const juce::AudioBuffer<float>& input, int inputMargin, double step, Step exact)
{
    resampleLoop (layer, input, inputMargin, step, exact);
}
#endif

void resampleInto (PadLayer& layer, const juce::AudioBuffer<float>& input, int inputMargin, double step, Step exact)
{
   #if defined (__x86_64__)
    static const bool hasAvx2 = __builtin_cpu_supports ("avx2");

    if (hasAvx2)
        return resampleWithAvx2 (layer, input, inputMargin, step, exact);
   #endif

    resampleLoop (layer, input, inputMargin, step, exact);
}

/** A recording between silent margins wide enough for the kernel at a step. */
struct Recording
{
    Recording (int numChannels, int frames, double step)
        : margin (SincWeights::reachFor (std::max (1.0, step)) + 1),
          numFrames (frames),
          audio (numChannels, margin + frames + margin)
    {
        mapPagesNow (audio);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            audio.clear (ch, 0, margin);
            audio.clear (ch, margin + numFrames, margin);
        }
    }

    const int margin, numFrames;
    juce::AudioBuffer<float> audio;
};

PadLayer resample (const Recording& recording, double sourceRate, double targetRate)
{
    const auto step = sourceRate / targetRate;
    auto layer = PadLayer::withLength (recording.audio.getNumChannels(), (int) std::ceil (recording.numFrames / step), targetRate);
    resampleInto (layer, recording.audio, recording.margin, step, Step::between (sourceRate, targetRate));
    return layer;
}
} // namespace

PadLayer convert (const juce::AudioBuffer<float>& audio, int numFrames, double sourceRate, double targetRate)
{
    Recording recording (std::min (2, audio.getNumChannels()), numFrames, sourceRate / targetRate);

    for (int ch = 0; ch < recording.audio.getNumChannels(); ++ch)
        recording.audio.copyFrom (ch, recording.margin, audio, ch, 0, numFrames);

    return resample (recording, sourceRate, targetRate);
}

PadLayer decode (juce::AudioFormatManager& formats, const void* data, size_t size, double targetRate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return PadLayer::withLength (1, 0, targetRate > 0.0 ? targetRate : 44100.0);

    const auto sourceRate = reader->sampleRate;
    const auto numFrames = (int) std::min (reader->lengthInSamples, (juce::int64) (maxSeconds * sourceRate));
    const auto numChannels = (int) std::min (2u, reader->numChannels);

    if (targetRate <= 0.0 || targetRate == sourceRate)
    {
        auto layer = PadLayer::withLength (numChannels, numFrames, sourceRate);
        reader->read (&layer.audio, PadLayer::margin, numFrames, 0, true, true);
        return layer;
    }

    Recording recording (numChannels, numFrames, sourceRate / targetRate);
    reader->read (&recording.audio, recording.margin, numFrames, 0, true, true);
    return resample (recording, sourceRate, targetRate);
}

//==============================================================================
juce::uint64 checksumOf (const void* data, size_t size)
{
    auto hash = (juce::uint64) 0xcbf29ce484222325ull;

    for (auto* p = static_cast<const juce::uint8*> (data), *end = p + size; p != end; ++p)
        hash = (hash ^ *p) * 0x100000001b3ull;

    return hash;
}

FileContents readFile (const juce::File& file)
{
    FileContents contents;
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());

    if (! std::filesystem::exists (path, error))
        contents.error = "not found";
    else if (std::filesystem::is_directory (path, error))
        contents.error = "a folder";
    else if (! std::filesystem::is_regular_file (path, error))
        contents.error = "not a file";
    else if (const auto size = (juce::int64) std::filesystem::file_size (path, error); error || size > maxFileBytes)
        contents.error = error ? "unreadable" : "larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB";
    else if (juce::FileInputStream in (file); ! in.openedOk())
        contents.error = "unreadable";
    else if (in.readIntoMemoryBlock (contents.data, size + 1) != (size_t) size || file.getSize() != size)
        contents.error = "changed while it was read";
    else if (size == 0)
        contents.error = "empty";

    if (contents.error.isEmpty())
        contents.checksum = checksumOf (contents.data.getData(), contents.data.getSize());
    else
        contents.data.reset();

    return contents;
}

namespace
{
/** A memory stream that remembers whether a read was ever cut short by the end of the data. */
class WatchedStream : public juce::MemoryInputStream
{
public:
    using MemoryInputStream::MemoryInputStream;

    int read (void* dest, int numBytes) override
    {
        const auto got = MemoryInputStream::read (dest, numBytes);
        ranShort = ranShort || got < numBytes;
        return got;
    }

    bool ranShort = false;
};

/** Whether libFLAC decodes the first numFrames frames of a FLAC stream without an error: JUCE's
    reader turns a broken or missing frame into silence without saying so. */
bool flacDecodes (const juce::MemoryBlock& data, juce::int64 numFrames)
{
    struct Source
    {
        const juce::MemoryBlock& data;
        size_t position = 0;
        juce::int64 decoded = 0;
        bool failed = false;
    } source { data };

    const auto read = [] (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* context)
    {
        auto& s = *static_cast<Source*> (context);
        *bytes = std::min (*bytes, s.data.getSize() - s.position);
        std::memcpy (buffer, static_cast<const char*> (s.data.getData()) + s.position, *bytes);
        s.position += *bytes;
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* context)
    {
        static_cast<Source*> (context)->decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context)
    {
        static_cast<Source*> (context)->failed = true;
    };

    auto* decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return false;

    auto ok = FLAC__stream_decoder_init_stream (decoder, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error, &source)
              == FLAC__STREAM_DECODER_INIT_STATUS_OK;

    while (ok && ! source.failed && source.decoded < numFrames
           && FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM)
        ok = FLAC__stream_decoder_process_single (decoder);

    FLAC__stream_decoder_delete (decoder);
    return ok && ! source.failed && source.decoded >= numFrames;
}
} // namespace

Decoded decodeChecked (juce::AudioFormatManager& formats, const juce::MemoryBlock& data, double targetRate)
{
    Decoded result;
    auto* stream = new WatchedStream (data, false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::unique_ptr<juce::InputStream> (stream)));

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels == 0)
    {
        result.error = "not an audio file";
        return result;
    }

    if (reader->lengthInSamples <= 0)
    {
        result.error = "holds no audio";
        return result;
    }

    // A header may claim any rate and length; ten seconds at a rate no recorder uses would
    // still be gigabytes to hold before the frames could be found missing.
    if (reader->sampleRate < minSampleRate || reader->sampleRate > maxSampleRate)
    {
        result.error = "an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)";
        return result;
    }

    const auto numFrames = (int) std::min (reader->lengthInSamples, (juce::int64) (maxSeconds * reader->sampleRate));
    result.cut = numFrames < reader->lengthInSamples;

    // What the reader read while it looked at the header does not count; the frames must all be there.
    stream->ranShort = false;
    juce::AudioBuffer<float> audio ((int) std::min (2u, reader->numChannels), numFrames);
    const auto read = reader->read (&audio, 0, numFrames, 0, true, true);
    const auto format = reader->getFormatName();

    // An uncompressed reader asks for exactly the frames' bytes, so a short read is a short file;
    // a compressed one reads ahead in blocks, and libFLAC itself says whether a FLAC is whole.
    const auto isUncompressed = format.containsIgnoreCase ("wav") || format.containsIgnoreCase ("aiff");
    const auto isFlac = format.containsIgnoreCase ("flac");

    if (! read || (isUncompressed && stream->ranShort) || (isFlac && ! flacDecodes (data, numFrames)))
    {
        result.error = "cut short or damaged";
        return result;
    }

    result.layer = convert (audio, numFrames, reader->sampleRate, targetRate > 0.0 ? targetRate : reader->sampleRate);
    return result;
}
}
