// The processor's pads with sounds of their own: samples loaded or dropped onto pads, user kits
// and Hydrogen kits, and restoring those a project names. Choices are made on the
// message thread; the pad loader's thread reads and decodes the files and installs the finished
// sound under rebuildLock, with the same pointer swap a kit change uses; the message thread then
// shows the result and frees what was replaced.

#include "ZumbeloProcessor.h"
#include "kits/FactoryKits.h"
#include "kits/HydrogenKit.h"
#include "kits/SampleLoading.h"
#include "kits/UserKits.h"

#include <optional>

namespace
{
// The question mark marks a pad whose source could not be loaded. It goes into the shown name
// only; source.name stays as it was, so it can still be saved and matched.
juce::String missingName (const juce::String& name)
{
    return "?" + name;
}

/** The audio files a drop names, in order, up to wanted: a file whose name says it is audio,
    and a folder's audio files by name. */
juce::Array<juce::File> audioFilesIn (const juce::StringArray& paths, const juce::AudioFormatManager& formats, int wanted)
{
    juce::Array<juce::File> files;
    // Judged by the extension alone, without opening the file, so a damaged file passes here and
    // can only fail later, when the loader reads it.
    const auto isAudio = [&formats] (const juce::File& f) { return formats.findFormatForFileExtension (f.getFileExtension()) != nullptr; };

    for (const auto& path : paths)
    {
        // juce::File expects an absolute path, so dropped text of any other sort is passed over
        // before a File is made from it.
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File item (path);
        // A folder is searched one level deep, without its subfolders, and a single file becomes a
        // list of one so that both share the loop below. The sort is within one dropped item; the
        // items themselves keep the order of the drop.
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
        // One lock spans all the pads, so the loader cannot install a sound halfway through the
        // change. It is released before kits() is called below.
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
            setPadSource (k);

        kit.libraryName.clear();
        kit.number = number;
    }

    kits();
}

void ZumbeloProcessor::loadPadSample (int padIndex, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    const juce::ScopedLock rebuilding (rebuildLock);
    // Raised before the request is made, so the result of an earlier choice no longer matches and
    // is dropped: of several quick choices, the last one lands.
    ++builds[k].generation;
    showMessage (soundsRate > 0.0 ? "Loading " + file.getFileName() + "..." : juce::String());

    if (soundsRate <= 0.0)
    {
        // Nothing can sound before the host names its rate: the file is taken as it is, and
        // read when the rate comes.
        setPadSource (k, PadSource::ofFile (file));
        kit.pads[k].name = kit.pads[k].source.name;
        publishTexts();
        return;
    }

    // The final true is keepPadOnFailure: the pad keeps its present source and sound until
    // padSoundLoaded succeeds, and a file that cannot be read changes nothing but the message.
    loader.request ({ padIndex, builds[k].generation, PadSource::ofFile (file), soundsRate, true });
}

void ZumbeloProcessor::loadPadSamples (int padIndex, const juce::StringArray& paths)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    // The files fill the pads from this one upwards. With eight pads, a drop on index 5 asks for 3
    // files at most, and further files are ignored.
    const auto files = audioFilesIn (paths, formatManager, numPads - padIndex);

    if (files.isEmpty())
        showMessage ("No audio file in " + juce::File::createFileWithoutCheckingPath (paths[0]).getFileName());

    for (int i = 0; i < files.size() && padIndex + i < numPads; ++i)
        loadPadSample (padIndex + i, files[i]);
}

// The loaded kit supplies the name to put back, so nothing happens while there is none. Calling
// setPadSource without a source returns the pad to the kit and voids a load still in progress.
void ZumbeloProcessor::resetPadToKit (int padIndex)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads) || loadedKit == nullptr)
        return;

    const auto k = (size_t) padIndex;

    {
        const juce::ScopedLock rebuilding (rebuildLock);
        setPadSource (k);
        kit.pads[k].name = loadedKit->padNames[k];
    }

    publishTexts();
    updateReader (padIndex);
}

void ZumbeloProcessor::choosePadInstrument (int padIndex, const juce::String& instrumentName)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    // A copy taken under the lock, so that the kit can be read from disk below without holding up
    // the loader's thread, which needs rebuildLock to install a sound.
    const auto source = padSourceOf (padIndex);

    if (source.kind != PadSource::Kind::hydrogen || ! juce::File::isAbsolutePath (source.location))
        return;

    const auto hydrogenKit = HydrogenKit::read (juce::File (source.location));
    const auto* instrument = hydrogenKit.findInstrument (instrumentName);

    if (instrument == nullptr)
    {
        showMessage (hydrogenKit.error.isNotEmpty() ? hydrogenKit.name + ": " + hydrogenKit.error : instrumentName + " is not in the kit");
        return;
    }

    // The kind and location stay, and only the instrument changes. The old fingerprint belongs to
    // the former instrument's sound, so it is emptied; padSoundLoaded stores the new one.
    auto chosen = source;
    chosen.part = chosen.name = instrument->name;
    chosen.fingerprint.reset();

    const juce::ScopedLock rebuilding (rebuildLock);
    setPadSource (k, chosen);
    kit.pads[k].name = chosen.name;
    publishTexts();
    setChokeGroup ((int) k, hydrogenKit.chokeGroupOf (*instrument));
    // With false, a failed load marks the pad missing, as its source already names the new
    // instrument. Before a rate is known nothing is requested; updateSourcePad asks later, because
    // setPadSource has zeroed sourceRate.
    requestPadSound (k, false);
}

// Reads the kit from disk again at each call. A pad without a Hydrogen source gives an empty list.
juce::StringArray ZumbeloProcessor::padInstruments (int padIndex) const
{
    juce::StringArray names;
    const auto source = padSourceOf (padIndex);

    if (source.kind == PadSource::Kind::hydrogen && juce::File::isAbsolutePath (source.location))
        for (const auto& instrument : HydrogenKit::read (juce::File (source.location)).instruments)
            names.add (instrument.name);

    return names;
}

// Works in two stages: the kit is first read into local arrays, then put on the pads under one
// lock, so a kit that cannot be read leaves the pads as they were.
void ZumbeloProcessor::loadLibraryKit (const KitLibrary::Entry& entry)
{
    std::array<PadSource, numPads> sources;
    std::array<int, numPads> groups {};
    // An empty entry leaves the pad's note alone, as happens for Hydrogen kits and for the empty
    // pads of a user kit.
    std::array<std::optional<int>, numPads> notes;
    juce::String error;

    if (entry.kind == PadSource::Kind::hydrogen)
    {
        const auto hydrogenKit = HydrogenKit::read (entry.folder);
        error = hydrogenKit.error;
        const auto chosen = hydrogenKit.padInstruments();

        for (size_t k = 0; k < numPads && error.isEmpty(); ++k)
        {
            // A negative index means no instrument for this pad: its entry stays a default
            // PadSource and its choke group 0.
            if (chosen[k] < 0)
                continue;

            const auto& instrument = hydrogenKit.instruments[(size_t) chosen[k]];
            sources[k] = { PadSource::Kind::hydrogen, entry.folder.getFullPathName(), instrument.name, instrument.name, {} };
            groups[k] = hydrogenKit.chokeGroupOf (instrument);
        }
    }
    else
    {
        const auto userKit = UserKits::read (entry.folder);
        error = userKit.error;

        for (size_t k = 0; k < numPads && error.isEmpty(); ++k)
        {
            const auto& pad = userKit.pads[k];

            if (pad.layers.empty())
                continue;

            sources[k] = { PadSource::Kind::userKit, entry.folder.getFullPathName(), juce::String ((int) k + 1), pad.name, {} };
            groups[k] = pad.chokeGroup;

            // A user kit brings its pads' notes, pitches and volumes.
            notes[k] = pad.note >= lowestPadNote ? pad.note : defaultPadNote[k];

            // The host takes values from 0 to 1, hence the conversion: a pitch of 3 in the range
            // -6 to 6 is sent as 0.75.
            for (const auto& [index, value] : { std::pair { PluginParameters::Param::pitch ((int) k), (float) pad.pitch },
                                                std::pair { PluginParameters::Param::vol ((int) k), pad.volume } })
                if (auto* parameter = treeState.getParameter (PluginParameters::idOf (index)))
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    // An error keeps both loops above from running at all, so no parameter has been changed by the
    // time this returns.
    if (error.isNotEmpty())
    {
        showMessage (entry.name + ": " + error);
        return;
    }

    {
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            setPadSource (k, sources[k]);

            if (notes[k].has_value())
            {
                kit.pads[k].note = *notes[k];
                kit.pads[k].noteName = noteNames[(size_t) (*notes[k] - lowestPadNote)];
            }
        }

        kit.libraryName = entry.name;
    }

    showMessage ({});
    kits();

    // The kit's groups, after kits() gave every pad its factory kit's.
    for (size_t k = 0; k < numPads; ++k)
        setChokeGroup ((int) k, groups[k]);
}

juce::Result ZumbeloProcessor::saveUserKit (const juce::String& name)
{
    std::array<UserKits::PadToSave, numPads> pads;

    {
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            auto& pad = pads[k];
            // A pad with its own source is saved under the source's name, because the shown name
            // may carry the question mark of a missing sound.
            pad.settings.name = kit.pads[k].source.isKit() ? kit.pads[k].name : kit.pads[k].source.name;
            pad.settings.note = kit.pads[k].note;
            pad.settings.pitch = parameters.pit[k].load();
            pad.settings.volume = parameters.vol[k].load();
            pad.settings.chokeGroup = kit.pads[k].chokeGroup;

            // A file that loaded is handed over as the original file. Kit pads, library pads and
            // missing files are saved from the layers in memory instead.
            if (kit.pads[k].source.kind == PadSource::Kind::file && ! kit.pads[k].missing)
                pad.original = juce::File::createFileWithoutCheckingPath (kit.pads[k].source.location);
            else
                pad.layers = unshapedLayers (k);
        }
    }

    // Written after the lock is released, so the loader can go on installing sounds during the
    // disk work. The library is scanned again whether or not the write succeeded.
    const auto result = UserKits::write (name, pads);
    showMessage (result.wasOk() ? "Saved kit " + name.trim() : "Cannot save the kit: " + result.getErrorMessage());
    kitLibrary.scan();
    return result;
}

PadSource ZumbeloProcessor::padSourceOf (int padIndex) const
{
    const juce::ScopedLock rebuilding (rebuildLock);
    return juce::isPositiveAndBelow (padIndex, numPads) ? kit.pads[(size_t) padIndex].source : PadSource();
}

// The result tells only whether the loader finished in time; outstanding decays are remade either
// way.
bool ZumbeloProcessor::waitForPadSounds (int timeoutMilliseconds)
{
    // Decays the remaker has not come to yet are made here and now.
    const auto loaded = loader.waitUntilIdle (timeoutMilliseconds);

    while (remakeNextDecay())
        ;

    return loaded;
}

//==============================================================================
// Under rebuildLock.

void ZumbeloProcessor::setPadSource (size_t k, const PadSource& source)
{
    // This tests the source being replaced, so it has to come before the assignment below.
    if (! kit.pads[k].source.isKit())
        builds[k].builtFrom = {};   // what the pad holds is no kit's sound

    kit.pads[k].source = source;
    kit.pads[k].missing = false;
    // Zero never equals a positive soundsRate, so the next updateSourcePad requests the sound. The
    // new generation makes padSoundLoaded discard results for the former source.
    builds[k].sourceRate = 0.0;
    ++builds[k].generation;
}

// Returns true for a pad with a source of its own, whether or not a load was needed, and false for
// a pad that takes its sound from the kit. A change of host rate shows up here as a mismatch and
// causes a reload.
bool ZumbeloProcessor::updateSourcePad (size_t k)
{
    if (kit.pads[k].source.isKit())
        return false;

    if (soundsRate > 0.0 && builds[k].sourceRate != soundsRate)
        requestPadSound (k, false);

    return true;
}

void ZumbeloProcessor::requestPadSound (size_t k, bool keepPadOnFailure)
{
    // The generation is passed on as it stands, not raised: the request belongs to the source the
    // pad already has.
    if (soundsRate > 0.0)
        loader.request ({ (int) k, builds[k].generation, kit.pads[k].source, soundsRate, keepPadOnFailure });
}

void ZumbeloProcessor::installPadSound (size_t k, std::vector<PadLayer> layers)
{
    if (kit.pads[k].reversed)
        for (auto& layer : layers)
            layer = SampleLoading::reversed (layer);

    builds[k].builtFrom = {};
    builds[k].sourceReversed = kit.pads[k].reversed;
    const auto& live = engine.livePads[k];
    // The new sound takes over the pad's current note and pitch. The old one goes to retiredSounds
    // and is released later by showLoadedSounds, on the message thread.
    engine.synth[k].replaceSound (new PadSound (std::move (layers), live.note, live.appliedPitch), retiredSounds);
}

void ZumbeloProcessor::showMessage (const juce::String& text)
{
    // A loader message still waiting is dropped, so that it cannot replace this newer text when
    // showLoadedSounds runs.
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

        // For example, a request made at generation 4 is ignored once a new choice has raised the
        // pad to 5.
        if (request.generation != builds[k].generation)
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
            kit.pads[k].missing = true;
            sound.layers.clear();
        }
        else
        {
            kit.pads[k].source = request.source;
            kit.pads[k].source.fingerprint = sound.fingerprint;
            kit.pads[k].missing = false;
            pendingMessage = sound.cut ? request.source.name + ": plays its first 10 s" : juce::String();
        }

        // Set after a failure too, so updateSourcePad does not request a missing sound again until
        // the rate changes.
        builds[k].sourceRate = request.rate;
        installPadSound (k, std::move (sound.layers));
    }

    loadedSoundsUpdater.triggerAsyncUpdate();
}

void ZumbeloProcessor::showLoadedSounds()
{
    const juce::ScopedLock rebuilding (rebuildLock);
    releaseRetiredSounds();

    // A "Loading" text is replaced even by an empty message, which is how it disappears after a
    // load without remarks.
    if (pendingMessage.isNotEmpty() || displayMessage().startsWith ("Loading"))
        showMessageText (pendingMessage);

    pendingMessage.clear();

    for (size_t k = 0; k < numPads; ++k)
        if (! kit.pads[k].source.isKit())
            kit.pads[k].name = kit.pads[k].missing ? missingName (kit.pads[k].source.name) : kit.pads[k].source.name;

    publishTexts();
}

void ZumbeloProcessor::showLibraryKitTexts()
{
    const juce::ScopedLock rebuilding (rebuildLock);
    // Stays at kit unless some pad has a user or Hydrogen source. Single files do not count, so a
    // factory kit with a few dropped samples keeps its own texts.
    auto libraryKind = PadSource::Kind::kit;

    for (size_t k = 0; k < numPads; ++k)
    {
        if (kit.pads[k].source.isKit())
            continue;

        kit.pads[k].name = kit.pads[k].missing ? missingName (kit.pads[k].source.name) : kit.pads[k].source.name;

        if (kit.pads[k].source.kind != PadSource::Kind::file)
            libraryKind = kit.pads[k].source.kind;
    }

    if (libraryKind == PadSource::Kind::kit || kit.libraryName.isEmpty())
        return;

    setKitTexts (kit.libraryName, libraryKind == PadSource::Kind::hydrogen ? "Hydrogen" : "User", {});
}

void ZumbeloProcessor::loadRequestedKit (const SavedKit::Restored& saved)
{
    // A state may name a user or Hydrogen kit by its menu name, as the render tool asks for one;
    // the kit's groups come first, and the choke groups the state names after them.
    const auto& name = saved.requestedKit;

    if (name.isEmpty())
        return;

    const auto entry = KitLibrary::find (name);

    if (! entry.has_value())
    {
        showMessage ("No kit named " + name.quoted());
        return;
    }

    loadLibraryKit (*entry);

    // Only the groups the state names are set; the other pads keep those loadLibraryKit has just
    // given them.
    for (size_t k = 0; k < numPads; ++k)
        if (const auto group = saved.chokeGroups[k])
            setChokeGroup ((int) k, *group);
}
