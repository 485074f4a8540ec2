/*
 * Makes pad layers from audio bytes, at a target rate or at their own. For a pad's files
 * readFile() loads the bytes and decodeChecked() decodes them, each with a message on failure;
 * decode() goes a shorter way without messages, and fromStored() lays a layer over bytes that
 * already have the right form. Where the rates differ, the frames pass through a Recording, which
 * adds the silence the kernel reaches into, and then through resample(). In a layer the frames
 * start at PadLayer::margin, in the plain buffer given to convert() at 0.
 */
#include "SampleLoading.h"
#include "RateConversion.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace SampleLoading
{
namespace
{
/** A recording between silent margins wide enough for the kernel to convert it between two rates. */
struct Recording
{
    Recording (int numChannels, int frames, double sourceRate, double targetRate)
        : margin (RateConversion::marginFor (sourceRate, targetRate)),
          numFrames (frames),
          audio (numChannels, margin + frames + margin)
    {
        mapPagesNow (audio);

        // The buffer's memory starts out undefined and the kernel reads into both margins, so
        // these must be silenced. The frames between them are left for the caller to fill.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            audio.clear (ch, 0, margin);
            audio.clear (ch, margin + numFrames, margin);
        }
    }

    // Declared ahead of audio because members are initialised in this order and audio's length is
    // worked out from margin.
    const int margin, numFrames;
    juce::AudioBuffer<float> audio;
};

PadLayer resample (const Recording& recording, double sourceRate, double targetRate)
{
    const auto numChannels = recording.audio.getNumChannels();
    // The length is rounded up: 1001 frames from 96000 to 48000 Hz make 500.5, and so 501.
    auto layer = PadLayer::withLength (numChannels, RateConversion::lengthAt (recording.numFrames, sourceRate, targetRate), targetRate);

    // With one channel both pointers are the same, and the conversion writes only through the
    // first. More than two channels must not get here.
    float* output[2] { layer.audio.getWritePointer (0, PadLayer::margin),
                       layer.audio.getWritePointer (numChannels - 1, PadLayer::margin) };
    RateConversion::convert (recording.audio.getArrayOfReadPointers(), numChannels, sourceRate, targetRate, output, layer.numFrames);
    return layer;
}
} // namespace

PadLayer convert (const juce::AudioBuffer<float>& audio, int numFrames, double sourceRate, double targetRate)
{
    // Channels after the second are dropped. The buffer must hold at least numFrames frames.
    const auto numChannels = std::min (2, audio.getNumChannels());

    // At its own rate a recording is read frame for frame, unfiltered.
    if (sourceRate == targetRate)
    {
        auto layer = PadLayer::withLength (numChannels, numFrames, sourceRate);

        for (int ch = 0; ch < numChannels; ++ch)
            layer.audio.copyFrom (ch, PadLayer::margin, audio, ch, 0, numFrames);

        return layer;
    }

    Recording recording (numChannels, numFrames, sourceRate, targetRate);

    for (int ch = 0; ch < recording.audio.getNumChannels(); ++ch)
        recording.audio.copyFrom (ch, recording.margin, audio, ch, 0, numFrames);

    return resample (recording, sourceRate, targetRate);
}

PadLayer decode (juce::AudioFormatManager& formats, const void* data, size_t size, double targetRate)
{
    // The stream refers to the data without copying it, so the data must stay in place until the
    // reader is gone at the end of the call.
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

    // Data that cannot be read gives a layer of no frames, still with a usable rate, rather than
    // an error.
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return PadLayer::withLength (1, 0, targetRate > 0.0 ? targetRate : 44100.0);

    const auto sourceRate = reader->sampleRate;
    // The smaller value is taken in 64 bits before the cast, so a huge length in a header cannot
    // overflow the int.
    const auto numFrames = (int) std::min (reader->lengthInSamples, (juce::int64) (maxSeconds * sourceRate));
    const auto numChannels = (int) std::min (2u, reader->numChannels);

    // With no conversion to do, the reader writes straight into the layer, past its margin, and
    // needs no second buffer.
    if (targetRate <= 0.0 || targetRate == sourceRate)
    {
        auto layer = PadLayer::withLength (numChannels, numFrames, sourceRate);
        reader->read (&layer.audio, PadLayer::margin, numFrames, 0, true, true);
        return layer;
    }

    Recording recording (numChannels, numFrames, sourceRate, targetRate);
    reader->read (&recording.audio, recording.margin, numFrames, 0, true, true);
    return resample (recording, sourceRate, targetRate);
}

PadLayer fromStored (const void* data, size_t size)
{
    static_assert (RateConversion::storedMargin == PadLayer::margin && JUCE_LITTLE_ENDIAN);

    const auto* bytes = static_cast<const char*> (data);
    // A word beyond the end of the data reads as 0, so a short header fails the tests below: with
    // 10 bytes the fourth word, the margin, is 0.
    const auto word = [bytes, size] (size_t i) { return size >= 4 * (i + 1) ? juce::ByteOrder::littleEndianInt (bytes + 4 * i) : 0u; };
    const auto rate = word (0), numChannels = word (1), numFrames = word (2), margin = word (3);
    // Widened before adding, so that a large frame count cannot wrap around in 32 bits and pass
    // the size test.
    const auto channelLength = (size_t) numFrames + 2 * (size_t) margin;

    // The size must match exactly: two channels of 1000 frames take 1128 floats each with their
    // margins of 64, so 16 + 2 * 1128 * 4 = 9040 bytes. The start must be aligned because the
    // bytes are read in place as floats.
    if (rate == 0 || numChannels < 1 || numChannels > 2 || margin != (juce::uint32) PadLayer::margin
        || channelLength > (size_t) std::numeric_limits<int>::max()
        || size != (size_t) RateConversion::storedHeaderBytes + numChannels * channelLength * sizeof (float)
        || (std::uintptr_t) bytes % alignof (float) != 0)
        return PadLayer::withLength (1, 0, rate > 0 ? (double) rate : 44100.0);

    // The frames stay where the program carries them: the layer refers to them (never writes
    // them), and their pages are mapped now, so that no voice waits for one.
    auto* frames = reinterpret_cast<float*> (const_cast<char*> (bytes + RateConversion::storedHeaderBytes));
    // The second channel begins one full channel length, margins included, after the first; with
    // one channel both pointers are equal.
    float* channels[2] { frames, frames + (numChannels - 1) * channelLength };
    mapPagesNow (frames, numChannels * channelLength * sizeof (float));

    PadLayer layer;
    // The layer does not own these frames, so the data has to outlive it.
    layer.audio.setDataToReferTo (channels, (int) numChannels, (int) channelLength);
    layer.numFrames = (int) numFrames;
    layer.sampleRate = rate;
    return layer;
}

PadLayer convert (const PadLayer& layer, double targetRate)
{
    const float* const* channels = layer.audio.getArrayOfReadPointers();
    const float* frames[2] { channels[0] + PadLayer::margin, channels[layer.audio.getNumChannels() - 1] + PadLayer::margin };
    // A view of the frames alone, without the margins, since the other convert() expects them to
    // start at 0. The cast only satisfies the constructor: the view is const and is just read.
    const juce::AudioBuffer<float> view (const_cast<float* const*> (frames), layer.audio.getNumChannels(), layer.numFrames);
    return convert (view, layer.numFrames, layer.sampleRate, targetRate);
}

PadLayer reversed (const PadLayer& layer)
{
    auto backwards = PadLayer::withLength (layer.audio.getNumChannels(), layer.numFrames, layer.sampleRate);
    // withLength() is told only channels, length and rate, so the rest has to be carried over by
    // hand.
    backwards.lowestVelocity = layer.lowestVelocity;
    backwards.highestVelocity = layer.highestVelocity;
    backwards.gain = layer.gain;

    for (int ch = 0; ch < layer.audio.getNumChannels(); ++ch)
    {
        const auto* in = layer.frames (ch);
        auto* out = backwards.audio.getWritePointer (ch, PadLayer::margin);
        // Only the frames are turned round; the margins stay outside the range, so the sound still
        // starts at PadLayer::margin.
        std::reverse_copy (in, in + layer.numFrames, out);
    }

    return backwards;
}

//==============================================================================
juce::uint64 checksumOf (const void* data, size_t size)
{
    // A 64-bit FNV-1a hash: each byte is mixed in by XOR before the multiplication, so the order
    // of bytes counts. Fingerprints kept with a source are compared with its result, so any change
    // here would make them all mismatch.
    auto hash = (juce::uint64) 0xcbf29ce484222325ull;

    for (auto* p = static_cast<const juce::uint8*> (data), *end = p + size; p != end; ++p)
        hash = (hash ^ *p) * 0x100000001b3ull;

    return hash;
}

FileContents readFile (const juce::File& file)
{
    FileContents contents;
    std::error_code error;
    // Each test relies on those before it, and only a regular file within the limit is opened. One
    // byte more than the size is asked for, so growth shows: a file of 1000 bytes that has grown
    // gives 1001. Asking for the size again afterwards catches a change that the read itself did
    // not meet.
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

    // After an error no partly read bytes are left for a caller to decode.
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
        // Once set, the flag stays set through later full reads, until decodeChecked() clears it.
        ranShort = ranShort || got < numBytes;
        return got;
    }

    bool ranShort = false;
};

/** Whether libFLAC decodes the first numFrames frames of a FLAC stream without an error: JUCE's
    reader turns a broken or missing frame into silence without saying so. */
bool flacDecodes (const juce::MemoryBlock& data, juce::int64 numFrames)
{
    // What the three callbacks below share; libFLAC hands it back to them as context.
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
        // Copies what fits and moves on: 10000 bytes read into room for 8192 go out as 8192, then
        // 1808, then 0, which reports the end.
        std::memcpy (buffer, static_cast<const char*> (s.data.getData()) + s.position, *bytes);
        s.position += *bytes;
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* context)
    {
        // The samples themselves are thrown away. The block size counts samples per channel, so
        // the sum compares directly with numFrames.
        static_cast<Source*> (context)->decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context)
    {
        // libFLAC reports an error here and may carry on decoding, so the failure has to be
        // remembered.
        static_cast<Source*> (context)->failed = true;
    };

    auto* decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return false;

    auto ok = FLAC__stream_decoder_init_stream (decoder, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error, &source)
              == FLAC__STREAM_DECODER_INIT_STATUS_OK;

    // One step handles one metadata block or one audio frame, so the first steps may add nothing
    // to decoded. For 10000 frames in blocks of 4096 it stops after the third block, at 12288, and
    // does not judge what follows.
    while (ok && ! source.failed && source.decoded < numFrames
           && FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM)
        ok = FLAC__stream_decoder_process_single (decoder);

    FLAC__stream_decoder_delete (decoder);
    // A stream that ends early leaves the loop without an error, so the count has to be tested as
    // well.
    return ok && ! source.failed && source.decoded >= numFrames;
}
} // namespace

Decoded decodeChecked (juce::AudioFormatManager& formats, const juce::MemoryBlock& data, double targetRate)
{
    Decoded result;
    // The reader owns the stream; this pointer is kept only to reach ranShort and is valid as long
    // as the reader is.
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

    // Twelve seconds at 48000 Hz are 576000 frames; with a limit of ten seconds 480000 are kept
    // and cut is set.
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

    // The FLAC is decoded a second time only when the first read went through. For other
    // compressed formats the reader's own answer is all there is to go by.
    if (! read || (isUncompressed && stream->ranShort) || (isFlac && ! flacDecodes (data, numFrames)))
    {
        result.error = "cut short or damaged";
        return result;
    }

    // Without a target rate the file's own is passed, which makes convert() copy the frames
    // unfiltered.
    result.layer = convert (audio, numFrames, reader->sampleRate, targetRate > 0.0 ? targetRate : reader->sampleRate);
    return result;
}
}
