#include "ZumbeloProcessor.h"
#include "editor/ZumbeloEditor.h"
#include "kits/FactoryKits.h"
#include "kits/GeneralMidiMap.h"
#include "kits/SharedLayers.h"
#include "state/SavedPatterns.h"
#include "state/SavedShaping.h"
#include "state/StateBlock.h"
#include "model/NoteName.h"

#include <algorithm>

//==============================================================================
const std::array<int, ZumbeloProcessor::numPads> ZumbeloProcessor::defaultPadNote { 36, 38, 40, 41, 43, 45, 47, 48 };

static_assert (std::atomic<PadOutput>::is_always_lock_free, "the audio thread reads the pads' outputs");

ZumbeloProcessor::OutputSwitching ZumbeloProcessor::outputSwitchingOf (WrapperType wrapper) noexcept
{
    return wrapper == wrapperType_LV2 ? OutputSwitching::none : OutputSwitching::byHost;
}

ZumbeloProcessor::ZumbeloProcessor (Edition editionToMake, OutputSwitching switching)
    : AudioProcessor (outputBuses (editionToMake, switching)),
      edition (editionToMake),
      outputSwitching (switching),
      treeState (*this, &undoManager),
      parameters (treeState)
{
    for (size_t i = 0; i < noteNames.size(); ++i)
        noteNames[i] = noteName (lowestPadNote + (int) i);

    parameters.createAllParameters();
    treeState.state = juce::ValueTree ("Zumbelo");

    reverbMemoryProvider.watch (treeState);

    formatManager.registerBasicFormats();

    for (size_t k = 0; k < numPads; ++k)
    {
        kit.pads[k].note = defaultPadNote[k];
        kit.pads[k].noteName = noteNames[(size_t) (defaultPadNote[k] - lowestPadNote)];
        engine.livePads[k].note = defaultPadNote[k];
    }

    kit.number = factoryKit;
    kits();
    processorLayoutsChanged();
}

ZumbeloProcessor::~ZumbeloProcessor() = default;

void ZumbeloProcessor::ReverbMemoryProvider::watch (juce::AudioProcessorValueTreeState& state)
{
    const auto listenTo = [this, &state] (int index)
    {
        const auto& id = PluginParameters::idOf (index);
        state.addParameterListener (id, this);
        return state.getRawParameterValue (id);
    };

    using Param = PluginParameters::Param;
    reverbOn = listenTo (Param::rev);

    for (size_t t = 0; t < trackOn.size(); ++t)
        trackOn[t] = listenTo (Param::ef3 + (int) t);
}

void ZumbeloProcessor::ReverbMemoryProvider::parameterChanged (const juce::String&, float)
{
    DrumEngine::TrackFlags playable {};

    for (size_t t = 0; t < playable.size(); ++t)
        playable[t] = reverbOn->load() >= 0.5f && trackOn[t]->load() >= 0.5f;

    engine.provideReverbMemory (playable);
}

juce::AudioProcessor::BusesProperties ZumbeloProcessor::outputBuses (Edition edition, OutputSwitching switching)
{
    const auto stereo = juce::AudioChannelSet::stereo();

    if (edition == Edition::stereo)
        return BusesProperties().withOutput ("Output #1", stereo, true);

    // Hosts read bus names once, as they load the plug-in: the pads' outputs are named after the
    // pads of the kit a new instance plays. Only Main is on until the host enables more, except
    // in LV2, which cannot switch outputs: there every port is on and none is marked optional.
    const auto padsOn = switching == OutputSwitching::none;
    auto buses = BusesProperties().withOutput ("Main", stereo, true);

    for (const auto* padName : FactoryKit::find (factoryKit)->padNames)
        buses = buses.withOutput (padName, stereo, padsOn);

    return buses;
}

juce::String ZumbeloProcessor::noteName (int note)
{
    return ::noteName (note);
}

//==============================================================================
const juce::String ZumbeloProcessor::getName() const              { return "Multi Out Synth PlugIn"; }
void ZumbeloProcessor::releaseResources()                          {}
double ZumbeloProcessor::getTailLengthSeconds() const              { return 0.0; }
bool ZumbeloProcessor::acceptsMidi() const                         { return false; }
bool ZumbeloProcessor::producesMidi() const                        { return false; }
bool ZumbeloProcessor::isMidiEffect() const                        { return false; }
bool ZumbeloProcessor::hasEditor() const                           { return true; }
int ZumbeloProcessor::getNumPrograms()                             { return 1; }
int ZumbeloProcessor::getCurrentProgram()                          { return 0; }
void ZumbeloProcessor::setCurrentProgram (int)                     {}
void ZumbeloProcessor::changeProgramName (int, const juce::String&) {}
void ZumbeloProcessor::updateTrackProperties (const TrackProperties&) {}

// Hosts publish the one program as a program list, in which every entry needs a name.
const juce::String ZumbeloProcessor::getProgramName (int index)    { return index == 0 ? "Default" : juce::String(); }

juce::AudioProcessorEditor* ZumbeloProcessor::createEditor()
{
    return new ZumbeloEditor (*this);
}

// Zumbelo lets a host add stereo outputs, which stay silent; Zumbelo Multi has its nine, each of
// which the host may switch on or off.
bool ZumbeloProcessor::canAddBus (bool isInput) const
{
    return edition == Edition::stereo && ! isInput && getBusCount (false) < maxOutputBuses;
}

bool ZumbeloProcessor::canRemoveBus (bool isInput) const
{
    return edition == Edition::stereo && ! isInput && getBusCount (false) >= 2;
}

bool ZumbeloProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto isStereo = [] (const juce::AudioChannelSet& set) { return set == juce::AudioChannelSet::stereo(); };
    const auto isStereoOrOff = [] (const juce::AudioChannelSet& set) { return set == juce::AudioChannelSet::stereo() || set.isDisabled(); };
    const auto& outputs = layout.outputBuses;

    if (edition == Edition::multiOutput)
        return layout.inputBuses.isEmpty()
            && outputs.size() == numPads + 1
            && std::all_of (outputs.begin(), outputs.end(), isStereoOrOff);

    return layout.inputBuses.isEmpty()
        && ! outputs.isEmpty()
        && std::all_of (outputs.begin(), outputs.end(), isStereo);
}

void ZumbeloProcessor::processorLayoutsChanged()
{
    juce::uint32 enabled = 0;

    for (int bus = 0; bus < getBusCount (false); ++bus)
        if (getBus (false, bus)->isEnabled())
            enabled |= 1u << bus;

    enabledOutputs.store (enabled, std::memory_order_release);
}

DrumEngine::PadChannels ZumbeloProcessor::padChannels (int numChannels) const noexcept
{
    const auto enabled = enabledOutputs.load (std::memory_order_acquire);

    // Zumbelo plays every pad in its first pair, as it always has. In Zumbelo Multi, a buffer
    // that does not match the enabled outputs (a host changing them while blocks render) gets
    // every pad in its first pair too, until the two agree again.
    if (edition == Edition::stereo || 2 * juce::countNumberOfBits (enabled) != numChannels)
        return DrumEngine::allOnFirstPair;

    const auto firstChannel = [enabled] (int bus) { return 2 * juce::countNumberOfBits (enabled & ((1u << bus) - 1u)); };
    const auto isOn = [enabled] (int bus) { return (enabled & (1u << bus)) != 0; };
    const auto mainMix = isOn (0) ? 0 : DrumEngine::unheard;

    DrumEngine::PadChannels channels {};

    for (int k = 0; k < numPads; ++k)
        channels[(size_t) k] = playsOnItsOwnOutput ((size_t) k, isOn (k + 1)) ? firstChannel (k + 1) : mainMix;

    return channels;
}

bool ZumbeloProcessor::playsOnItsOwnOutput (size_t pad, bool outputOn) const noexcept
{
    // An LV2 host connects every port whether anyone listens or not: there a pad leaves Main only
    // when it is sent to its own output.
    switch (padOutputs[pad].load (std::memory_order_relaxed))
    {
        case PadOutput::own:        return outputOn;
        case PadOutput::automatic:  return outputOn && outputSwitching == OutputSwitching::byHost;
        case PadOutput::main:       break;
    }

    return false;
}

void ZumbeloProcessor::setPadOutput (int padIndex, PadOutput output)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    const juce::ScopedLock changing (rebuildLock);
    kit.pads[k].output = output;
    padOutputs[k].store (output, std::memory_order_relaxed);
}

PadOutput ZumbeloProcessor::padOutputOf (int padIndex) const noexcept
{
    return juce::isPositiveAndBelow (padIndex, numPads) ? padOutputs[(size_t) padIndex].load (std::memory_order_relaxed)
                                                       : PadOutput::automatic;
}

//==============================================================================
void ZumbeloProcessor::kits()
{
    const auto* factory = FactoryKit::find (kit.number);

    if (factory == nullptr)
        return;

    {
        const juce::ScopedLock changing (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
            kit.pads[k].name = factory->padNames[k];
    }

    setKitTexts (factory->name, factory->machine, factory->index);

    loadedKit = factory;

    // A pad with a sound of its own keeps the group that sound came with.
    for (size_t k = 0; k < numPads; ++k)
        if (padSourceOf ((int) k).isKit())
            setChokeGroup ((int) k, factory->chokeGroup ((int) k));

    showLibraryKitTexts();   // pads with sounds of their own keep their names
    loadKitArray();
}

void ZumbeloProcessor::setChokeGroup (int padIndex, int group)
{
    if (! juce::isPositiveAndBelow (padIndex, numPads))
        return;

    const auto k = (size_t) padIndex;
    const juce::ScopedLock changing (rebuildLock);
    kit.pads[k].chokeGroup = Pad::validChokeGroup (group);
    engine.livePads[k].chokeGroup = kit.pads[k].chokeGroup;
}

int ZumbeloProcessor::chokeGroupOf (int padIndex) const
{
    return juce::isPositiveAndBelow (padIndex, numPads) ? engine.livePads[(size_t) padIndex].chokeGroup.load()
                                                       : DrumEngine::noChokeGroup;
}

int ZumbeloProcessor::kitChokeGroup (size_t padIndex) const
{
    return loadedKit != nullptr ? loadedKit->chokeGroup ((int) padIndex) : DrumEngine::noChokeGroup;
}

std::array<int, ZumbeloProcessor::numPads> ZumbeloProcessor::kitChokeGroups() const
{
    std::array<int, numPads> groups {};

    for (size_t k = 0; k < numPads; ++k)
        groups[k] = kitChokeGroup (k);

    return groups;
}

void ZumbeloProcessor::loadKitArray()
{
    rebuildPadSounds();
    publishTexts();
}

ZumbeloProcessor::PanelTexts ZumbeloProcessor::panelTexts() const
{
    const juce::ScopedLock reading (textLock);
    return texts;
}

void ZumbeloProcessor::setKitTexts (const juce::String& name, const juce::String& machine, const juce::String& index)
{
    {
        const juce::ScopedLock changing (rebuildLock);
        const juce::ScopedLock writing (textLock);
        kit.name = name;
        texts.kitName = name;
        texts.machine = machine;
        texts.kitIndex = index;
    }

    publishTexts();
}

void ZumbeloProcessor::showMessageText (const juce::String& text)
{
    {
        const juce::ScopedLock writing (textLock);
        texts.message = text;
    }

    publishTexts();
}

void ZumbeloProcessor::publishTexts()
{
    {
        const juce::ScopedLock reading (rebuildLock);
        const juce::ScopedLock writing (textLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            texts.padNames[k] = kit.pads[k].name;
            texts.noteNames[k] = kit.pads[k].noteName;
        }
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        textsChanged.sendSynchronousChangeMessage();
    else
        textsChanged.sendChangeMessage();
}

void ZumbeloProcessor::rebuildPadSounds()
{
    // The kit's new layers are made first, side by side, and held here while each pad takes its
    // own from the shared ones.
    std::array<bool, numPads> wanted {};
    std::array<PadSound::SharedLayer, numPads> made;

    {
        const juce::ScopedLock rebuilding (rebuildLock);

        // A pad whose sound is made with a decay of its own makes it itself.
        for (size_t k = 0; k < numPads; ++k)
        {
            const auto build = kitBuildOf (k);
            wanted[k] = kit.pads[k].source.isKit() && ! (builds[k].builtFrom == build) && build.decay == 100;
        }

        if (loadedKit != nullptr && soundsRate > 0.0)
            made = SharedLayers::factoryLayers (*loadedKit, soundsRate, wanted);
    }

    for (int k = 0; k < numPads; ++k)
        updateReader (k);
}

void ZumbeloProcessor::updateReader (int padIndex)
{
    // May be asked from the message thread and from whichever thread restores a state:
    // one pad's rebuilds never overlap.
    const juce::ScopedLock rebuilding (rebuildLock);
    releaseRetiredSounds();

    const auto k = (size_t) padIndex;
    auto& live = engine.livePads[k];
    live.note = kit.pads[k].note;

    if (loadedKit == nullptr || updateSourcePad (k))
        return;

    // Until a host names its rate nothing can sound, and nothing is decoded. The same kit again
    // at the same rate (a restored project) shares what the pad has.
    const auto source = kitBuildOf (k);
    const auto* current = engine.synth[k].getPadSound();
    PadSound::Ptr sound;

    if (current != nullptr && builds[k].builtFrom == source)
        sound = new PadSound (current->getLayers(), live.note, live.appliedPitch);
    else
        sound = makeKitSound (k, soundsRate);

    sound->setDecayMadeIn (! loadedKit->isRecording (padIndex));
    builds[k].builtFrom = source;

    engine.synth[k].replaceSound (sound, retiredSounds);
    releaseRetiredSounds();   // those no voice is playing go at once
}

void ZumbeloProcessor::releaseRetiredSounds()
{
    for (int i = retiredSounds.size(); --i >= 0;)
        if (retiredSounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retiredSounds.remove (i);
}

void ZumbeloProcessor::changenote()
{
    if (! juce::isPositiveAndBelow (selectedPad - 1, numPads))
        return;

    auto notes = padNotes();
    notes[(size_t) (selectedPad - 1)] = menuNote;
    setPadNotes (notes);
}

std::array<int, ZumbeloProcessor::numPads> ZumbeloProcessor::padNotes() const
{
    const juce::ScopedLock reading (rebuildLock);
    std::array<int, numPads> notes {};

    for (size_t k = 0; k < numPads; ++k)
        notes[k] = kit.pads[k].note;

    return notes;
}

void ZumbeloProcessor::setPadNotes (const std::array<int, numPads>& notes)
{
    {
        // The pads' sounds read their notes as numbers: nothing is rebuilt.
        const juce::ScopedLock changing (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            if (notes[k] == kit.pads[k].note || notes[k] < lowestPadNote || notes[k] > highestPadNote)
                continue;

            kit.pads[k].note = notes[k];
            kit.pads[k].noteName = noteNames[(size_t) (notes[k] - lowestPadNote)];
            engine.livePads[k].note = notes[k];
        }
    }

    publishTexts();
}

void ZumbeloProcessor::useGeneralMidiNotes()
{
    std::array<std::string, numPads> names;

    {
        const juce::ScopedLock reading (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
            names[k] = kit.pads[k].name.toStdString();
    }

    setPadNotes (GeneralMidiMap::notesFor (names, padNotes()));
}

void ZumbeloProcessor::useKitNotes()
{
    setPadNotes (defaultPadNote);
}

//==============================================================================
void ZumbeloProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock);
    inputMidi.ensureSize (DrumEngine::reservedMidiBytes);

    // Each layer is converted to the host's rate once, here, so that a voice at pitch 0 reads
    // it frame for frame. No block renders while a host prepares.
    {
        const juce::ScopedLock rebuilding (rebuildLock);

        if (sampleRate != soundsRate)
        {
            soundsRate = sampleRate;
            rebuildPadSounds();
        }
    }

    // The pads' own files are converted by the loader; the first block plays them. From now on
    // a recipe pad whose decay moves is made again.
    waitForPadSounds();
    remaker.start();
}

void ZumbeloProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    buffer.clear();

    if (! engine.isPrepared() || buffer.getNumChannels() == 0)
    {
        midi.clear();
        return;
    }

    // The merged copy takes the keyboard's notes, so the host's buffer never has to grow.
    inputMidi.clear();
    inputMidi.addEvents (midi, 0, numSamples, 0);
    keyboardState.processNextMidiBuffer (inputMidi, 0, numSamples, true);
    engine.render (buffer, inputMidi, padChannels (buffer.getNumChannels()), hostTransport());

    midi.clear();
}

Transport ZumbeloProcessor::hostTransport() noexcept
{
    Transport transport;

    if (! parameters.isSeq.load (std::memory_order_relaxed))
        return transport;

    const auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    // A host that gives no position this block is taken to play on as it did.
    if (! position.hasValue())
    {
        transport.playing = hostWasPlaying;
        return transport;
    }

    transport.playing = hostWasPlaying = position->getIsPlaying();
    transport.looping = position->getIsLooping();

    if (const auto ppq = position->getPpqPosition())
    {
        transport.hasPosition = true;
        transport.ppq = *ppq;
    }

    if (const auto bpm = position->getBpm())
        transport.bpm = *bpm;

    if (const auto signature = position->getTimeSignature())
    {
        transport.numerator = signature->numerator;
        transport.denominator = signature->denominator;
    }

    if (const auto loop = position->getLoopPoints())
    {
        transport.loopStart = loop->ppqStart;
        transport.loopEnd = loop->ppqEnd;
    }

    return transport;
}

//==============================================================================
SavedPatterns::Bank ZumbeloProcessor::patternBank() const
{
    SavedPatterns::Bank bank;

    for (size_t i = 0; i < bank.size(); ++i)
        bank[i] = engine.patterns.load ((int) i);

    return bank;
}

void ZumbeloProcessor::setPatternBank (const SavedPatterns::Bank& bank)
{
    for (size_t i = 0; i < bank.size(); ++i)
        engine.patterns.store ((int) i, bank[i]);
}

Pattern ZumbeloProcessor::pattern (int index) const
{
    return engine.patterns.load (index);
}

void ZumbeloProcessor::setPattern (int index, const Pattern& newPattern)
{
    engine.patterns.store (index, newPattern);
}

double ZumbeloProcessor::clockTempo() const
{
    return engine.clock.tempo.load();
}

void ZumbeloProcessor::setClockTempo (double bpm)
{
    engine.clock.tempo = juce::jlimit (ClockTempo::lowest, ClockTempo::highest, bpm);
}

void ZumbeloProcessor::playClock (bool shouldPlay)
{
    if (shouldPlay && ! parameters.isSeq.load())
    {
        auto* seq = treeState.getParameter (PluginParameters::idOf (PluginParameters::Param::seq));
        seq->beginChangeGesture();
        seq->setValueNotifyingHost (1.0f);
        seq->endChangeGesture();
    }

    engine.clock.running = shouldPlay;
}

bool ZumbeloProcessor::isClockPlaying() const
{
    return engine.clock.running.load();
}

Sequencer::Position ZumbeloProcessor::playingPosition() const
{
    return engine.playingPosition();
}

Kit ZumbeloProcessor::copyOfKit() const
{
    const juce::ScopedLock rebuilding (rebuildLock);
    return kit;
}

void ZumbeloProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = treeState.copyState().createXml();
    SavedKit::write (copyOfKit(), kitChokeGroups(), *xml);
    StateBlock::writeParameterValues (*xml, treeState);
    SavedShaping::removeDefaults (*xml);

    const auto patterns = patternBank();
    SavedPatterns::write (patterns, SavedPatterns::isInUse (patterns, parameters.isSeq.load()), *xml);
    SavedPatterns::writeTempo (clockTempo(), *xml);

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void ZumbeloProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlock::readDocument (data, sizeInBytes);

    if (xml == nullptr)
        return;

    if (xml->getTagName().equalsIgnoreCase (treeState.state.getType().toString()))
    {
        StateBlock::canonicaliseValues (*xml);
        SavedPatterns::addUnusedSequencerParameters (*xml);
        SavedShaping::addMissingDefaults (*xml);
        StateBlock::addMissingParameters (*xml, treeState);
        auto restored = juce::ValueTree::fromXml (*xml);

        if (! StateBlock::savesReadably (restored))
            return;

        const auto saved = SavedKit::read (*xml);
        restoreKit (saved);
        treeState.replaceState (restored);
        setPatternBank (SavedPatterns::read (*xml));
        setClockTempo (SavedPatterns::readTempo (*xml));
        rebuildRestoredKit (saved);
        return;
    }

    kits();
}

void ZumbeloProcessor::restoreKit (const SavedKit::Restored& saved)
{
    {
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            auto& pad = kit.pads[k];
            const auto& savedPad = saved.kit.pads[k];
            pad.name = savedPad.name;
            pad.note = savedPad.note;
            pad.noteName = savedPad.noteName;
            pad.reversed = savedPad.reversed;
            setPadOutput ((int) k, savedPad.output);
            setPadLayerOrder ((int) k, savedPad.layerOrder);
        }

        kit.number = saved.kit.number;
    }

    setKitName (saved.kit.name);
}

void ZumbeloProcessor::rebuildRestoredKit (const SavedKit::Restored& saved)
{
    {
        const juce::ScopedLock rebuilding (rebuildLock);

        for (size_t k = 0; k < numPads; ++k)
        {
            setPadSource (k, saved.kit.pads[k].source);
        }

        kit.libraryName = saved.kit.libraryName;
    }

    kits();

    // A pad the state names no group for takes its kit's.
    for (size_t k = 0; k < numPads; ++k)
        setChokeGroup ((int) k, saved.chokeGroups[k].value_or (kitChokeGroup (k)));

    loadRequestedKit (saved);
    waitForPadSounds();
}
