// Zumbelo as a CLAP plug-in: the entry point a CLAP host looks for, the factory of both editions,
// and each instance wrapping the same processor as the other formats. The CLAP API is the C ABI
// of the headers Debian's dpf-source installs.
//
// The host calls init, activate, deactivate, the extensions' functions and destroy on its main
// thread, process on its audio thread, never both at once for one instance's processing.

#include "ZumbeloProcessor.h"
#include "PluginParameters.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include <cstring>
#include <memory>

namespace
{
// CLAP reads this list up to the null pointer, so that must stay last.
const char* features[] { CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_DRUM_MACHINE, CLAP_PLUGIN_FEATURE_SAMPLER,
                                CLAP_PLUGIN_FEATURE_STEREO, nullptr };

/** The two editions, as a host's plug-in list shows them; the ids never change. */
struct Edition
{
    // Each instance hands the host a pointer to this, so it has to live as long as the plug-in is
    // loaded.
    clap_plugin_descriptor_t descriptor;
    ZumbeloProcessor::Edition edition;
};

// The order matters: ZUMBELO_MULTI_OUTPUT picks entry 0 or 1 further down.
const Edition editions[] {
    { { CLAP_VERSION_INIT, "org.zumbelo.zumbelo", "Zumbelo", "Zumbelo", "https://zumbelo.org", "", "", "1.0.0",
        "A drum machine of eight pads", features },
      ZumbeloProcessor::Edition::stereo },
    { { CLAP_VERSION_INIT, "org.zumbelo.zumbelo-multi", "Zumbelo Multi", "Zumbelo", "https://zumbelo.org", "", "", "1.0.0",
        "A drum machine of eight pads, each on an output of its own", features },
      ZumbeloProcessor::Edition::multiOutput },
};

// Copies at most size - 1 bytes and closes the text itself, since strncpy writes no terminator
// when the text fills the space: with a size of 256, a longer name keeps its first 255 bytes. size
// must be at least 1, or size - 1 wraps round.
void copyText (char* to, const juce::String& text, size_t size)
{
    std::strncpy (to, text.toRawUTF8(), size - 1);
    to[size - 1] = 0;
}

/** The host's transport, as the processor's play head: where the block's piece being rendered
    begins, the transport's position moved on by the samples before it. */
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    // Keeps the host's pointer rather than a copy, so process has to set it anew for every block
    // before anything is rendered.
    void set (const clap_event_transport_t* t, double rate)   { transport = t; sampleRate = rate; offset = 0; }
    void moveTo (uint32_t samplesIntoBlock)                     { offset = samplesIntoBlock; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        // A host without a transport passes null; the processor then gets no position at all
        // rather than one standing at zero.
        if (transport == nullptr)
            return {};

        const auto& t = *transport;
        const auto has = [&t] (uint32_t flag) { return (t.flags & flag) != 0; };
        // CLAP gives beats as fixed-point integers; dividing by the factor turns them into quarter
        // notes.
        const auto beats = [] (clap_beattime b) { return (double) b / (double) CLAP_BEATTIME_FACTOR; };

        PositionInfo info;
        info.setIsPlaying (has (CLAP_TRANSPORT_IS_PLAYING));
        info.setIsRecording (has (CLAP_TRANSPORT_IS_RECORDING));

        if (has (CLAP_TRANSPORT_HAS_TEMPO))
            info.setBpm (t.tempo);

        if (has (CLAP_TRANSPORT_HAS_BEATS_TIMELINE))
        {
            // The beats can come without a tempo, and 120 then stands in for it, but only to move
            // the position on within the block; the processor is not told of a tempo.
            const auto bpm = has (CLAP_TRANSPORT_HAS_TEMPO) ? t.tempo : 120.0;
            // The host gives the position at the block's start, so the samples before this piece
            // are added as beats: 24000 samples at 48000 Hz and 120 bpm are 24000 * 120 / (60 *
            // 48000) = 1 beat.
            info.setPpqPosition (beats (t.song_pos_beats) + offset * bpm / (60.0 * sampleRate));
            info.setPpqPositionOfLastBarStart (beats (t.bar_start));
            info.setBarCount (t.bar_number);

            // The loop points are read in beats, so they are reported only where the host has a
            // beats timeline.
            if (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE))
            {
                info.setIsLooping (true);
                info.setLoopPoints (LoopPoints { beats (t.loop_start_beats), beats (t.loop_end_beats) });
            }
        }

        if (has (CLAP_TRANSPORT_HAS_TIME_SIGNATURE) && t.tsig_num > 0 && t.tsig_denom > 0)
            info.setTimeSignature (TimeSignature { t.tsig_num, t.tsig_denom });

        return info;
    }

private:
    const clap_event_transport_t* transport = nullptr;
    double sampleRate = 48000.0;
    uint32_t offset = 0;
};

/** One instance: the processor, and what its process calls need, made ready by activate. */
class Instance
{
public:
    // Fills in the C function table, whose captureless lambdas find their instance again through
    // plugin_data. The processor is not made here but in init, so the functions that use it depend
    // on the host having called init first.
    Instance (const Edition& e, const clap_host_t* h) : edition (e), host (h)
    {
        plugin.desc = &edition.descriptor;
        plugin.plugin_data = this;
        plugin.init = [] (const clap_plugin_t* p) { return from (p).init(); };
        // The clap_plugin_t is a member of the instance, so the host's own pointer dies with it
        // here.
        plugin.destroy = [] (const clap_plugin_t* p) { delete &from (p); };
        // The smallest block size is ignored: process takes any length up to the largest.
        plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames) { return from (p).activate (rate, maxFrames); };
        plugin.deactivate = [] (const clap_plugin_t* p) { from (p).deactivate(); };
        plugin.start_processing = [] (const clap_plugin_t*) { return true; };
        plugin.stop_processing = [] (const clap_plugin_t*) {};
        plugin.reset = [] (const clap_plugin_t* p) { from (p).reset(); };
        plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process)
        {
            return process != nullptr ? from (p).process (*process) : CLAP_PROCESS_ERROR;
        };
        plugin.get_extension = [] (const clap_plugin_t*, const char* id) { return extension (id); };
        plugin.on_main_thread = [] (const clap_plugin_t*) {};
    }

    clap_plugin_t plugin {};

    // Relies on plugin_data being the pointer the constructor stored there.
    static Instance& from (const clap_plugin_t* p)   { return *static_cast<Instance*> (p->plugin_data); }

private:
    bool init()
    {
        processor = std::make_unique<ZumbeloProcessor> (edition.edition);
        return true;
    }

    bool activate (double rate, uint32_t maxFrames)
    {
        // Refuses before changing anything, so a failed activation leaves active and the earlier
        // settings as they were.
        if (processor == nullptr || rate <= 0.0 || maxFrames == 0)
            return false;

        blockSize = (int) maxFrames;
        sampleRate = rate;
        processor->setPlayHead (&playHead);
        // JUCE expects the rate and block size to be set on the processor before prepareToPlay, so
        // that code asking the processor for them while it prepares sees the new ones.
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        // Reserves the space here, so that adding events while processing need not allocate until
        // a piece holds more than this many bytes.
        midi.ensureSize (4096);
        active = true;
        return true;
    }

    void deactivate()
    {
        // Resources are released only after an activation that succeeded, and a second deactivate
        // does nothing.
        if (active)
            processor->releaseResources();

        active = false;
    }

    void reset()
    {
        if (active)
            processor->reset();
    }

    //==============================================================================
    clap_process_status process (const clap_process_t& p)
    {
        // The processor was prepared for at most blockSize frames, so a longer block is refused
        // rather than rendered.
        if (! active || p.audio_outputs_count < 1 || p.frames_count > (uint32_t) blockSize)
            return CLAP_PROCESS_ERROR;

        // Every output the host gave, one after another, as the processor's channels.
        float* channels[2 * 9] {};
        // Counts the pointers gathered so far. The inner loop's check against the array's size
        // keeps it at 18 or below, however many ports and channels the host passes.
        int numChannels = 0;

        for (uint32_t port = 0; port < p.audio_outputs_count; ++port)
            for (uint32_t ch = 0; ch < p.audio_outputs[port].channel_count && numChannels < (int) std::size (channels); ++ch)
                channels[numChannels++] = p.audio_outputs[port].data32[ch];

        // The block is cut at each parameter change, so that it applies from its own sample.
        playHead.set (p.transport, sampleRate);
        const auto numEvents = p.in_events->size (p.in_events);
        // done is the first frame not yet rendered and event the first event not yet taken. Both
        // carry over from piece to piece, so the events are walked once, relying on the host
        // giving them in order of time.
        uint32_t done = 0, event = 0;

        while (done < p.frames_count)
        {
            // Events are placed relative to the piece, so those of the piece before must go or
            // they would sound again.
            midi.clear();
            auto end = p.frames_count;

            for (; event < numEvents; ++event)
            {
                const auto* header = p.in_events->get (p.in_events, event);

                // A change later than the piece's start ends the piece and is left for the next
                // turn, where its time equals done and it is taken. With 512 frames and changes at
                // 100 and 300, the pieces are 0 to 100, 100 to 300 and 300 to 512. Several changes
                // at one sample share a cut, and no piece is empty.
                if (header->time > done && isParameterChange (*header))
                {
                    end = std::min (end, header->time);
                    break;
                }

                // Turns a time in the block into one in the piece: a note at 150 in the piece from
                // 100 lands on sample 50. An event earlier than done lands on 0, and a note timed
                // past the block lands on its last frame.
                take (*header, (int) (std::min (header->time, p.frames_count - 1) - std::min (header->time, done)));
            }

            // Refers to the host's own memory from frame done onwards, so the processor renders
            // straight into the outputs and nothing is copied back.
            juce::AudioBuffer<float> block (channels, numChannels, (int) done, (int) (end - done));
            // Must come before processBlock, which may ask the play head where this piece begins.
            playHead.moveTo (done);
            processor->processBlock (block, midi);
            done = end;
        }

        return CLAP_PROCESS_CONTINUE;
    }

    static bool isParameterChange (const clap_event_header_t& e)
    {
        // Type numbers have their meaning only within an event space, so the space is compared
        // too.
        return e.space_id == CLAP_CORE_EVENT_SPACE_ID && e.type == CLAP_EVENT_PARAM_VALUE;
    }

    /** A note, a MIDI message or a parameter's new value, at a sample of the piece of block. */
    void take (const clap_event_header_t& e, int sample)
    {
        // Another space may use the same type numbers for other structs, and the casts below would
        // misread them.
        if (e.space_id != CLAP_CORE_EVENT_SPACE_ID)
            return;

        switch (e.type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
            {
                // Each CLAP event struct begins with its header, so once the type is known the
                // header's address is the whole event's.
                const auto& note = reinterpret_cast<const clap_event_note_t&> (e);

                // Outside 0 to 127 there is no MIDI note to send, which includes CLAP's wildcard
                // key of -1.
                if (note.key < 0 || note.key > 127)
                    return;

                // CLAP counts channels from 0 and JUCE from 1, so 9 becomes 10. The wildcard -1
                // becomes 0 and is raised to 1.
                const auto channel = juce::jlimit (1, 16, note.channel + 1);
                // Clamping does not get rid of a NaN, so a velocity that is not finite is replaced
                // by 0 first.
                const auto velocity = std::isfinite (note.velocity) ? juce::jlimit (0.0f, 1.0f, (float) note.velocity) : 0.0f;
                midi.addEvent (e.type == CLAP_EVENT_NOTE_ON ? juce::MidiMessage::noteOn (channel, note.key, velocity)
                                                            : juce::MidiMessage::noteOff (channel, note.key, velocity),
                               sample);
                return;
            }

            case CLAP_EVENT_MIDI:
            {
                const auto& message = reinterpret_cast<const clap_event_midi_t&> (e);
                // 3 is the most bytes to read; JUCE works out the real length from the status
                // byte, so a two-byte message such as a program change is stored as two.
                midi.addEvent (message.data, 3, sample);
                return;
            }

            case CLAP_EVENT_PARAM_VALUE:
            {
                const auto& change = reinterpret_cast<const clap_event_param_value_t&> (e);

                // An unknown id or a value that is not finite leaves the parameter as it was.
                if (auto* parameter = parameterOf (change.param_id); parameter != nullptr && std::isfinite (change.value))
                {
                    const auto normalised = parameter->convertTo0to1 ((float) change.value);
                    // setValue alone tells no listener, and the tree state keeps its raw values up
                    // to date by listening, so the message has to follow.
                    parameter->setValue (normalised);
                    parameter->sendValueChangedMessageToListeners (normalised);
                }

                return;
            }

            default:
                return;
        }
    }

    //==============================================================================
    /** The parameter of an id: its index among the parameters, which never changes. */
    juce::RangedAudioParameter* parameterOf (clap_id id) const
    {
        // The comparison is unsigned and comes before the cast, so a huge id such as
        // CLAP_INVALID_ID is refused and never becomes a negative index.
        return id < (clap_id) PluginParameters::numParameters
                   ? processor->treeState.getParameter (PluginParameters::idOf ((int) id)) : nullptr;
    }

    static const void* extension (const char* name)
    {
        // The host keeps the pointers it is given, so these tables are static. All instances share
        // them, and each function finds its own through the plug-in pointer.
        static const clap_plugin_audio_ports_t audioPorts {
            [] (const clap_plugin_t* p, bool isInput) { return isInput ? 0u : (uint32_t) from (p).processor->getBusCount (false); },
            [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
            {
                // Inputs and indices past the last bus both end as a null bus, which answers
                // false.
                auto* bus = isInput ? nullptr : from (p).processor->getBus (false, (int) index);

                if (bus == nullptr)
                    return false;

                info->id = index;
                copyText (info->name, bus->getName(), sizeof (info->name));
                info->flags = index == 0 ? (uint32_t) CLAP_AUDIO_PORT_IS_MAIN : 0u;
                info->channel_count = 2;
                info->port_type = CLAP_PORT_STEREO;
                // There are no inputs, so no port can share its buffer with one.
                info->in_place_pair = CLAP_INVALID_ID;
                return true;
            }
        };

        static const clap_plugin_note_ports_t notePorts {
            [] (const clap_plugin_t*, bool isInput) { return isInput ? 1u : 0u; },
            [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
            {
                if (! isInput || index != 0)
                    return false;

                info->id = 0;
                // take handles both dialects: CLAP notes are turned into MIDI messages, and MIDI
                // events go in as they are.
                info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
                info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
                copyText (info->name, "Notes", sizeof (info->name));
                return true;
            }
        };

        static const clap_plugin_params_t params {
            [] (const clap_plugin_t*) { return (uint32_t) PluginParameters::numParameters; },
            [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
            {
                // The index doubles as the id, so the same lookup serves both, and the ids follow
                // the order of the parameters.
                auto* parameter = from (p).parameterOf (index);

                if (parameter == nullptr)
                    return false;

                // The host works in the range's own units, not in 0..1. Values are therefore
                // converted wherever they cross this interface: here, in the value and text
                // functions below, and in take.
                const auto& range = parameter->getNormalisableRange();
                *info = {};
                info->id = index;
                info->flags = (uint32_t) CLAP_PARAM_IS_AUTOMATABLE | (PluginParameters::descriptions[index].discrete ? (uint32_t) CLAP_PARAM_IS_STEPPED : 0u);
                copyText (info->name, parameter->getName (CLAP_NAME_SIZE), sizeof (info->name));
                info->min_value = range.start;
                info->max_value = range.end;
                info->default_value = PluginParameters::descriptions[index].defaultValue;
                return true;
            },
            [] (const clap_plugin_t* p, clap_id id, double* value)
            {
                auto* parameter = from (p).parameterOf (id);

                // value is written only when the id is known; otherwise the host's variable stays
                // untouched.
                if (parameter != nullptr)
                    *value = parameter->convertFrom0to1 (parameter->getValue());

                return parameter != nullptr;
            },
            [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
            {
                auto* parameter = from (p).parameterOf (id);

                // The size is checked because copyText needs room for at least the terminator.
                if (parameter == nullptr || size == 0 || ! std::isfinite (value))
                    return false;

                copyText (display, parameter->getText (parameter->convertTo0to1 ((float) value), (int) size), size);
                return true;
            },
            [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
            {
                auto* parameter = from (p).parameterOf (id);

                // The text is read into a normalised value first, then converted to the range's
                // units. The parameter itself is not changed.
                if (parameter != nullptr)
                    *value = parameter->convertFrom0to1 (parameter->getValueForText (juce::String::fromUTF8 (display)));

                return parameter != nullptr;
            },
            [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t*)
            {
                auto& instance = from (p);

                // No audio is rendered here, so every event is taken at sample 0. process clears
                // the MIDI buffer before each piece, so only parameter values last beyond this
                // call.
                for (uint32_t i = 0; i < in->size (in); ++i)
                    instance.take (*in->get (in, i), 0);
            }
        };

        static const clap_plugin_state_t state {
            [] (const clap_plugin_t* p, const clap_ostream_t* stream)
            {
                juce::MemoryBlock block;
                from (p).processor->getStateInformation (block);
                const auto* bytes = static_cast<const char*> (block.getData());

                // The host may take fewer bytes than offered, so the rest is offered again: at
                // 4096 a call, 10000 bytes go as 4096, 4096 and 1808.
                for (size_t written = 0; written < block.getSize();)
                {
                    const auto n = stream->write (stream, bytes + written, block.getSize() - written);

                    // Zero counts as failure too, as a stream that takes nothing would keep this
                    // loop going for ever.
                    if (n <= 0)
                        return false;

                    written += (size_t) n;
                }

                return true;
            },
            [] (const clap_plugin_t* p, const clap_istream_t* stream)
            {
                juce::MemoryOutputStream read;
                char buffer[4096];

                // Each read may return less than the buffer holds; only 0 marks the end of the
                // stream.
                for (int64_t n; (n = stream->read (stream, buffer, sizeof (buffer))) != 0;)
                {
                    // Leaving here keeps the present state whole, because the processor is given
                    // the data only once all of it has been read.
                    if (n < 0)
                        return false;

                    read.write (buffer, (size_t) n);
                }

                from (p).processor->setStateInformation (read.getData(), (int) read.getDataSize());
                return true;
            }
        };

        static const clap_plugin_latency_t latency { [] (const clap_plugin_t*) { return 0u; } };

        // This array is gone after the call, but it only holds the addresses of the static tables,
        // and those are what the host receives.
        const std::pair<const char*, const void*> extensions[] {
            { CLAP_EXT_AUDIO_PORTS, &audioPorts }, { CLAP_EXT_NOTE_PORTS, &notePorts }, { CLAP_EXT_PARAMS, &params },
            { CLAP_EXT_STATE, &state }, { CLAP_EXT_LATENCY, &latency },
        };

        // Names are compared by their characters, since the host's string has an address of its
        // own. A name not in the list gives nullptr.
        for (const auto& [known, found] : extensions)
            if (std::strcmp (name, known) == 0)
                return found;

        return nullptr;
    }

    // Refers into the editions array, which outlives every instance.
    const Edition& edition;
    const clap_host_t* host;
    // Null until init has run; activate checks for that.
    std::unique_ptr<ZumbeloProcessor> processor;
    TransportPlayHead playHead;
    // The events of the piece being rendered, with times counted from its start.
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    // The largest block activate prepared for, and the limit process holds the host to.
    int blockSize = 0;
    // True from a successful activate to the next deactivate; process and reset do their work only
    // in between.
    bool active = false;
};

//==============================================================================
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;

// Each edition's file offers its own plug-in.
#ifndef ZUMBELO_MULTI_OUTPUT
 #define ZUMBELO_MULTI_OUTPUT 0
#endif

// Settled when the file is compiled, so each binary lists exactly one plug-in.
const Edition& edition = editions[ZUMBELO_MULTI_OUTPUT ? 1 : 0];

// Answers for the chosen edition alone: a count of 1, a descriptor at index 0 and nullptr at any
// other index.
const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) { return 1u; },
    [] (const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &edition.descriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        // An id that is not this edition's gets nullptr, even if it is the other edition's.
        if (host == nullptr || id == nullptr || std::strcmp (id, edition.descriptor.id) != 0)
            return nullptr;

        // The host owns the new instance from here on and ends it through plugin.destroy. It
        // receives the address of a member, not of the instance.
        return &(new Instance (edition, host))->plugin;
    },
};
} // namespace

// The host looks this symbol up by name in the loaded binary, so it needs C linkage and default
// visibility even when other symbols are hidden.
extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*)
    {
        // JUCE's message manager has to exist before a processor is created, so this runs in the
        // entry's init. The deinit function below takes it down again, and all instances must have
        // been destroyed by then.
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        return true;
    },
    [] { juceRuntime.reset(); },
    [] (const char* id) -> const void* { return std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr; },
};
