#include "ZumbeloProcessor.h"
#include "kits/FactoryKits.h"
#include "state/SavedPatterns.h"
#include "state/SavedShaping.h"
#include "state/StateBlock.h"

#include <algorithm>

ZumbeloProcessor::OutputSwitching ZumbeloProcessor::outputSwitchingOf (WrapperType wrapper) noexcept
{
    return wrapper == wrapperType_LV2 ? OutputSwitching::none : OutputSwitching::byHost;
}

ZumbeloProcessor::ZumbeloProcessor (Edition editionToMake, OutputSwitching switching)
    : AudioProcessor (outputBuses (editionToMake, switching)),
      edition (editionToMake),
      outputSwitching (switching),
      treeState (*this, nullptr),
      parameters (treeState)
{
    parameters.createAllParameters();
    treeState.state = juce::ValueTree ("Zumbelo");

    reverbMemoryProvider.watch (treeState);
    drums.history().watch (getParameters());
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

    for (const auto* padName : FactoryKit::find (DrumMachine::factoryKit)->padNames)
        buses = buses.withOutput (padName, stereo, padsOn);

    return buses;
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
    switch (engine.livePads[pad].output.load (std::memory_order_relaxed))
    {
        case PadOutput::own:        return outputOn;
        case PadOutput::automatic:  return outputOn && outputSwitching == OutputSwitching::byHost;
        case PadOutput::main:       break;
    }

    return false;
}

//==============================================================================
void ZumbeloProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock);
    inputMidi.ensureSize (DrumEngine::reservedMidiBytes);
    drums.prepare (sampleRate);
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
void ZumbeloProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = treeState.copyState().createXml();
    drums.writeKit (*xml);
    StateBlock::writeParameterValues (*xml, treeState);
    SavedShaping::removeDefaults (*xml);
    drums.writePatterns (*xml, parameters.isSeq.load());

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void ZumbeloProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlock::readDocument (data, sizeInBytes);

    if (xml == nullptr)
        return;

    if (! xml->getTagName().equalsIgnoreCase (treeState.state.getType().toString()))
    {
        drums.restoreNothing();
        return;
    }

    StateBlock::canonicaliseValues (*xml);
    SavedPatterns::addUnusedSequencerParameters (*xml);
    SavedShaping::addMissingDefaults (*xml);
    StateBlock::addMissingParameters (*xml, treeState);
    auto restored = juce::ValueTree::fromXml (*xml);

    if (StateBlock::savesReadably (restored))
        drums.restore (*xml, [this, &restored] { treeState.replaceState (restored); });
}
