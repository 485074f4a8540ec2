/*
 * Adapts a ClapInstance to JUCE's plug-in interface. load opens the file, makes an output bus for
 * each port and a JUCE parameter for each CLAP one, then activates the plug-in. Parameter changes
 * are queued in pendingChanges, and processBlock sends them ahead of the block's MIDI, together
 * with the play head's position turned into a CLAP transport. State passes through as the
 * plug-in's own bytes, after which the parameters read their values back.
 */
#include "ClapPluginInstance.h"

#include <clap/ext/audio-ports.h>

#include <cmath>

namespace zumbelo
{
namespace
{
// CLAP counts beats in fixed point, with 2^31 steps to a quarter: 1.5 quarters become 3221225472.
clap_beattime beatTime (double quarters)
{
    return (clap_beattime) std::llround (quarters * (double) CLAP_BEATTIME_FACTOR);
}

/** The play head's position, as a CLAP host shows its transport. */
clap_event_transport_t transportOf (const juce::AudioPlayHead::PositionInfo& position)
{
    // Starts as zeros, and each part that the play head knows sets its flag along with its fields,
    // so the plug-in can tell a missing tempo from a tempo of 0.
    clap_event_transport_t t {};
    t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };

    if (position.getIsPlaying())
        t.flags |= CLAP_TRANSPORT_IS_PLAYING;

    if (const auto bpm = position.getBpm())
    {
        t.flags |= CLAP_TRANSPORT_HAS_TEMPO;
        t.tempo = *bpm;
    }

    // The bar's start and number fall back to 0 where the play head gives only a position.
    if (const auto ppq = position.getPpqPosition())
    {
        t.flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
        t.song_pos_beats = beatTime (*ppq);
        t.bar_start = beatTime (position.getPpqPositionOfLastBarStart().orFallback (0.0));
        t.bar_number = (int32_t) position.getBarCount().orFallback (0);
    }

    // Loop points alone aren't enough: they may be set while looping is off, and the flag would
    // then make the plug-in follow a loop that isn't played.
    if (const auto loop = position.getLoopPoints(); loop.hasValue() && position.getIsLooping())
    {
        t.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
        t.loop_start_beats = beatTime (loop->ppqStart);
        t.loop_end_beats = beatTime (loop->ppqEnd);
    }

    if (const auto signature = position.getTimeSignature())
    {
        t.flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        t.tsig_num = (uint16_t) signature->numerator;
        t.tsig_denom = (uint16_t) signature->denominator;
    }

    return t;
}
} // namespace

//==============================================================================
/** A parameter of the plug-in: its value from 0 to 1 spans the CLAP range linearly. */
class ClapPluginInstance::Parameter : public juce::HostedAudioProcessorParameter
{
public:
    // The info is copied, as the caller's is a local of its loop. The value is read through
    // owner.clap, which must be set by then.
    Parameter (ClapPluginInstance& o, const clap_param_info_t& i) : owner (o), info (i)
    {
        readValue();
    }

    juce::String getParameterID() const override   { return juce::String (info.id); }

    /** Takes the plug-in's value again, as after its state changed. */
    void readValue()
    {
        // The default stands where the plug-in gives no value.
        double plainValue = info.default_value;
        owner.clap->params()->get_value (owner.clap->plugin, info.id, &plainValue);
        value = normalised (plainValue);
    }

    float getValue() const override   { return value; }

    void setValue (float newValue) override
    {
        // The value changes at once, so getValue agrees with the host straight away, while the
        // plug-in hears of it with the next block. Sample 0 puts the change on that block's start.
        value = newValue;
        owner.pendingChanges.push_back ({ 0, ClapEvent::Kind::parameter, 0, plain (newValue), info.id });
    }

    float getDefaultValue() const override   { return normalised (info.default_value); }
    juce::String getName (int maximumLength) const override   { return juce::String (info.name).substring (0, maximumLength); }
    juce::String getLabel() const override   { return {}; }

    juce::String getText (float normalisedValue, int maximumLength) const override
    {
        // Zeroed, so that a value the plug-in can't put into words gives an empty text.
        char text[256] {};
        owner.clap->params()->value_to_text (owner.clap->plugin, info.id, plain (normalisedValue), text, sizeof (text));
        return juce::String::fromUTF8 (text).substring (0, maximumLength);
    }

    float getValueForText (const juce::String& text) const override
    {
        // The default stands where the plug-in doesn't understand the text.
        double plainValue = info.default_value;
        owner.clap->params()->text_to_value (owner.clap->plugin, info.id, text.toRawUTF8(), &plainValue);
        return normalised (plainValue);
    }

    bool isDiscrete() const override   { return (info.flags & CLAP_PARAM_IS_STEPPED) != 0; }

    int getNumSteps() const override
    {
        // Both ends count: a stepped range from 0 to 3 has 4 steps.
        return isDiscrete() ? (int) std::llround (info.max_value - info.min_value) + 1 : AudioProcessor::getDefaultNumParameterSteps();
    }

private:
    // In a range from -12 to 12, 0.25 becomes -12 + 0.25 * 24 = -6, and normalised turns -6 back
    // into 6 / 24 = 0.25.
    double plain (float normalisedValue) const   { return info.min_value + normalisedValue * (info.max_value - info.min_value); }

    float normalised (double plainValue) const
    {
        const auto span = info.max_value - info.min_value;
        // A range without width would divide by zero, so it gives 0. Values outside the range are
        // held to its ends, as JUCE expects 0 to 1.
        return span > 0.0 ? (float) juce::jlimit (0.0, 1.0, (plainValue - info.min_value) / span) : 0.0f;
    }

    ClapPluginInstance& owner;
    const clap_param_info_t info;
    float value = 0.0f;
};

//==============================================================================
std::unique_ptr<ClapPluginInstance> ClapPluginInstance::load (const juce::File& file, double sampleRate, int blockSize, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such CLAP plug-in: " + file.getFullPathName();
        return {};
    }

    auto clap = std::make_unique<ClapInstance> (file);

    if (! clap->isValid())
    {
        error = "the CLAP plug-in did not load: " + clap->error();
        return {};
    }

    // Every port the plug-in has, as an output bus.
    BusesProperties buses;
    // A plug-in without this extension gets no output buses, and the loop below doesn't run.
    const auto* ports = clap->extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);

    // The buses keep the order of the ports, so the channels JUCE lays out bus after bus are in
    // the order in which ClapInstance::process deals them to ports.
    for (uint32_t i = 0; ports != nullptr && i < ports->count (clap->plugin, false); ++i)
    {
        clap_audio_port_info_t port {};

        if (ports->get (clap->plugin, i, false, &port))
            buses.addBus (false, port.name, juce::AudioChannelSet::canonicalChannelSet ((int) port.channel_count), true);
    }

    // The constructor is private, out of reach of make_unique. The buses go in with it because the
    // base class takes its layout when it is built.
    std::unique_ptr<ClapPluginInstance> instance (new ClapPluginInstance (std::move (clap), buses, file));
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

ClapPluginInstance::ClapPluginInstance (std::unique_ptr<ClapInstance> instance, const BusesProperties& buses, juce::File clapFile)
    : AudioPluginInstance (buses), clap (std::move (instance)), file (std::move (clapFile))
{
    const auto* params = clap->params();

    // The parameters are made after clap is set, since each reads its value through it. An index
    // the plug-in gives no info for is skipped, so a parameter's place in JUCE's list can differ
    // from its CLAP index; the id is what identifies it.
    for (uint32_t i = 0; params != nullptr && i < params->count (clap->plugin); ++i)
    {
        clap_param_info_t info {};

        if (params->get_info (clap->plugin, i, &info))
            addHostedParameter (std::make_unique<Parameter> (*this, info));
    }

    pendingChanges.clear();
}

ClapPluginInstance::~ClapPluginInstance()
{
    clap->deactivate();
}

void ClapPluginInstance::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = getName();
    description.descriptiveName = clap->descriptor()->description;
    description.pluginFormatName = "CLAP";
    description.manufacturerName = clap->descriptor()->vendor;
    description.version = clap->descriptor()->version;
    description.fileOrIdentifier = file.getFullPathName();
    description.isInstrument = true;
    description.numInputChannels = 0;
    description.numOutputChannels = getTotalNumOutputChannels();
}

const juce::String ClapPluginInstance::getName() const
{
    return clap->descriptor()->name;
}

void ClapPluginInstance::prepareToPlay (double rate, int maxBlockSize)
{
    // CLAP fixes rate and block size on activation, so an active plug-in is deactivated before it
    // takes new ones. On the first call this does nothing.
    clap->deactivate();
    clap->activate (rate, maxBlockSize);
    setRateAndBufferSizeDetails (rate, maxBlockSize);
}

void ClapPluginInstance::releaseResources()
{
    clap->deactivate();
}

bool ClapPluginInstance::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // A CLAP plug-in's ports are always there: every bus on, as the plug-in shows it.
    for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
        if (layout.outputBuses[bus] != getBus (false, bus)->getDefaultLayout())
            return false;

    // The adapter passes the plug-in no audio input, so a layout with an input bus is refused.
    return layout.inputBuses.isEmpty();
}

void ClapPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // process doesn't sort, unlike render, so the order is made here: the queued changes are all
    // at sample 0 and go first, and the MIDI follows in the buffer's order, by sample.
    auto events = std::move (pendingChanges);
    pendingChanges.clear();

    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;
        events.push_back ({ metadata.samplePosition, ClapEvent::Kind::midi });
        // Takes three bytes at most, what a CLAP MIDI event holds. A message of two, such as a
        // program change, keeps 0 as its third.
        std::copy (bytes, bytes + std::min (metadata.numBytes, 3), events.back().midi.begin());
    }

    // Declared out here because the plug-in reads it through a pointer until process returns.
    std::optional<clap_event_transport_t> transport;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            transport = transportOf (*position);

    // JUCE's buffer can arrive with old samples in it; channels the plug-in doesn't write stay
    // silent this way.
    buffer.clear();
    clap->process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), events,
                   transport.has_value() ? &*transport : nullptr);
}

void ClapPluginInstance::getStateInformation (juce::MemoryBlock& destination)
{
    destination = clap->saveState();
}

void ClapPluginInstance::setStateInformation (const void* data, int size)
{
    // A negative size is taken as 0, as the cast to size_t would turn it into a huge one.
    clap->loadState (juce::MemoryBlock (data, (size_t) juce::jmax (0, size)));

    // The cast holds because the constructor adds no other type of parameter. readValue sets the
    // value without setValue, so the loaded state isn't queued back to the plug-in as changes.
    for (auto* parameter : getParameters())
        static_cast<Parameter*> (parameter)->readValue();
}
} // namespace zumbelo
