// Turns the factory kit's recordings into the float frames a pad plays, at a rate, so that the
// plug-in carries them ready to play at the rates hosts run at most.
//
//   zumbelo-kit-rates <rate> <outdir> <recording.wav> ...
//
// Each 16- or 24-bit PCM WAV (as zumbelo-kitgen writes them) becomes <outdir>/<name>.f32, in the
// stored form RateConversion.h describes: at the recording's own rate its samples as floats, at
// another the frames the plug-in's own converter makes of them.

#include "kits/RateConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct Recording
{
    double sampleRate = 0.0;
    int numFrames = 0;
    std::vector<std::vector<float>> channels;   // at most two
};

std::uint32_t littleEndian (const unsigned char* bytes, int numBytes)
{
    std::uint32_t value = 0;

    for (int i = numBytes; --i >= 0;)
        value = (value << 8) | bytes[i];

    return value;
}

/** A sample as a float, as the plug-in's WAV reader makes it: value / 2^(bits - 1), which is exact. */
float sampleValue (const unsigned char* bytes, int bitsPerSample)
{
    const auto numBytes = bitsPerSample / 8;
    const auto shift = 32 - bitsPerSample;
    const auto value = (std::int32_t) (littleEndian (bytes, numBytes) << shift) >> shift;
    return (float) value / (float) (1u << (bitsPerSample - 1));
}

/** Reads a PCM WAV's first two channels; false if it is not one. */
bool readWav (const std::string& path, Recording& recording)
{
    std::ifstream file (path, std::ios::binary);
    const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return false;

    int numChannels = 0, bitsPerSample = 0;

    for (size_t chunk = 12; chunk + 8 <= bytes.size();)
    {
        const auto* header = bytes.data() + chunk;
        const auto size = (size_t) littleEndian (header + 4, 4);
        const auto* body = header + 8;

        if (chunk + 8 + size > bytes.size())
            return false;

        if (std::memcmp (header, "fmt ", 4) == 0 && size >= 16)
        {
            const auto format = littleEndian (body, 2);
            numChannels = (int) littleEndian (body + 2, 2);
            recording.sampleRate = (double) littleEndian (body + 4, 4);
            bitsPerSample = (int) littleEndian (body + 14, 2);

            if ((format != 1 && format != 0xfffe) || (bitsPerSample != 16 && bitsPerSample != 24) || numChannels < 1)
                return false;
        }
        else if (std::memcmp (header, "data", 4) == 0 && numChannels > 0)
        {
            const auto frameBytes = (size_t) (numChannels * bitsPerSample / 8);
            recording.numFrames = (int) (size / frameBytes);

            for (int ch = 0; ch < std::min (2, numChannels); ++ch)
            {
                auto& channel = recording.channels.emplace_back ((size_t) recording.numFrames);

                for (int i = 0; i < recording.numFrames; ++i)
                    channel[(size_t) i] = sampleValue (body + (size_t) i * frameBytes + (size_t) ch * (size_t) (bitsPerSample / 8), bitsPerSample);
            }

            return true;
        }

        chunk += 8 + size + (size & 1);
    }

    return false;
}

/** The recording's frames at targetRate: its own, or converted. */
std::vector<std::vector<float>> framesAt (Recording recording, double targetRate)
{
    if (recording.sampleRate == targetRate)
        return recording.channels;

    // The converter reads the recording between silent margins.
    const auto margin = (size_t) RateConversion::marginFor (recording.sampleRate, targetRate);

    for (auto& channel : recording.channels)
    {
        channel.insert (channel.begin(), margin, 0.0f);
        channel.insert (channel.end(), margin, 0.0f);
    }

    const auto numChannels = (int) recording.channels.size();
    const auto numFrames = RateConversion::lengthAt (recording.numFrames, recording.sampleRate, targetRate);
    std::vector<std::vector<float>> converted ((size_t) numChannels, std::vector<float> ((size_t) numFrames));

    const float* input[2] { recording.channels.front().data(), recording.channels.back().data() };
    float* output[2] { converted.front().data(), converted.back().data() };
    RateConversion::convert (input, numChannels, recording.sampleRate, targetRate, output, numFrames);
    return converted;
}

void writeLittleEndian (std::ofstream& out, std::uint32_t value)
{
    const unsigned char bytes[4] { (unsigned char) value, (unsigned char) (value >> 8), (unsigned char) (value >> 16), (unsigned char) (value >> 24) };
    out.write (reinterpret_cast<const char*> (bytes), 4);
}

void writeFloats (std::ofstream& out, const float* values, size_t count)
{
    static_assert (sizeof (float) == 4);

    for (size_t i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, 4);
        writeLittleEndian (out, bits);
    }
}

bool storeFile (const std::string& path, double targetRate, const std::string& outDir)
{
    Recording recording;

    if (! readWav (path, recording) || recording.sampleRate <= 0.0 || recording.channels.empty())
        return false;

    const auto frames = framesAt (recording, targetRate);
    const std::vector<float> silence ((size_t) RateConversion::storedMargin);

    const auto slash = path.find_last_of ('/');
    const auto name = path.substr (slash == std::string::npos ? 0 : slash + 1);
    std::ofstream out (outDir + "/" + name.substr (0, name.find_last_of ('.')) + ".f32", std::ios::binary);

    for (const auto value : { (std::uint32_t) targetRate, (std::uint32_t) frames.size(), (std::uint32_t) frames.front().size(),
                              (std::uint32_t) RateConversion::storedMargin })
        writeLittleEndian (out, value);

    for (const auto& channel : frames)
    {
        writeFloats (out, silence.data(), silence.size());
        writeFloats (out, channel.data(), channel.size());
        writeFloats (out, silence.data(), silence.size());
    }

    return out.good();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: zumbelo-kit-rates <rate> <outdir> <recording.wav> ...\n";
        return 2;
    }

    const auto targetRate = std::stod (argv[1]);

    for (int i = 3; i < argc; ++i)
    {
        if (! storeFile (argv[i], targetRate, argv[2]))
        {
            std::cerr << "zumbelo-kit-rates: cannot convert " << argv[i] << "\n";
            return 1;
        }
    }

    return 0;
}
