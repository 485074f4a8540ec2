/*
 * Turns a pad's source into decoded layers. resolve() finds the files it stands for, be it a
 * single file, a pad of a user kit or an instrument of a Hydrogen kit, and loadSource() reads and
 * decodes them one after another while it builds their fingerprint. The first failure ends the
 * work and leaves a message instead of layers. isInsideFolder() stands apart, as the test
 * HydrogenKit puts to the layer files a kit names.
 */
#include "PadSource.h"
#include "HydrogenKit.h"
#include "SampleLoading.h"
#include "UserKits.h"

#include <array>
#include <filesystem>

namespace
{
struct Resolved
{
    std::vector<LayerFile> layers;
    juce::String error;
};

Resolved resolve (const PadSource& source)
{
    if (! juce::File::isAbsolutePath (source.location))
        return { {}, "its path is not a full path" };

    const juce::File location (source.location);

    switch (source.kind)
    {
        case PadSource::Kind::file:
            return { { LayerFile { location } }, {} };

        case PadSource::Kind::userKit:
        {
            const auto kit = UserKits::read (location);
            // Pads are numbered from 1 in part: "3" is index 2. Text that holds no number counts
            // as 0, becomes -1 and is refused below.
            const auto pad = source.part.getIntValue() - 1;

            if (kit.error.isNotEmpty())
                return { {}, kit.error };

            if (! juce::isPositiveAndBelow (pad, UserKits::numPads) || kit.pads[(size_t) pad].layers.empty())
                return { {}, "the kit has no pad " + source.part };

            return { kit.pads[(size_t) pad].layers, {} };
        }

        case PadSource::Kind::hydrogen:
        {
            const auto kit = HydrogenKit::read (location);

            if (kit.error.isNotEmpty())
                return { {}, kit.error };

            const auto* instrument = kit.findInstrument (source.part);

            if (instrument == nullptr)
                return { {}, "the kit has no instrument " + source.part.quoted() };

            return { instrument->layers, {} };
        }

        case PadSource::Kind::kit:
            break;
    }

    return { {}, "nothing to load" };
}
} // namespace

bool isInsideFolder (const juce::File& folder, const juce::File& file)
{
    std::error_code error;
    const auto base = std::filesystem::weakly_canonical (folder.getFullPathName().toStdString(), error);
    // Both paths are resolved before they are compared, and a file that does not exist can still
    // be judged, because weakly_canonical() resolves the part that exists and tidies the rest.
    const auto target = error ? std::filesystem::path() : std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);

    if (error || base.empty() || target.empty())
        return false;

    // The comparison goes by path components, not by text: seen from /kits/a, the file
    // /kits/ab/x.wav is ../ab/x.wav and lies outside, though its text begins alike. A result of
    // "." is the folder itself, which is not a file in it.
    const auto relative = target.lexically_relative (base);
    return ! relative.empty() && *relative.begin() != ".." && relative != ".";
}

LoadedSound loadSource (const PadSource& source, juce::AudioFormatManager& formats, double targetRate)
{
    LoadedSound sound;
    const auto resolved = resolve (source);

    if (resolved.error.isNotEmpty() || resolved.layers.empty())
    {
        sound.error = resolved.error.isNotEmpty() ? resolved.error : "it has no recordings";
        return sound;
    }

    // Every file is read once: what is checked, counted and decoded are the same bytes.
    std::vector<juce::uint64> checksums;

    for (const auto& layerFile : resolved.layers)
    {
        const auto contents = SampleLoading::readFile (layerFile.file);
        const auto fileName = layerFile.file.getFileName();

        if (contents.error.isNotEmpty())
        {
            sound.error = fileName + ": " + contents.error;
            break;
        }

        sound.fingerprint.size += (juce::int64) contents.data.getSize();
        checksums.push_back (contents.checksum);

        auto decoded = SampleLoading::decodeChecked (formats, contents.data, targetRate);

        if (decoded.error.isNotEmpty())
        {
            sound.error = fileName + ": " + decoded.error;
            break;
        }

        sound.cut = sound.cut || decoded.cut;
        // Decoding knows only the audio; the velocities and the gain come from the kit.
        decoded.layer.lowestVelocity = layerFile.lowestVelocity;
        decoded.layer.highestVelocity = layerFile.highestVelocity;
        decoded.layer.gain = layerFile.gain;
        sound.layers.push_back (std::move (decoded.layer));
    }

    // The checksum is taken over the files' checksums in layer order, so the same files in another
    // order do not match. Two files of 1000 and 2000 bytes give the size 3000 and a checksum over
    // 16 bytes.
    sound.fingerprint.checksum = SampleLoading::checksumOf (checksums.data(), checksums.size() * sizeof (juce::uint64));

    // After a failure the fingerprint covers only some of the files, so it is compared only when
    // there is no error.
    if (sound.error.isEmpty() && source.fingerprint.has_value() && *source.fingerprint != sound.fingerprint)
        sound.error = (resolved.layers.size() == 1 ? resolved.layers.front().file.getFileName() : juce::String ("its files"))
                      + " changed since the project was saved";

    if (sound.error.isNotEmpty())
        sound.layers.clear();

    return sound;
}
