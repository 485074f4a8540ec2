// The processor's pads with sounds of their own: samples loaded or dropped onto pads, user kits
// and Hydrogen kits, how they are saved with a project and restored. Choices are made on the
// message thread; the pad loader's thread reads and decodes the files and installs the finished
// sound under rebuildLock, with the same pointer swap a kit change uses; the message thread then
// shows the result and frees what was replaced.

#include "ZumbeloProcessor.h"
#include "kits/FactoryKits.h"
#include "kits/HydrogenKit.h"
#include "kits/UserKits.h"
#include "state/StateBlock.h"

#include <charconv>

namespace
{
constexpr int maxReferenceLength = 4096;   // a longer path or name in a state is no reference

juce::String padAttribute (const char* prefix, size_t pad)
{
    return prefix + juce::String (pad);
}

juce::String missingName (const juce::String& name)
{
    return "?" + name;
}

std::optional<juce::uint64> readUnsigned (const juce::String& text, int base)
{
    const auto* first = text.toRawUTF8();
    const auto* last = first + text.getNumBytesAsUTF8();
    juce::uint64 value = 0;
    const auto [end, error] = std::from_chars (first, last, value, base);
    return first != last && end == last && error == std::errc() ? std::optional<juce::uint64> (value) : std::nullopt;
}

juce::String hexOf (juce::uint64 value)
{
    return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16);
}

/** The audio files a drop names, in order, up to wanted: a file whose name says it is audio,
    and a folder's audio files by name. */
juce::Array<juce::File> audioFilesIn (const juce::StringArray& paths, const juce::AudioFormatManager& formats, int wanted)
{
    juce::Array<juce::File> files;
    const auto isAudio = [&formats] (const juce::File& f) { return formats.findFormatForFileExtension (f.getFileExtension()) != nullptr; };

    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File item (path);
        auto inside = item.isDirectory() ? item.findChildFiles (juce::File::findFiles, false) : juce::Array<juce::File> { item };
        inside.sort();

        for (const auto& f : inside)
            if (isAudio (f) && files.size() < wanted)
                files.add (f);
    }

    return files;
}
} // namespace

//==============================================================================
void ZumbeloProcessor::chooseFactoryKit (int number)
{
    if (FactoryKit::find (number) == nullptr)
        return;

    {
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
            clearPadSource (k);

        libraryKitName.clear();
    }

    kitNumber = number;
    kits();
}

void ZumbeloProcessor::loadPadSample (int padIndex, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    const juce::ScopedLock rebuilding (rebuildLock);
    ++padGeneration[k];
    showMessage (soundsRate > 0.0 ? "Loading " + file.getFileName() + "..." : juce::String());

    if (soundsRate <= 0.0)
    {
        // Nothing can sound before the host names its rate: the file is taken as it is, and
        // read when the rate comes.
        padSource[k] = PadSource::ofFile (file);
        padMissing[k] = false;
        sourceRate[k] = 0.0;
        padName[k] = padSource[k].name;
        publishTexts();
        return;
    }

    loader.request ({ padIndex, padGeneration[k], PadSource::ofFile (file), soundsRate, true });
}

void ZumbeloProcessor::loadPadSamples (int padIndex, const juce::StringArray& paths)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto files = audioFilesIn (paths, formatManager, numPads - padIndex);

    if (files.isEmpty())
        showMessage ("No audio file in " + juce::File::createFileWithoutCheckingPath (paths[0]).getFileName());

    for (int i = 0; i < files.size() && padIndex + i < numPads; ++i)
        loadPadSample (padIndex + i, files[i]);
}

void ZumbeloProcessor::resetPadToKit (int padIndex)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads) || loadedKit == nullptr)
        return;

    const auto k = (size_t) padIndex;

    {
        const juce::ScopedLock rebuilding (rebuildLock);
        clearPadSource (k);
    }

    padName[k] = loadedKit->padNames[k];
    publishTexts();
    updateReader (padIndex);
}

void ZumbeloProcessor::choosePadInstrument (int padIndex, const juce::String& instrumentName)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    const auto source = padSourceOf (padIndex);

    if (source.kind != PadSource::Kind::hydrogen || ! juce::File::isAbsolutePath (source.location))
        return;

    const auto kit = HydrogenKit::read (juce::File (source.location));
    const auto* instrument = kit.findInstrument (instrumentName);

    if (instrument == nullptr)
    {
        showMessage (kit.error.isNotEmpty() ? kit.name + ": " + kit.error : instrumentName + " is not in the kit");
        return;
    }

    auto chosen = source;
    chosen.part = chosen.name = instrument->name;
    chosen.fingerprint.reset();

    const juce::ScopedLock rebuilding (rebuildLock);
    padSource[k] = chosen;
    padMissing[k] = false;
    sourceRate[k] = 0.0;
    padName[k] = chosen.name;
    publishTexts();
    engine.chokeGroup[k] = kit.chokeGroupOf (*instrument);
    ++padGeneration[k];
    requestPadSound (k, false);
}

juce::StringArray ZumbeloProcessor::padInstruments (int padIndex) const
{
    juce::StringArray names;
    const auto source = padSourceOf (padIndex);

    if (source.kind == PadSource::Kind::hydrogen && juce::File::isAbsolutePath (source.location))
        for (const auto& instrument : HydrogenKit::read (juce::File (source.location)).instruments)
            names.add (instrument.name);

    return names;
}

void ZumbeloProcessor::loadLibraryKit (const KitLibrary::Entry& entry)
{
    std::array<PadSource, numPads> sources;
    std::array<int, numPads> groups {};
    juce::String error;

    if (entry.kind == PadSource::Kind::hydrogen)
    {
        const auto kit = HydrogenKit::read (entry.folder);
        error = kit.error;
        const auto chosen = kit.padInstruments();

        for (size_t k = 0; k < numPads && error.isEmpty(); ++k)
        {
            if (chosen[k] < 0)
                continue;

            const auto& instrument = kit.instruments[(size_t) chosen[k]];
            sources[k] = { PadSource::Kind::hydrogen, entry.folder.getFullPathName(), instrument.name, instrument.name, {} };
            groups[k] = kit.chokeGroupOf (instrument);
        }
    }
    else
    {
        const auto kit = UserKits::read (entry.folder);
        error = kit.error;

        for (size_t k = 0; k < numPads && error.isEmpty(); ++k)
        {
            const auto& pad = kit.pads[k];

            if (pad.layers.empty())
                continue;

            sources[k] = { PadSource::Kind::userKit, entry.folder.getFullPathName(), juce::String ((int) k + 1), pad.name, {} };
            groups[k] = pad.chokeGroup;

            // A user kit brings its pads' notes, pitches and volumes.
            padNoteSetting[k] = pad.note >= lowestPadNote ? pad.note : defaultPadNote[k];
            padNoteName[k] = noteNames[(size_t) (padNoteSetting[k] - lowestPadNote)];

            for (const auto& [index, value] : { std::pair { PluginParameters::Param::pitch ((int) k), (float) pad.pitch },
                                                std::pair { PluginParameters::Param::vol ((int) k), pad.volume } })
                if (auto* parameter = treeState.getParameter (PluginParameters::idOf (index)))
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    if (error.isNotEmpty())
    {
        showMessage (entry.name + ": " + error);
        return;
    }

    {
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            clearPadSource (k);
            padSource[k] = sources[k];
        }

        libraryKitName = entry.name;
    }

    showMessage ({});
    kits();

    // The kit's groups, after kits() gave every pad its factory kit's.
    for (size_t k = 0; k < numPads; ++k)
        engine.chokeGroup[k] = groups[k];
}

juce::Result ZumbeloProcessor::saveUserKit (const juce::String& name)
{
    std::array<UserKits::PadToSave, numPads> pads;

    {
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            auto& pad = pads[k];
            pad.settings.name = padSource[k].isKit() ? padName[k] : padSource[k].name;
            pad.settings.note = padNoteSetting[k];
            pad.settings.pitch = parameters.pit[k].load();
            pad.settings.volume = parameters.vol[k].load();
            pad.settings.chokeGroup = engine.chokeGroup[k].load();

            if (padSource[k].kind == PadSource::Kind::file && ! padMissing[k])
                pad.original = juce::File::createFileWithoutCheckingPath (padSource[k].location);
            else if (const auto* sound = engine.synth[k].getPadSound())
                pad.layers = sound->getLayers();
        }
    }

    const auto result = UserKits::write (name, pads);
    showMessage (result.wasOk() ? "Saved kit " + name.trim() : "Cannot save the kit: " + result.getErrorMessage());
    kitLibrary.scan();
    return result;
}

PadSource ZumbeloProcessor::padSourceOf (int padIndex) const
{
    const juce::ScopedLock rebuilding (rebuildLock);
    return juce::isPositiveAndBelow (padIndex, numPads) ? padSource[(size_t) padIndex] : PadSource();
}

bool ZumbeloProcessor::waitForPadSounds (int timeoutMilliseconds)
{
    return loader.waitUntilIdle (timeoutMilliseconds);
}

//==============================================================================
// Under rebuildLock.

void ZumbeloProcessor::clearPadSource (size_t k)
{
    if (! padSource[k].isKit())
        builtFrom[k] = {};   // what the pad holds is no kit's sound

    padSource[k] = {};
    padMissing[k] = false;
    sourceRate[k] = 0.0;
    ++padGeneration[k];
}

bool ZumbeloProcessor::updateSourcePad (size_t k)
{
    if (padSource[k].isKit())
        return false;

    if (soundsRate > 0.0 && sourceRate[k] != soundsRate)
        requestPadSound (k, false);

    return true;
}

void ZumbeloProcessor::requestPadSound (size_t k, bool keepPadOnFailure)
{
    if (soundsRate > 0.0)
        loader.request ({ (int) k, padGeneration[k], padSource[k], soundsRate, keepPadOnFailure });
}

void ZumbeloProcessor::installPadSound (size_t k, std::vector<PadLayer> layers)
{
    builtFrom[k] = {};
    engine.synth[k].replaceSound (new PadSound (std::move (layers), padNote[k], appliedPitch[k]),
                                  retiredSounds);
}

void ZumbeloProcessor::showMessage (const juce::String& text)
{
    pendingMessage.clear();
    showMessageText (text);
}

//==============================================================================
void ZumbeloProcessor::padSoundLoaded (PadLoader::Result&& result)
{
    // The loader's thread.
    const auto& request = result.request;
    const auto k = (size_t) request.pad;
    auto& sound = result.sound;

    {
        const juce::ScopedLock rebuilding (rebuildLock);

        if (request.generation != padGeneration[k])
            return;   // the pad was given something else meanwhile

        if (sound.error.isNotEmpty())
        {
            // A file's error names it already; a kit's pad says which instrument it was.
            pendingMessage = request.source.kind == PadSource::Kind::file ? sound.error : request.source.name + ": " + sound.error;

            if (request.keepPadOnFailure)
            {
                loadedSoundsUpdater.triggerAsyncUpdate();
                return;
            }

            // A restored source that fails keeps its reference, and the pad stays silent.
            padMissing[k] = true;
            sound.layers.clear();
        }
        else
        {
            padSource[k] = request.source;
            padSource[k].fingerprint = sound.fingerprint;
            padMissing[k] = false;
            pendingMessage = sound.cut ? request.source.name + ": plays its first 10 s" : juce::String();
        }

        sourceRate[k] = request.rate;
        installPadSound (k, std::move (sound.layers));
    }

    loadedSoundsUpdater.triggerAsyncUpdate();
}

void ZumbeloProcessor::showLoadedSounds()
{
    const juce::ScopedLock rebuilding (rebuildLock);
    releaseRetiredSounds();

    if (pendingMessage.isNotEmpty() || displayMessage().startsWith ("Loading"))
        showMessageText (pendingMessage);

    pendingMessage.clear();

    for (size_t k = 0; k < numPads; ++k)
        if (! padSource[k].isKit())
            padName[k] = padMissing[k] ? missingName (padSource[k].name) : padSource[k].name;

    publishTexts();
}

void ZumbeloProcessor::showLibraryKitTexts()
{
    const juce::ScopedLock rebuilding (rebuildLock);
    auto libraryKind = PadSource::Kind::kit;

    for (size_t k = 0; k < numPads; ++k)
    {
        if (padSource[k].isKit())
            continue;

        padName[k] = padMissing[k] ? missingName (padSource[k].name) : padSource[k].name;

        if (padSource[k].kind != PadSource::Kind::file)
            libraryKind = padSource[k].kind;
    }

    if (libraryKind == PadSource::Kind::kit || libraryKitName.isEmpty())
        return;

    setKitTexts (libraryKitName, libraryKind == PadSource::Kind::hydrogen ? "Hydrogen" : "User", {});
}

//==============================================================================
// The saved state: for each pad with a sound of its own, "src<k>" (file, user or hydrogen),
// "path<k>" (the file, or the kit's folder), "part<k>" (the user kit's pad or the Hydrogen
// instrument), and "size<k>" and "sum<k>" once its files were read; "inst<k>" holds its name.
// A project whose pads all play their kit writes none of them.

void ZumbeloProcessor::writePadSources (juce::XmlElement& xml) const
{
    const juce::ScopedLock rebuilding (rebuildLock);

    // A restored document's attributes live on in the tree the save starts from: a pad that plays
    // its kit again, or a reference the restore passed over, must not come back from there.
    xml.removeAttribute ("loadKit");

    for (size_t k = 0; k < numPads; ++k)
    {
        const auto& source = padSource[k];

        for (const auto* prefix : { "src", "path", "part", "size", "sum" })
            xml.removeAttribute (padAttribute (prefix, k));

        if (source.isKit())
            continue;

        xml.setAttribute (padAttribute ("inst", k), source.name);
        xml.setAttribute (padAttribute ("src", k), PadSource::kindName (source.kind));
        xml.setAttribute (padAttribute ("path", k), source.location);

        if (source.part.isNotEmpty())
            xml.setAttribute (padAttribute ("part", k), source.part);

        if (source.fingerprint.has_value())
        {
            xml.setAttribute (padAttribute ("size", k), juce::String (source.fingerprint->size));
            xml.setAttribute (padAttribute ("sum", k), hexOf (source.fingerprint->checksum));
        }
    }
}

void ZumbeloProcessor::readPadSources (const juce::XmlElement& xml)
{
    const juce::ScopedLock rebuilding (rebuildLock);
    bool fromLibrary = false;

    for (size_t k = 0; k < numPads; ++k)
    {
        clearPadSource (k);
        const auto kind = PadSource::kindNamed (xml.getStringAttribute (padAttribute ("src", k)));
        const auto location = xml.getStringAttribute (padAttribute ("path", k));
        const auto part = xml.getStringAttribute (padAttribute ("part", k));

        // An odd reference (none, or a path no file system has) leaves the pad its kit's sound;
        // a relative one is kept, and reported as missing when it is loaded.
        if (! kind.has_value() || location.isEmpty() || location.length() > maxReferenceLength || part.length() > maxReferenceLength
            || (*kind != PadSource::Kind::file && part.isEmpty()))
            continue;

        auto& source = padSource[k];
        source.kind = *kind;
        source.location = location;
        source.part = *kind == PadSource::Kind::file ? juce::String() : part;
        source.name = xml.getStringAttribute (padAttribute ("inst", k));

        if (source.name.isEmpty() || source.name.length() > maxReferenceLength)
            source.name = *kind == PadSource::Kind::file ? juce::File::createFileWithoutCheckingPath (location).getFileNameWithoutExtension()
                                                         : part;

        const auto size = readUnsigned (xml.getStringAttribute (padAttribute ("size", k)), 10);
        const auto sum = readUnsigned (xml.getStringAttribute (padAttribute ("sum", k)), 16);

        if (size.has_value() && sum.has_value() && *size <= (juce::uint64) std::numeric_limits<juce::int64>::max())
            source.fingerprint = PadSource::Fingerprint { (juce::int64) *size, *sum };

        fromLibrary = fromLibrary || *kind != PadSource::Kind::file;
    }

    libraryKitName = fromLibrary ? xml.getStringAttribute ("disKit") : juce::String();
}

void ZumbeloProcessor::loadRequestedKit (const juce::XmlElement& xml)
{
    // "loadKit" names a user or Hydrogen kit by its menu name, as the render tool asks for one;
    // the kit's groups come first, and the choke groups the state names after them.
    const auto name = xml.getStringAttribute ("loadKit");

    if (name.isEmpty() || name.length() > maxReferenceLength)
        return;

    const auto entry = KitLibrary::find (name);

    if (! entry.has_value())
    {
        showMessage ("No kit named " + name.quoted());
        return;
    }

    loadLibraryKit (*entry);

    for (size_t k = 0; k < numPads; ++k)
        if (const auto attribute = padAttribute ("choke", k); xml.hasAttribute (attribute))
            engine.chokeGroup[k] = validChokeGroup (StateBlock::readInteger (xml.getStringAttribute (attribute)));
}
