/*
 * Lets a CLAP host drive a ZumbeloProcessor: the C function tables in this file hand the host's
 * calls on to the instance behind the plug-in pointer. The host calls init first, which makes the
 * processor and its helpers, then activate, which fixes the sample rate and the largest block that
 * process will accept. In process, the host's events become MIDI or parameter values, and the
 * processor renders straight into the host's output buffers. Parameter reports and note ends
 * travel back through the host's output event list. State, window and event loop calls use the
 * same processor, beside the audio path.
 */
#include "ClapInstance.h"

#include <cassert>
#include <cstring>
#include <optional>

namespace
{
// Copies as much of the text as fits and ends it with a zero. The size must be at least 1, since
// size - 1 would wrap at 0. With size 8, "Zumbelo Multi" arrives as the seven letters "Zumbelo"
// and the zero.
void copyText (char* to, const juce::String& text, size_t size)
{
    std::strncpy (to, text.toRawUTF8(), size - 1);
    // strncpy writes no ending zero when the text fills the space, so it is set by hand.
    to[size - 1] = 0;
}

// Tells process where to cut the block. An event's type number has meaning only within its space,
// so both are compared.
bool isParameterChange (const clap_event_header_t& e)
{
    return e.space_id == CLAP_CORE_EVENT_SPACE_ID && e.type == CLAP_EVENT_PARAM_VALUE;
}

/** Nothing to report to: where a host gives no list for the plug-in's events. */
const clap_output_events_t noOutput { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return false; } };
} // namespace

// Only fills in the function table. The processor and the host's extensions wait for init, so
// until then the pointers to them are null.
ClapInstance::ClapInstance (const clap_plugin_descriptor_t& descriptor, ZumbeloProcessor::Edition e, const clap_host_t& h)
    : edition (e), host (h)
{
    // Kept as a pointer, so the descriptor must outlive the instance.
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p) { return of (p).init(); };
    // Ends the life that the factory's new began; nothing may use the plug-in pointer after this
    // call.
    plugin.destroy = [] (const clap_plugin_t* p) { delete &of (p); };
    // The host's smallest block size is ignored: process takes any length from 0 up to the
    // largest.
    plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames) { return of (p).activate (rate, maxFrames); };
    plugin.deactivate = [] (const clap_plugin_t* p) { of (p).deactivate(); };
    plugin.start_processing = [] (const clap_plugin_t* p) { assert (of (p).onAudioThread()); return of (p).active; };
    plugin.stop_processing = [] (const clap_plugin_t* p) { assert (of (p).onAudioThread()); juce::ignoreUnused (p); };
    plugin.reset = [] (const clap_plugin_t* p) { of (p).reset(); };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process)
    {
        return process != nullptr ? of (p).process (*process) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin_t*, const char* id) { return extension (id); };
    plugin.on_main_thread = [] (const clap_plugin_t*) {};
}

// Without the host's thread check there is no way to tell, so the answer is yes and the assertions
// that use it pass.
bool ClapInstance::onMainThread() const
{
    return threadCheck == nullptr || threadCheck->is_main_thread (&host);
}

bool ClapInstance::onAudioThread() const
{
    return threadCheck == nullptr || threadCheck->is_audio_thread (&host);
}

//==============================================================================
bool ClapInstance::init()
{
    // Fetched before anything else, because the assertion below and the later ones ask it. It
    // stays null if the host lacks the extension.
    threadCheck = static_cast<const clap_host_thread_check_t*> (host.get_extension (&host, CLAP_EXT_THREAD_CHECK));
    assert (onMainThread());

    processor = std::make_unique<ZumbeloProcessor> (edition);

    // A CLAP host connects every port the plug-in shows: each of them is on.
    processor->enableAllBuses();

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        // Looked up by id once, so that later calls reach a parameter by its index without
        // searching for a string.
        parameters[(size_t) i] = processor->treeState.getParameter (PluginParameters::idOf (i));
        assert (processor->getParameters()[i] == parameters[(size_t) i]);   // the reports count on it
    }

    clap_parameters::indexOf (0);   // builds the table of ids here, not on the audio thread

    const auto* hostParams = static_cast<const clap_host_params_t*> (host.get_extension (&host, CLAP_EXT_PARAMS));
    // The callback gives the reports a way to ask the host for a flush, which writes them out as
    // process does. This way they need not wait for the next block.
    reports = std::make_unique<ParameterReports> (*processor, [this, hostParams]
    {
        if (hostParams != nullptr && hostParams->request_flush != nullptr)
            hostParams->request_flush (&host);
    });

    eventLoop = std::make_unique<HostEventLoop> (host);
    return true;
}

bool ClapInstance::activate (double rate, uint32_t maxFrames)
{
    assert (onMainThread());

    // Written as "not greater than zero" so that a rate that is not a number fails too. The limit
    // of 1048576 frames keeps the cast to int below in range, and a second activate without a
    // deactivate between them is refused.
    if (processor == nullptr || active || ! (rate > 0.0) || maxFrames == 0 || maxFrames > (1u << 20))
        return false;

    // From here on process refuses a block longer than this, as the processor is prepared for no
    // more.
    blockSize = (int) maxFrames;
    sampleRate = rate;
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    // Room made here spares the audio thread from allocating while a piece's events fit in it.
    midi.ensureSize (4096);
    noteEnds.clear();
    // Set last, once the processor is prepared: start_processing, reset and process all go by it.
    active = true;
    return true;
}

void ClapInstance::deactivate()
{
    assert (onMainThread());

    // The processor's resources are released only after a successful activate, so a repeated call
    // does nothing more.
    if (active)
        processor->releaseResources();

    active = false;
}

void ClapInstance::reset()
{
    assert (onAudioThread());

    if (active)
        processor->reset();
}

//==============================================================================
clap_process_status ClapInstance::process (const clap_process_t& p)
{
    assert (onAudioThread());

    if (! active || p.audio_outputs_count < 1 || p.audio_outputs == nullptr || p.frames_count > (uint32_t) blockSize)
        return CLAP_PROCESS_ERROR;

    const auto& out = p.out_events != nullptr ? *p.out_events : noOutput;
    // Written before the host's events are taken, so waiting reports go out at the head of the
    // block's output.
    reports->writeTo (out);

    // Every output the host gave, one after another, as the processor's channels.
    float* channels[2 * 9] {};
    int numChannels = 0;

    // Flattens the ports: with stereo ports, port 0 gives channels 0 and 1, port 1 gives 2 and 3.
    // The array holds nine stereo ports, and channels beyond its 18 are left out.
    for (uint32_t port = 0; port < p.audio_outputs_count; ++port)
        for (uint32_t ch = 0; ch < p.audio_outputs[port].channel_count && numChannels < (int) std::size (channels); ++ch)
            if (p.audio_outputs[port].data32 != nullptr)
                channels[numChannels++] = p.audio_outputs[port].data32[ch];

    // The block is cut at each parameter change, so that it applies from its own sample.
    playHead.set (p.transport, sampleRate);
    // A missing event list counts as empty, so the loops below never call into it.
    const auto numEvents = p.in_events != nullptr ? p.in_events->size (p.in_events) : 0u;
    uint32_t done = 0, event = 0;

    // With 512 frames and changes at 0 and 128, the first change is taken at once and the second
    // ends the piece at 128. The next round takes that second change and renders 128 to 512. The
    // event index runs on across the pieces, so no event is taken twice.
    while (done < p.frames_count)
    {
        midi.clear();
        auto end = p.frames_count;

        for (; event < numEvents; ++event)
        {
            const auto* header = p.in_events->get (p.in_events, event);

            // Only a change later than the piece's start cuts; one at the start or before it is
            // applied now. The cut therefore lies beyond done, each round moves forward and the
            // loop ends.
            if (header->time > done && isParameterChange (*header))
            {
                // A change timed past the block leaves the end at the block's end. It is not lost:
                // the loop after the pieces takes it.
                end = std::min (end, header->time);
                break;
            }

            // The sample counts from the piece's start. With 512 frames and done at 128, an event
            // at 200 gets 72, a late one at 100 gets 0, and one at 600 is held to the last frame
            // and gets 383.
            take (*header, (int) (std::min (header->time, p.frames_count - 1) - std::min (header->time, done)), &out);
        }

        // Refers to the host's memory from frame done on without copying, so what the processor
        // writes is already in the output.
        piece.setDataToReferTo (channels, numChannels, (int) done, (int) (end - done));
        playHead.moveTo (done);
        processor->processBlock (piece, midi);
        done = end;
    }

    // Changes on no sample of a block without samples still apply.
    for (; event < numEvents; ++event)
        take (*p.in_events->get (p.in_events, event), 0, &out);

    // Done once, after all the pieces, so that the engine's state is that of the block's end.
    // Without the test, frames_count - 1 would wrap round for an empty block.
    if (p.frames_count > 0)
        noteEnds.reportEnded (processor->engine, out, p.frames_count - 1);

    return CLAP_PROCESS_CONTINUE;
}

// Passes one event on by its type; the sample is relative to the piece being gathered. A null out
// means that note starts are not recorded for note-end reports. Events of other spaces or types
// are ignored.
void ClapInstance::take (const clap_event_header_t& e, int sample, const clap_output_events_t* out)
{
    if (e.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    switch (e.type)
    {
        case CLAP_EVENT_NOTE_ON:
        case CLAP_EVENT_NOTE_OFF:
            // The header carries the event's own size, which must cover the whole struct before
            // its note fields are read.
            if (e.size >= sizeof (clap_event_note_t))
                takeNote (reinterpret_cast<const clap_event_note_t&> (e), sample, out);

            return;

        case CLAP_EVENT_MIDI:
        {
            const auto& message = reinterpret_cast<const clap_event_midi_t&> (e);
            const auto status = message.data[0];

            // A channel message: a system message needs more than the three bytes a CLAP MIDI event has.
            if (e.size < sizeof (clap_event_midi_t) || status < 0x80 || status >= 0xf0)
                return;

            midi.addEvent (message.data, 3, sample);

            // A MIDI note-on at velocity 0 is a note-off, so it starts nothing. The bytes 0x93,
            // 60, 100 are recorded as channel 3, key 60, with -1 as the note id, since a MIDI
            // message carries none.
            if ((status & 0xf0) == 0x90 && message.data[2] > 0 && out != nullptr)
                noteEnds.started ({ e, -1, (int16_t) message.port_index, (int16_t) (status & 0x0f), (int16_t) (message.data[1] & 0x7f), 1.0 }, *out);

            return;
        }

        case CLAP_EVENT_PARAM_VALUE:
            if (e.size >= sizeof (clap_event_param_value_t))
                takeParameterValue (reinterpret_cast<const clap_event_param_value_t&> (e));

            return;

        default:
            return;
    }
}

// Turns a CLAP note into MIDI at the given sample; a key outside 0 to 127 has no MIDI note and is
// dropped.
void ClapInstance::takeNote (const clap_event_note_t& note, int sample, const clap_output_events_t* out)
{
    if (note.key < 0 || note.key > 127)
        return;

    // JUCE counts channels from 1 and CLAP from 0, so channel 0 becomes 1 and 15 becomes 16.
    // Anything outside is held to the nearest end.
    const auto channel = juce::jlimit (1, 16, note.channel + 1);
    // A velocity that is not a number would pass through the limits, so it is made 0 first.
    const auto velocity = std::isfinite (note.velocity) ? juce::jlimit (0.0, 1.0, note.velocity) : 0.0;

    if (note.header.type == CLAP_EVENT_NOTE_OFF)
    {
        // The cast to float picks the JUCE overload that takes a velocity from 0 to 1, not the one
        // for 0 to 127.
        midi.addEvent (juce::MidiMessage::noteOff (channel, note.key, (float) velocity), sample);
        return;
    }

    // A note-on sounds, however soft: at velocity 0 a MIDI note-on would be a note-off.
    const auto midiVelocity = (juce::uint8) juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0));
    // A velocity of 0.5 gives 63.5 and is sent as 64; 0.001 rounds to 0 and is raised to 1.
    midi.addEvent (juce::MidiMessage::noteOn (channel, note.key, midiVelocity), sample);

    if (out != nullptr)
        noteEnds.started (note, *out);
}

// Applies a value given in the parameter's own units, as the host was told its range. An unknown
// id or a value that is not finite changes nothing.
void ClapInstance::takeParameterValue (const clap_event_param_value_t& change)
{
    auto* parameter = parameterOf (change.param_id);

    if (parameter == nullptr || ! std::isfinite (change.value))
        return;

    // The host's own change: the reports are for the window's, and the host knows it already.
    // (On the audio thread the reports hear nothing anyway.)
    std::optional<juce::ScopedValueSetter<bool>> quiet;

    // The optional keeps the setter alive to the end of the method, so the muting still holds when
    // the listeners are told below. A setter made inside the if alone would have ended by then.
    if (juce::MessageManager::existsAndIsCurrentThread())
        quiet.emplace (reports->muted, true);

    const auto normalised = parameter->convertTo0to1 ((float) change.value);
    // Stores the value only; the call after it tells the parameter's listeners, so both are
    // needed.
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

// Carries parameter changes both ways without rendering any audio. There are no samples, so the
// events get sample 0, and the null list keeps notes from being recorded as started.
void ClapInstance::flush (const clap_input_events_t& in, const clap_output_events_t& out)
{
    for (uint32_t i = 0; i < in.size (&in); ++i)
        take (*in.get (&in, i), 0, nullptr);

    reports->writeTo (out);
}

// Gives null for an id that no parameter has, so callers must test the result.
juce::RangedAudioParameter* ClapInstance::parameterOf (clap_id id) const noexcept
{
    const auto index = clap_parameters::indexOf (id);
    return index >= 0 ? parameters[(size_t) index] : nullptr;
}

//==============================================================================
bool ClapInstance::save (const clap_ostream_t& stream)
{
    assert (onMainThread());

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());

    // A stream may take fewer bytes than it is offered. If it takes 4096 at a time, a state of
    // 10000 bytes goes out in three writes, ending at 4096, 8192 and 10000.
    for (size_t written = 0; written < block.getSize();)
    {
        const auto n = stream.write (&stream, bytes + written, block.getSize() - written);

        // Zero counts as failure as well, or a stream that takes nothing would keep the loop
        // running for ever.
        if (n <= 0)
            return false;

        written += (size_t) n;
    }

    return true;
}

bool ClapInstance::load (const clap_istream_t& stream)
{
    assert (onMainThread());

    juce::MemoryOutputStream read;
    char buffer[4096];

    // Reads on until the stream answers 0, its end. A negative answer leaves before the processor
    // is touched, so a failed read keeps the present state.
    for (int64_t n; (n = stream.read (&stream, buffer, sizeof (buffer))) != 0;)
    {
        if (n < 0)
            return false;

        read.write (buffer, (size_t) n);
    }

    {
        // The host reads every value again afterwards.
        const juce::ScopedValueSetter<bool> quiet (reports->muted, true);
        processor->setStateInformation (read.getData(), (int) read.getDataSize());
    }

    // Comes after the new state is in place, so that the values the host reads again are the
    // loaded ones.
    if (const auto* hostParams = static_cast<const clap_host_params_t*> (host.get_extension (&host, CLAP_EXT_PARAMS));
        hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

//==============================================================================
bool ClapInstance::openWindow (const char* api, bool isFloating)
{
    assert (onMainThread());

    // Without the host running JUCE's messages the window would neither paint nor answer.
    if (window != nullptr || isFloating || api == nullptr || std::strcmp (api, CLAP_WINDOW_API_X11) != 0 || ! eventLoop->runs())
        return false;

    // The host's destroy call resets this pointer, and only then can another window be made.
    window = std::make_unique<ClapWindow> (*processor, host);
    return true;
}

//==============================================================================
const clap_plugin_audio_ports_t ClapInstance::audioPorts {
    [] (const clap_plugin_t* p, bool isInput) { return isInput ? 0u : (uint32_t) of (p).processor->getBusCount (false); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        // The plug-in has no audio inputs, so asking for one ends like an index past the last bus:
        // a null bus and the answer false.
        auto* bus = isInput ? nullptr : of (p).processor->getBus (false, (int) index);

        if (bus == nullptr || info == nullptr)
            return false;

        info->id = index;
        copyText (info->name, bus->getName(), sizeof (info->name));
        info->flags = index == 0 ? (uint32_t) CLAP_AUDIO_PORT_IS_MAIN : 0u;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // With no input port there is no buffer an output could share.
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }
};

const clap_plugin_note_ports_t ClapInstance::notePorts {
    [] (const clap_plugin_t*, bool isInput) { return isInput ? 1u : 0u; },
    [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
    {
        if (! isInput || index != 0 || info == nullptr)
            return false;

        info->id = 0;
        // Both dialects are offered because take handles CLAP notes as well as plain MIDI
        // messages.
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        copyText (info->name, "Notes", sizeof (info->name));
        return true;
    }
};

const clap_plugin_params_t ClapInstance::params {
    [] (const clap_plugin_t*) { return (uint32_t) PluginParameters::numParameters; },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    {
        if (index >= (uint32_t) PluginParameters::numParameters || info == nullptr)
            return false;

        const auto* parameter = of (p).parameters[index];
        const auto& description = PluginParameters::descriptions[index];
        *info = {};
        // The host names a parameter by this id in events and in the calls below; the index serves
        // only for this listing.
        info->id = clap_parameters::idOf ((int) index);
        info->flags = (uint32_t) CLAP_PARAM_IS_AUTOMATABLE | (description.discrete ? (uint32_t) CLAP_PARAM_IS_STEPPED : 0u);
        copyText (info->name, parameter->getName (CLAP_NAME_SIZE), sizeof (info->name));
        // The range is in the parameter's own units. JUCE holds values from 0 to 1, so the calls
        // below convert on the way in and out.
        info->min_value = description.minimum;
        info->max_value = description.maximum;
        info->default_value = description.defaultValue;
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    {
        auto* parameter = of (p).parameterOf (id);

        if (parameter == nullptr || value == nullptr)
            return false;

        *value = parameter->convertFrom0to1 (parameter->getValue());
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    {
        auto* parameter = of (p).parameterOf (id);

        // A size of 0 has to stop here, because copyText counts on room for the ending zero.
        if (parameter == nullptr || display == nullptr || size == 0 || ! std::isfinite (value))
            return false;

        copyText (display, parameter->getText (parameter->convertTo0to1 ((float) value), (int) size), size);
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    {
        auto* parameter = of (p).parameterOf (id);

        if (parameter == nullptr || display == nullptr || value == nullptr)
            return false;

        *value = parameter->convertFrom0to1 (parameter->getValueForText (juce::String::fromUTF8 (display)));
        return true;
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        // A host that passes no output list gets noOutput, which turns down every event, so flush
        // can rely on having a list.
        if (in != nullptr)
            of (p).flush (*in, out != nullptr ? *out : noOutput);
    }
};

const clap_plugin_state_t ClapInstance::state {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return stream != nullptr && of (p).save (*stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return stream != nullptr && of (p).load (*stream); }
};

const clap_plugin_latency_t ClapInstance::latency { [] (const clap_plugin_t*) { return 0u; } };

// Offers one kind of window, embedded in an X11 window of the host. Between create and destroy the
// calls reach the ClapWindow; outside that time they find a null window and answer false.
const clap_plugin_gui_t ClapInstance::gui {
    [] (const clap_plugin_t*, const char* api, bool isFloating)
    {
        // A yes here does not promise a window: openWindow also needs the host to run the event
        // loop.
        return api != nullptr && ! isFloating && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
    },
    [] (const clap_plugin_t*, const char** api, bool* isFloating)
    {
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return of (p).openWindow (api, isFloating); },
    [] (const clap_plugin_t* p) { of (p).window.reset(); },
    [] (const clap_plugin_t* p, double scale) { return of (p).window != nullptr && of (p).window->setScale (scale); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        if (of (p).window == nullptr)
            return false;

        of (p).window->getSize (*width, *height);
        return true;
    },
    [] (const clap_plugin_t* p) { return of (p).window != nullptr; },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    {
        if (of (p).window == nullptr)
            return false;

        *hints = of (p).window->resizeHints();
        return true;
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        if (of (p).window == nullptr)
            return false;

        of (p).window->adjustSize (*width, *height);
        return true;
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) { return of (p).window != nullptr && of (p).window->setSize (width, height); },
    [] (const clap_plugin_t* p, const clap_window_t* parent)
    {
        return of (p).window != nullptr && parent != nullptr && of (p).window->setParent (*parent);
    },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p)
    {
        if (of (p).window != nullptr)
            of (p).window->setVisible (true);

        return of (p).window != nullptr;
    },
    [] (const clap_plugin_t* p)
    {
        if (of (p).window != nullptr)
            of (p).window->setVisible (false);

        return of (p).window != nullptr;
    },
};

const clap_plugin_timer_support_t ClapInstance::timerSupport {
    [] (const clap_plugin_t* p, clap_id id)
    {
        // Timer calls with an id that is not the event loop's own are ignored.
        if (of (p).eventLoop != nullptr && of (p).eventLoop->isOurTimer (id))
            of (p).eventLoop->dispatch();
    }
};

const clap_plugin_posix_fd_support_t ClapInstance::fdSupport {
    [] (const clap_plugin_t* p, int, clap_posix_fd_flags_t)
    {
        // Which descriptor is ready makes no difference: one dispatch serves them all.
        if (of (p).eventLoop != nullptr)
            of (p).eventLoop->dispatch();
    }
};

// The tables are static members, so the pointers given out do not depend on any instance. A null
// or unknown name gives null, which tells the host that the extension is not supported.
const void* ClapInstance::extension (const char* name)
{
    const std::pair<const char*, const void*> extensions[] {
        { CLAP_EXT_AUDIO_PORTS, &audioPorts }, { CLAP_EXT_NOTE_PORTS, &notePorts }, { CLAP_EXT_PARAMS, &params },
        { CLAP_EXT_STATE, &state }, { CLAP_EXT_LATENCY, &latency }, { CLAP_EXT_GUI, &gui },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport }, { CLAP_EXT_POSIX_FD_SUPPORT, &fdSupport },
    };

    for (const auto& [known, found] : extensions)
        if (name != nullptr && std::strcmp (name, known) == 0)
            return found;

    return nullptr;
}
