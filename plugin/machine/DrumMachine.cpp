/*
 * Holds the drum machine's kit, patterns and panel texts together and turns user actions into
 * undoable edits. Pad settings go through editPad() or setPadNotes(), which remember the old and
 * new values; changes of sound go through editKit(), which remembers a snapshot of the whole kit.
 * Loading a kit first sets sources and number in loaded, then loadKit() derives names, choke
 * groups and sounds from them, so groups that differ from the factory kit's must be set after it.
 * Texts are copied to the panel by publishTexts(). Where both are needed, textLock is taken inside
 * loaded.change(), never the other way round.
 */
#include "DrumMachine.h"

#include "beats/BeatFitting.h"
#include "kits/FactoryKits.h"
#include "kits/GeneralMidiMap.h"
#include "kits/HydrogenKit.h"
#include "kits/UserKits.h"
#include "model/NoteName.h"
#include "state/SavedChain.h"
#include "state/SavedPatterns.h"

#include <optional>

namespace
{
juce::String missingName (const juce::String& name)
{
    return "?" + name;
}

// Guards the public methods that take a pad number: with a bad one, setters do nothing and getters
// return a default.
bool isPad (int pad)
{
    return juce::isPositiveAndBelow (pad, DrumMachine::numPads);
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
        // A plain file becomes a list of one, so files and folders share the filter below.
        // Subfolders are not entered, and sorting applies within one folder only: the order of the
        // dropped paths is kept.
        auto inside = item.isDirectory() ? item.findChildFiles (juce::File::findFiles, false) : juce::Array<juce::File> { item };
        inside.sort();

        for (const auto& f : inside)
            if (isAudio (f) && files.size() < wanted)
                files.add (f);
    }

    return files;
}
} // namespace

/** The kit as a saved state holds it, and the kit the user chose last. */
struct DrumMachine::KitSnapshot
{
    juce::XmlElement document { "Zumbelo" };
    // Kept beside the document because playEffectKit() changes the kit number and leaves this one
    // alone, so undo has to bring back both.
    int confirmedKit = factoryKit;
};

DrumMachine::DrumMachine (DrumEngine& e, PluginParameters& p)
    : engine (e), parameters (p)
{
    formatManager.registerBasicFormats();

    for (size_t k = 0; k < numPads; ++k)
        loaded.setNote (k, defaultPadNote[k], noteName (defaultPadNote[k]));

    // loadKit() looks the factory kit up by this number, so it is set first.
    loaded.change ([] (Kit& kit) { kit.number = factoryKit; });
    loadKit();
}

DrumMachine::~DrumMachine() = default;

//==============================================================================
int DrumMachine::kitNumber() const
{
    return loaded.read ([] (const Kit& kit) { return kit.number; });
}

// Differs from kitNumber() while the effect kit plays: it is the kit that playEffectKit (false)
// goes back to.
int DrumMachine::confirmedKitNumber() const
{
    return confirmedKit;
}

void DrumMachine::chooseFactoryKit (int number)
{
    if (const auto* factory = FactoryKit::find (number))
        editKit ("kit " + juce::String (factory->name), [this, number] { loadFactoryKit (number); });
}

void DrumMachine::loadFactoryKit (int number)
{
    // Setting a source without an argument gives the pad back to the factory kit. This has to
    // precede loadKit(), which leaves the groups and names of pads with other sources alone.
    loaded.change ([this, number] (Kit& kit)
    {
        for (size_t k = 0; k < numPads; ++k)
            loaded.setSource (k);

        kit.libraryName.clear();
        kit.number = number;
    });

    confirmedKit = number;
    loadKit();
}

void DrumMachine::stepKit (int step)
{
    // Stepping past either end gives the same number again. The kit is still reloaded, so samples
    // on its pads are cleared, but if nothing differs afterwards editKit() records no step.
    chooseFactoryKit (juce::jlimit (firstKit, lastKit, kitNumber() + step));
}

// Changes only the kit number: confirmedKit and the pads' own sources stay, so switching off
// returns to the kit chosen before with those sounds still in place.
void DrumMachine::playEffectKit (bool on)
{
    const auto number = on ? effectKit : confirmedKit;
    editKit ("kit " + juce::String (FactoryKit::find (number)->name), [this, number]
    {
        loaded.change ([number] (Kit& kit) { kit.number = number; });
        loadKit();
    });
}

void DrumMachine::reloadKit()
{
    editKit ("kit " + panelTexts().kitName, [this] { loadKit(); });
}

void DrumMachine::loadKit()
{
    const auto* factory = FactoryKit::find (kitNumber());

    // With an unknown kit number everything stays as it was, sounds included.
    if (factory == nullptr)
        return;

    // Every pad takes the factory name here, even those with sounds of their own;
    // showLibraryKitTexts() puts theirs back further down.
    loaded.change ([factory] (Kit& kit)
    {
        for (size_t k = 0; k < numPads; ++k)
            kit.pads[k].name = factory->padNames[k];
    });

    setKitTexts (factory->name, factory->machine, factory->index);
    loaded.setFactory (factory);

    // A pad with a sound of its own keeps the group that sound came with.
    for (size_t k = 0; k < numPads; ++k)
        if (padSourceOf ((int) k).isKit())
            loaded.setChokeGroup (k, factory->chokeGroup ((int) k));

    showLibraryKitTexts();   // pads with sounds of their own keep their names
    loaded.rebuildAll();
    // showLibraryKitTexts() publishes only when it replaces the kit title, so the pad names it put
    // back need this call.
    publishTexts();
}

void DrumMachine::loadLibraryKit (const KitLibrary::Entry& entry)
{
    // The entry is captured by value, so redo reads the kit's folder from disk again.
    editKit ("kit " + entry.name, [this, entry] { loadLibraryKitNow (entry); });
}

void DrumMachine::loadLibraryKitNow (const KitLibrary::Entry& entry)
{
    // The kit is gathered in these arrays first and reaches loaded only when it was read without
    // error, so a broken kit leaves the pads and their settings untouched.
    std::array<PadSource, numPads> sources;
    // A pad the library kit does not fill stays at group 0, and the last loop writes that over the
    // group loadKit() gave it.
    std::array<int, numPads> groups {};
    std::array<std::optional<int>, numPads> notes;
    juce::String error;

    if (entry.kind == PadSource::Kind::hydrogen)
    {
        const auto hydrogenKit = HydrogenKit::read (entry.folder);
        error = hydrogenKit.error;
        const auto chosen = hydrogenKit.padInstruments();

        for (size_t k = 0; k < numPads && error.isEmpty(); ++k)
        {
            // A negative index means no instrument for this pad, which then plays the factory
            // kit's sound.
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

            // A user kit's sound is found by its pad number as text, "3" for k = 2, where a
            // Hydrogen sound is found by its instrument's name.
            sources[k] = { PadSource::Kind::userKit, entry.folder.getFullPathName(), juce::String ((int) k + 1), pad.name, {} };
            groups[k] = pad.chokeGroup;

            // A user kit brings its pads' notes, pitches and volumes.
            notes[k] = pad.note >= lowestPadNote ? pad.note : defaultPadNote[k];

            // Hosts take parameter values from 0 to 1, so pitch and volume are converted first.
            // These changes join the kit change in one undo step through the group in editKit().
            for (const auto& [index, value] : { std::pair { PluginParameters::Param::pitch ((int) k), (float) pad.pitch },
                                                std::pair { PluginParameters::Param::vol ((int) k), pad.volume } })
                if (auto* parameter = parameters.treeState.getParameter (PluginParameters::idOf (index)))
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    if (error.isNotEmpty())
    {
        showMessage (entry.name + ": " + error);
        return;
    }

    loaded.change ([&] (Kit& kit)
    {
        for (size_t k = 0; k < numPads; ++k)
        {
            loaded.setSource (k, sources[k]);

            if (notes[k].has_value())
                loaded.setNote (k, *notes[k], noteName (*notes[k]));
        }

        kit.libraryName = entry.name;
    });

    // Comes before loadKit() because showMessage() also discards the loader's waiting message, and
    // one from the loads about to start must not be lost.
    showMessage ({});
    loadKit();

    // The kit's groups, after loadKit() gave every pad its factory kit's.
    for (size_t k = 0; k < numPads; ++k)
        loaded.setChokeGroup (k, groups[k]);
}

juce::Result DrumMachine::saveUserKit (const juce::String& name)
{
    std::array<UserKits::PadToSave, numPads> pads;

    // Collects all pads in one change() so that they belong to the same state of the kit; the slow
    // writing happens after it.
    loaded.change ([&] (const Kit& kit)
    {
        for (size_t k = 0; k < numPads; ++k)
        {
            auto& pad = pads[k];
            const auto& model = kit.pads[k];
            // A missing pad's shown name carries a "?" in front, so the source's plain name is
            // saved instead.
            pad.settings.name = model.source.isKit() ? model.name : model.source.name;
            pad.settings.note = model.note;
            pad.settings.pitch = parameters.pit[k].load();
            pad.settings.volume = parameters.vol[k].load();
            pad.settings.chokeGroup = model.chokeGroup;

            // A sample file that was found is saved by copying it. Other pads, missing files
            // included, are saved from the layers that loaded gives for them.
            if (model.source.kind == PadSource::Kind::file && ! model.missing)
                pad.original = juce::File::createFileWithoutCheckingPath (model.source.location);
            else
                pad.layers = loaded.unshapedLayers (k);
        }
    });

    const auto result = UserKits::write (name, pads);
    showMessage (result.wasOk() ? "Saved kit " + name.trim() : "Cannot save the kit: " + result.getErrorMessage());
    // Makes a newly saved kit appear in the library without a restart.
    kitLibrary.scan();
    return result;
}

void DrumMachine::setKitName (const juce::String& name)
{
    const auto shown = panelTexts();
    setKitTexts (name, shown.machine, shown.kitIndex);
}

void DrumMachine::showLibraryKitTexts()
{
    // Stays at kit unless some pad plays a library sound. If samples have since replaced all of
    // them, the factory title set by loadKit() remains; with sounds of both library kinds, the
    // last such pad decides.
    auto libraryKind = PadSource::Kind::kit;

    const auto libraryName = loaded.change ([&libraryKind] (Kit& kit)
    {
        for (auto& pad : kit.pads)
        {
            if (pad.source.isKit())
                continue;

            pad.name = pad.missing ? missingName (pad.source.name) : pad.source.name;

            if (pad.source.kind != PadSource::Kind::file)
                libraryKind = pad.source.kind;
        }

        return kit.libraryName;
    });

    if (libraryKind == PadSource::Kind::kit || libraryName.isEmpty())
        return;

    setKitTexts (libraryName, libraryKind == PadSource::Kind::hydrogen ? "Hydrogen" : "User", {});
}

//==============================================================================
Kit DrumMachine::kit() const
{
    return loaded.copy();
}

juce::String DrumMachine::padLabel (size_t pad) const
{
    return panelTexts().padNames[pad];
}

template <typename Value, typename Set>
void DrumMachine::editPad (int pad, const juce::String& what, Value before, Value after, Set set)
{
    // An unchanged value makes no undo step. perform() carries the change out as well as recording
    // it, so callers must not set the value themselves.
    if (before != after)
        edits.perform (what + " on " + padLabel ((size_t) pad), [set, pad, after] { set (pad, after); },
                                                                 [set, pad, before] { set (pad, before); });
}

void DrumMachine::setPadNote (int pad, int note)
{
    if (! isPad (pad))
        return;

    auto notes = padNotes();
    notes[(size_t) pad] = note;
    setPadNotes (notes, "note " + juce::String (noteName (note)) + " on " + padLabel ((size_t) pad));
}

std::array<int, DrumMachine::numPads> DrumMachine::padNotes() const
{
    return loaded.read ([] (const Kit& kit)
    {
        std::array<int, numPads> notes {};

        for (size_t k = 0; k < numPads; ++k)
            notes[k] = kit.pads[k].note;

        return notes;
    });
}

// Changes any number of notes as one undo step. A note outside lowestPadNote to highestPadNote is
// ignored and its pad keeps the one it had, while valid notes in the same call still apply.
void DrumMachine::setPadNotes (const std::array<int, numPads>& notes, const juce::String& editName)
{
    const auto set = [this] (const std::array<int, numPads>& wanted)
    {
        const auto now = padNotes();

        for (size_t k = 0; k < numPads; ++k)
            if (wanted[k] != now[k] && wanted[k] >= lowestPadNote && wanted[k] <= highestPadNote)
                loaded.setNote (k, wanted[k], noteName (wanted[k]));

        // The panel shows note names, so undo and redo must publish them too.
        publishTexts();
    };

    const auto before = padNotes();
    auto after = before;

    for (size_t k = 0; k < numPads; ++k)
        if (notes[k] >= lowestPadNote && notes[k] <= highestPadNote)
            after[k] = notes[k];

    // Compared after the filtering above, so a request made up of unusable or unchanged notes
    // leaves no empty step in the history.
    if (after == before)
        return;

    edits.perform (editName, [set, after] { set (after); }, [set, before] { set (before); });
}

// With soundingOnly a missing pad gets an empty name, so that a beat is not fitted to a pad
// without sound; the array keeps one place per pad either way.
std::array<std::string, DrumMachine::numPads> DrumMachine::padNames (bool soundingOnly) const
{
    return loaded.read ([soundingOnly] (const Kit& kit)
    {
        std::array<std::string, numPads> names;

        for (size_t k = 0; k < numPads; ++k)
            if (! (soundingOnly && kit.pads[k].missing))
                names[k] = kit.pads[k].name.toStdString();

        return names;
    });
}

void DrumMachine::useGeneralMidiNotes()
{
    setPadNotes (GeneralMidiMap::notesFor (padNames (false), padNotes()), "General MIDI notes");
}

void DrumMachine::useKitNotes()
{
    setPadNotes (defaultPadNote, "kit notes");
}

void DrumMachine::setChokeGroup (int pad, int group)
{
    // The group is made valid before the comparison in editPad(), so a request that comes down to
    // the present group is no edit.
    if (isPad (pad))
        editPad (pad, "choke group", chokeGroupOf (pad), Pad::validChokeGroup (group),
                 [this] (int k, int g) { loaded.setChokeGroup ((size_t) k, g); });
}

int DrumMachine::chokeGroupOf (int pad) const
{
    return isPad (pad) ? loaded.chokeGroupOf ((size_t) pad) : Pad::noChokeGroup;
}

void DrumMachine::setPadOutput (int pad, PadOutput output)
{
    if (isPad (pad))
        editPad (pad, "output", padOutputOf (pad), output, [this] (int k, PadOutput o) { loaded.setOutput ((size_t) k, o); });
}

void DrumMachine::setEveryPadOutput (PadOutput output)
{
    // Joins the pads' edits into one undo step; pads already at this output add nothing to it.
    const EditHistory::Group everyPad (edits);

    for (int k = 0; k < numPads; ++k)
        setPadOutput (k, output);
}

PadOutput DrumMachine::padOutputOf (int pad) const noexcept
{
    return isPad (pad) ? loaded.outputOf ((size_t) pad) : PadOutput::automatic;
}

void DrumMachine::setPadReversed (int pad, bool reversed)
{
    if (isPad (pad))
        editPad (pad, reversed ? "reverse" : "forwards", isPadReversed (pad), reversed,
                 [this] (int k, bool r) { loaded.setReversed ((size_t) k, r); });
}

bool DrumMachine::isPadReversed (int pad) const
{
    return isPad (pad) && loaded.read ([pad] (const Kit& kit) { return kit.pads[(size_t) pad].reversed; });
}

void DrumMachine::setPadLayerOrder (int pad, LayerOrder order)
{
    if (isPad (pad))
        editPad (pad, "layer order", padLayerOrder (pad), order, [this] (int k, LayerOrder o) { loaded.setLayerOrder ((size_t) k, o); });
}

LayerOrder DrumMachine::padLayerOrder (int pad) const
{
    return isPad (pad) ? loaded.layerOrderOf ((size_t) pad) : LayerOrder::inTurn;
}

PadSource DrumMachine::padSourceOf (int pad) const
{
    return isPad (pad) ? loaded.read ([pad] (const Kit& kit) { return kit.pads[(size_t) pad].source; }) : PadSource();
}

//==============================================================================
void DrumMachine::loadPadSample (int pad, const juce::File& file)
{
    if (! isPad (pad))
        return;

    editKit ("sample " + file.getFileName() + " on " + padLabel ((size_t) pad), [this, pad, file]
    {
        // Without a rate no load is under way, so nothing would ever replace the text.
        // showLoadedSounds() recognises it by the leading word "Loading", so the two must change
        // together.
        showMessage (loaded.rate() > 0.0 ? "Loading " + file.getFileName() + "..." : juce::String());

        if (! loaded.loadFile ((size_t) pad, file))
            publishTexts();
    }, true);
}

void DrumMachine::loadPadSamples (int pad, const juce::StringArray& paths)
{
    if (! isPad (pad))
        return;

    // Files go to consecutive pads and stop at the last one: a drop on pad 5 of 8 takes at most
    // three, for pads 5, 6 and 7.
    const auto files = audioFilesIn (paths, formatManager, numPads - pad);

    if (files.isEmpty())
        showMessage ("No audio file in " + juce::File::createFileWithoutCheckingPath (paths[0]).getFileName());

    const EditHistory::Group drop (edits);

    for (int i = 0; i < files.size() && pad + i < numPads; ++i)
        loadPadSample (pad + i, files[i]);
}

void DrumMachine::resetPadToKit (int pad)
{
    if (! isPad (pad) || loaded.factory() == nullptr)
        return;

    // On redo the name is taken from the factory kit loaded at that moment.
    editKit ("kit sound on " + padLabel ((size_t) pad), [this, k = (size_t) pad]
    {
        loaded.change ([this, k] (Kit& kit)
        {
            loaded.setSource (k);
            kit.pads[k].name = loaded.factory()->padNames[k];
        });

        publishTexts();
        loaded.rebuildPad (k);
    });
}

void DrumMachine::choosePadInstrument (int pad, const juce::String& instrumentName)
{
    if (! isPad (pad))
        return;

    const auto k = (size_t) pad;
    const auto source = padSourceOf (pad);

    if (source.kind != PadSource::Kind::hydrogen || ! juce::File::isAbsolutePath (source.location))
        return;

    // The kit is read before editKit() is entered, because an edit marked as loading is recorded
    // even if it changed nothing: a failed read would otherwise leave a step behind.
    const auto hydrogenKit = HydrogenKit::read (juce::File (source.location));
    const auto* instrument = hydrogenKit.findInstrument (instrumentName);

    if (instrument == nullptr)
    {
        showMessage (hydrogenKit.error.isNotEmpty() ? hydrogenKit.name + ": " + hydrogenKit.error : instrumentName + " is not in the kit");
        return;
    }

    auto chosen = source;
    chosen.part = chosen.name = instrument->name;
    // The fingerprint was copied along with the old source and does not belong to the newly chosen
    // instrument.
    chosen.fingerprint.reset();
    const auto group = hydrogenKit.chokeGroupOf (*instrument);

    editKit ("instrument " + chosen.name + " on " + padLabel (k), [this, k, chosen, group]
    {
        loaded.change ([this, k, &chosen] (Kit& kit)
        {
            loaded.setSource (k, chosen);
            kit.pads[k].name = chosen.name;
        });

        publishTexts();
        loaded.setChokeGroup (k, group);
        loaded.requestSound (k, false);
    }, true);
}

// Reads the Hydrogen kit from disk at each call, so it suits opening a menu, not repainting. Pads
// with other sources give an empty list.
juce::StringArray DrumMachine::padInstruments (int pad) const
{
    juce::StringArray names;
    const auto source = padSourceOf (pad);

    if (source.kind == PadSource::Kind::hydrogen && juce::File::isAbsolutePath (source.location))
        for (const auto& instrument : HydrogenKit::read (juce::File (source.location)).instruments)
            names.add (instrument.name);

    return names;
}

//==============================================================================
void DrumMachine::editKit (const juce::String& name, const std::function<void()>& change, bool loads)
{
    // A change that leaves the kit as it was (the last kit stepped past) is no step; one that
    // loads a sound changes the kit once it is loaded, and is one.
    const EditHistory::Group withParameters (edits);
    // Undo restores this snapshot, while redo simply runs change again; change must therefore
    // capture by value all it needs. The group above takes in parameter changes made on the way.
    const auto before = snapshot();
    change();

    if (loads || ! isSameKit (*before, *snapshot()))
        edits.record (name, change, [this, before] { applySnapshot (*before); });
}

bool DrumMachine::isSameKit (const KitSnapshot& a, const KitSnapshot& b)
{
    // Passing false makes attribute order count as well, which works because both documents come
    // from the same writer.
    return a.confirmedKit == b.confirmedKit && a.document.isEquivalentTo (&b.document, false);
}

std::shared_ptr<const DrumMachine::KitSnapshot> DrumMachine::snapshot() const
{
    auto taken = std::make_shared<KitSnapshot>();
    SavedKit::write (loaded.copy(), loaded.kitChokeGroups(), taken->document);
    taken->confirmedKit = confirmedKit;
    return taken;
}

// Follows restore() for the kit alone: calling restore() itself would clear the very history that
// is being undone, and replace patterns and parameters. It waits for the sounds, so undo returns
// only when they are ready or the wait times out.
void DrumMachine::applySnapshot (const KitSnapshot& taken)
{
    // As a restore does: files gone since leave their pads missing.
    const auto saved = SavedKit::read (taken.document);
    restoreKit (saved);
    rebuildRestoredKit (saved);
    confirmedKit = taken.confirmedKit;
}

//==============================================================================
void DrumMachine::prepare (double rate)
{
    loaded.prepare (rate);
}

bool DrumMachine::waitForPadSounds (int timeoutMilliseconds)
{
    return loaded.waitForSounds (timeoutMilliseconds);
}

void DrumMachine::showLoadedSounds()
{
    loaded.releaseRetiredSounds();
    const auto message = loaded.takeLoaderMessage();

    // An empty message clears a "Loading" text once the load is done but leaves any other text
    // alone.
    if (message.isNotEmpty() || displayMessage().startsWith ("Loading"))
        showMessageText (message);

    // A finished load can change whether a pad is missing, so the "?" is added or removed here.
    loaded.change ([] (Kit& kit)
    {
        for (auto& pad : kit.pads)
            if (! pad.source.isKit())
                pad.name = pad.missing ? missingName (pad.source.name) : pad.source.name;
    });

    publishTexts();
}

//==============================================================================
void DrumMachine::loadFactoryBeat (int patternIndex, const beats::Beat& beat)
{
    if (! juce::isPositiveAndBelow (patternIndex, numPatterns))
        return;

    // Pattern and tempo are undone together.
    EditHistory::Group step (edits);
    bank.edit (patternIndex, beats::patternFor (beat, padNames (true)), "beat " + juce::String (beat.path()));

    // An equal tempo is not set again, so it is not touched by the edit.
    if (! juce::approximatelyEqual (bank.tempo(), beat.tempo))
        bank.setTempo (beat.tempo);
}

void DrumMachine::playClock (bool shouldPlay)
{
    // The clock drives the pattern only with the sequencer parameter on, so starting switches it
    // on first; stopping leaves it on. The gesture calls let the host treat the change as one
    // complete user move.
    if (shouldPlay && ! parameters.isSeq.load())
    {
        auto* seq = parameters.treeState.getParameter (PluginParameters::idOf (PluginParameters::Param::seq));
        seq->beginChangeGesture();
        seq->setValueNotifyingHost (1.0f);
        seq->endChangeGesture();
    }

    engine.clock.running = shouldPlay;
}

bool DrumMachine::isClockPlaying() const
{
    return engine.clock.running.load();
}

Sequencer::Position DrumMachine::playingPosition() const
{
    return engine.playingPosition();
}

//==============================================================================
PanelTexts DrumMachine::panelTexts() const
{
    const juce::ScopedLock reading (textLock);
    return texts;
}

void DrumMachine::setKitTexts (const juce::String& name, const juce::String& machine, const juce::String& index)
{
    // The name is stored in the kit, which is saved, and in the texts, which are shown; both locks
    // are held so that the two agree.
    loaded.change ([&] (Kit& kit)
    {
        const juce::ScopedLock writing (textLock);
        kit.name = name;
        texts.kitName = name;
        texts.machine = machine;
        texts.kitIndex = index;
    });

    publishTexts();
}

void DrumMachine::showMessage (const juce::String& text)
{
    // Throws away a loader message not yet shown, or the next showLoadedSounds() would put that
    // older text over this one.
    loaded.takeLoaderMessage();
    showMessageText (text);
}

void DrumMachine::showMessageText (const juce::String& text)
{
    {
        // The block ends before publishTexts(), which enters loaded before it takes textLock;
        // holding textLock across the call would reverse that order.
        const juce::ScopedLock writing (textLock);
        texts.message = text;
    }

    publishTexts();
}

void DrumMachine::publishTexts()
{
    loaded.change ([this] (const Kit& kit)
    {
        const juce::ScopedLock writing (textLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            texts.padNames[k] = kit.pads[k].name;
            texts.noteNames[k] = kit.pads[k].noteName;
        }
    });

    // JUCE allows synchronous change messages only on the message thread; from elsewhere the
    // message is posted. Both locks are free by now, so a listener can call panelTexts() at once.
    if (juce::MessageManager::existsAndIsCurrentThread())
        textsChanged.sendSynchronousChangeMessage();
    else
        textsChanged.sendChangeMessage();
}

//==============================================================================
void DrumMachine::writeKit (juce::XmlElement& root) const
{
    SavedKit::write (loaded.copy(), loaded.kitChokeGroups(), root);
}

void DrumMachine::writePatterns (juce::XmlElement& root, bool sequencerOn) const
{
    // One copy serves both the test for use and the writing, so they cannot see different
    // patterns.
    const auto patterns = bank.all();
    SavedPatterns::write (patterns, SavedPatterns::isInUse (patterns, sequencerOn), root);
    SavedPatterns::writeTempo (bank.tempo(), root);
    SavedChain::write (bank.chain(), root);
}

void DrumMachine::restore (const juce::XmlElement& root, const std::function<void()>& replaceParameters)
{
    // Old undo steps describe the state being replaced. The order below matters: kit number, notes
    // and names come first, then parameters and patterns, and the sounds last, when the parameters
    // they are played with are in place.
    edits.clear();

    const auto saved = SavedKit::read (root);
    restoreKit (saved);
    replaceParameters();
    bank.restore (SavedPatterns::read (root), SavedPatterns::readTempo (root), SavedChain::read (root));
    rebuildRestoredKit (saved);
}

// For a state without content: parameters, patterns and pad sources stay, and the current kit is
// loaded again.
void DrumMachine::restoreNothing()
{
    edits.clear();
    loadKit();
}

void DrumMachine::restoreKit (const SavedKit::Restored& saved)
{
    loaded.change ([this, &saved] (Kit& kit)
    {
        for (size_t k = 0; k < numPads; ++k)
        {
            auto& pad = kit.pads[k];
            const auto& savedPad = saved.kit.pads[k];
            // The pads answer to their notes once their sounds are made again (rebuildRestoredKit).
            pad.name = savedPad.name;
            pad.note = savedPad.note;
            pad.noteName = savedPad.noteName;
            pad.reversed = savedPad.reversed;
            loaded.setOutput (k, savedPad.output);
            loaded.setLayerOrder (k, savedPad.layerOrder);
        }

        kit.number = saved.kit.number;
    });

    // Replaces only the title; machine and index keep their old text until loadKit() sets them.
    setKitName (saved.kit.name);
}

void DrumMachine::rebuildRestoredKit (const SavedKit::Restored& saved)
{
    // Needs the kit number from restoreKit(), since loadKit() finds the factory kit by it. Sources
    // are set first so that loadKit() can tell which pads have sounds of their own.
    loaded.change ([this, &saved] (Kit& kit)
    {
        for (size_t k = 0; k < numPads; ++k)
            loaded.setSource (k, saved.kit.pads[k].source);

        kit.libraryName = saved.kit.libraryName;
    });

    loadKit();

    // A pad the state names no group for takes its kit's.
    for (size_t k = 0; k < numPads; ++k)
        loaded.setChokeGroup (k, saved.chokeGroups[k].value_or (loaded.kitChokeGroup (k)));

    loadRequestedKit (saved);
    // Blocks until the sounds are made or the time runs out, so a host that renders straight after
    // a restore does not start on silent pads.
    waitForPadSounds();
}

void DrumMachine::loadRequestedKit (const SavedKit::Restored& saved)
{
    // A state may name a user or Hydrogen kit by its menu name, as the render tool asks for one;
    // the kit's groups come first, and the choke groups the state names after them.
    const auto& name = saved.requestedKit;

    if (name.isEmpty())
        return;

    const auto entry = KitLibrary::find (name);

    // The kit rebuilt from the state goes on playing when the name is unknown.
    if (! entry.has_value())
    {
        showMessage ("No kit named " + name.quoted());
        return;
    }

    // Calls the inner method rather than loadLibraryKit(), so that a restore adds no undo step.
    loadLibraryKitNow (*entry);

    for (size_t k = 0; k < numPads; ++k)
        if (const auto group = saved.chokeGroups[k])
            loaded.setChokeGroup (k, *group);
}
