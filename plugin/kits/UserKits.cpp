/*
 * Keeps kits as folders on disk, each a kit.xml beside its recordings. read() refuses a kit file
 * that is too large or has the wrong root tag, clamps the settings it takes and stops at the first
 * layer it cannot accept, reporting through Kit::error. write() goes the other way: folderFor()
 * turns the name into a path, writeInto() fills a temporary folder beside it, and only a complete
 * folder takes the final name.
 */
#include "UserKits.h"

#include "state/StateBlock.h"

namespace UserKits
{
namespace
{
constexpr juce::int64 maxKitFileBytes = 1024 * 1024;
constexpr int maxKitFileTags = 4096;

// The fallback serves only an absent attribute; one that is present but malformed gives whatever
// readInteger() makes of it, so readLayers() still clamps the velocities it gets.
int attributeOr (const juce::XmlElement& e, const char* name, int fallback)
{
    return e.hasAttribute (name) ? StateBlock::readInteger (e.getStringAttribute (name)) : fallback;
}

float numberOr (const juce::XmlElement& e, const char* name, float fallback)
{
    const auto number = StateBlock::readNumber (e.getStringAttribute (name));
    // NaN has to stop here: jlimit() works by comparisons and would hand it through unchanged,
    // into a gain or a volume.
    return number.has_value() && std::isfinite (*number) ? (float) *number : fallback;
}

std::vector<LayerFile> readLayers (const juce::XmlElement& pad, const juce::File& folder, juce::String& error)
{
    std::vector<LayerFile> layers;

    for (const auto* layer : pad.getChildWithTagNameIterator ("layer"))
    {
        const auto fileName = layer->getStringAttribute ("file");
        const auto file = folder.getChildFile (fileName);

        // The path is tested after getChildFile() has resolved it, since a relative name such as
        // ../other.wav passes the first two tests yet leaves the folder. One such layer fails the
        // whole kit, not just its pad.
        if (fileName.isEmpty() || juce::File::isAbsolutePath (fileName) || ! isInsideFolder (folder, file))
        {
            error = "a layer lies outside the kit's folder: " + fileName;
            return {};
        }

        LayerFile result { file };
        result.lowestVelocity = juce::jlimit (1, 127, attributeOr (*layer, "low", 1));
        result.highestVelocity = juce::jlimit (1, 127, attributeOr (*layer, "high", 127));
        result.gain = juce::jlimit (0.0f, 4.0f, numberOr (*layer, "gain", 1.0f));
        layers.push_back (result);
    }

    return layers;
}

// Pad 0 named Kick gives "1 Kick.wav" for layer 0 and "1 Kick 2.wav" for layer 1.
juce::String layerFileName (int pad, const juce::String& name, size_t layer, const juce::String& extension)
{
    return juce::File::createLegalFileName (juce::String (pad + 1) + " " + name + (layer > 0 ? " " + juce::String (layer + 1) : juce::String()))
           + extension;
}

// Writes the frames at the layer's own rate with 32 bits, which JUCE stores as floats in a WAV.
// The layer must have one or two channels.
bool writeWav (const juce::File& file, const PadLayer& layer)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());

    if (out == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), layer.sampleRate,
                                                                          (unsigned int) layer.audio.getNumChannels(), 32, {}, 0));

    // The writer takes the stream over only once it exists; until then the unique_ptr must keep
    // it, so that a failure here still closes the file.
    if (writer == nullptr)
        return false;

    out.release();   // the writer owns the stream now
    const auto* channels = layer.audio.getArrayOfReadPointers();
    // Frame 0 lies margin samples into each channel. With one channel both entries point to
    // channel 0; with two, the second points to channel 1.
    std::array<const float*, 2> frames { channels[0] + PadLayer::margin,
                                         channels[layer.audio.getNumChannels() - 1] + PadLayer::margin };
    return writer->writeFromFloatArrays (frames.data(), layer.audio.getNumChannels(), layer.numFrames);
}
} // namespace

juce::File kitsFolder()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset or relative XDG_DATA_HOME counts as absent, as the XDG convention asks.
    const auto data = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                       : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return data.getChildFile ("Zumbelo/Kits");
}

std::optional<juce::File> folderFor (const juce::String& name)
{
    const auto legal = juce::File::createLegalFileName (name.trim()).trim();

    // The names "." and ".." would mean the kits folder itself or its parent, which write() would
    // then delete. Illegal characters have been dropped by now, so "A/B" and "AB" share one folder
    // and saving either replaces the other.
    if (legal.isEmpty() || legal == "." || legal == ".." || legal.length() > 100)
        return {};

    return kitsFolder().getChildFile (legal);
}

Kit read (const juce::File& folder)
{
    Kit kit;
    kit.folder = folder;
    kit.name = folder.getFileName();
    const auto file = folder.getChildFile ("kit.xml");
    juce::MemoryBlock text;

    if (! file.existsAsFile() || file.getSize() > maxKitFileBytes || ! file.loadFileAsData (text))
    {
        kit.error = "no readable kit.xml";
        return kit;
    }

    const auto document = StateBlock::readOutsideDocument (text, maxKitFileTags);

    if (document == nullptr || ! document->hasTagName ("zumbeloKit"))
    {
        kit.error = "kit.xml is not a Zumbelo kit";
        return kit;
    }

    kit.name = document->getStringAttribute ("name", kit.name);

    for (const auto* element : document->getChildWithTagNameIterator ("pad"))
    {
        const auto number = attributeOr (*element, "number", 0);

        if (! juce::isPositiveAndNotGreaterThan (number, numPads))
            continue;

        auto& pad = kit.pads[(size_t) number - 1];
        pad.name = element->getStringAttribute ("name").substring (0, 64);
        // The clamp lets 0 and other low values through; DrumMachine swaps a note below
        // lowestPadNote for the pad's default.
        pad.note = juce::jlimit (0, 83, attributeOr (*element, "note", 0));
        pad.pitch = juce::jlimit (-6, 6, attributeOr (*element, "pitch", 0));
        pad.volume = juce::jlimit (0.0f, 1.0f, numberOr (*element, "volume", 0.8f));
        pad.chokeGroup = juce::jlimit (0, 4, attributeOr (*element, "choke", 0));
        pad.layers = readLayers (*element, folder, kit.error);

        // The kit returned here still holds the pads read before the bad layer, so callers must
        // look at error before using any pad.
        if (kit.error.isNotEmpty())
            return kit;
    }

    return kit;
}

namespace
{
juce::Result writeInto (const juce::File& fresh, const juce::String& name, const std::array<PadToSave, numPads>& pads);
}

juce::Result write (const juce::String& name, const std::array<PadToSave, numPads>& pads)
{
    const auto folder = folderFor (name);

    if (! folder.has_value())
        return juce::Result::fail ("a kit needs a name");

    // A kit of the same name is replaced whole: a fresh folder beside it first, so that a
    // failure leaves the old one as it was.
    const auto fresh = folder->getSiblingFile (folder->getFileName() + ".saving");
    // What an interrupted save left behind would otherwise be mixed into this kit.
    fresh.deleteRecursively();

    if (! fresh.createDirectory())
        return juce::Result::fail ("cannot write in " + kitsFolder().getFullPathName());

    if (const auto written = writeInto (fresh, name, pads); written.failed())
    {
        fresh.deleteRecursively();
        return written;
    }

    // The old folder goes only now because a pad's original may lie inside it and had to be copied
    // first. It must go before the move, which cannot replace a folder that still holds files.
    folder->deleteRecursively();

    if (! fresh.moveFileTo (*folder))
        return juce::Result::fail ("cannot write " + folder->getFullPathName());

    return juce::Result::ok();
}

namespace
{
juce::Result writeInto (const juce::File& fresh, const juce::String& name, const std::array<PadToSave, numPads>& pads)
{
    juce::XmlElement document ("zumbeloKit");
    document.setAttribute ("version", 1);
    document.setAttribute ("name", name.trim());

    for (int k = 0; k < numPads; ++k)
    {
        const auto& pad = pads[(size_t) k];
        auto* element = document.createNewChildElement ("pad");
        element->setAttribute ("number", k + 1);
        element->setAttribute ("name", pad.settings.name);
        element->setAttribute ("note", pad.settings.note);
        element->setAttribute ("pitch", pad.settings.pitch);
        element->setAttribute ("volume", StateBlock::canonicalText (pad.settings.volume));
        element->setAttribute ("choke", pad.settings.chokeGroup);

        const auto addLayer = [&] (const juce::String& fileName, int low, int high, float gain)
        {
            auto* layer = element->createNewChildElement ("layer");
            layer->setAttribute ("file", fileName);
            layer->setAttribute ("low", low);
            layer->setAttribute ("high", high);
            layer->setAttribute ("gain", StateBlock::canonicalText (gain));
        };

        // The original is copied as it is and becomes the pad's one layer over all velocities;
        // pad.layers is then ignored. A pad with neither gets an element without layers.
        if (pad.original.existsAsFile())
        {
            const auto fileName = layerFileName (k, pad.settings.name, 0, pad.original.getFileExtension());

            if (! pad.original.copyFileTo (fresh.getChildFile (fileName)))
                return juce::Result::fail ("cannot copy " + pad.original.getFileName());

            addLayer (fileName, 1, 127, 1.0f);
            continue;
        }

        for (size_t i = 0; i < pad.layers.size(); ++i)
        {
            // Entries of pad.layers must not be null.
            const auto& layer = *pad.layers[i];
            const auto fileName = layerFileName (k, pad.settings.name, i, ".wav");

            if (! writeWav (fresh.getChildFile (fileName), layer))
                return juce::Result::fail ("cannot write " + fileName);

            addLayer (fileName, layer.lowestVelocity, layer.highestVelocity, layer.gain);
        }
    }

    return document.writeTo (fresh.getChildFile ("kit.xml")) ? juce::Result::ok() : juce::Result::fail ("cannot write the kit file");
}
} // namespace
}
