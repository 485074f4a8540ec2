/*
 * Loads a CLAP plug-in from a shared library and plays it without a real-time audio device. The
 * constructor goes step by step from library to entry, factory and plug-in, and the destructor
 * undoes in reverse whatever was reached. render cuts a timeline into blocks and hands each to
 * process, which turns the events into CLAP structs and gathers the plug-in's output events in
 * reports. The plug-in calls back through static tables of plain functions, which find their
 * instance through host_data. An instance must be activated before it renders, and processing ends
 * before it is deactivated.
 */
#include "ClapHost.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/thread-check.h>

#include <cstring>
#include <dlfcn.h>
#include <poll.h>

namespace zumbelo
{
namespace
{
// The size is that of the whole event struct, not of the header alone. The offset is narrowed to
// 32 bits unsigned, so it must count from the block's start and not be negative.
clap_event_header_t headerFor (uint32_t size, uint16_t type, juce::int64 offset)
{
    return { size, (uint32_t) offset, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
}

/** Keeps what the plug-in reports, at the samples of the render. */
struct Reports
{
    // Refers to the instance's own list, so the reports outlive this object, which lasts for one
    // call into the plug-in.
    std::vector<ClapReport>& into;
    juce::int64 blockStart;

    // The list's ctx is this object's address, so a Reports must stay where it was made. The
    // lambda captures nothing, which lets it convert to the C function pointer CLAP wants.
    clap_output_events_t output { this, [] (const clap_output_events_t* list, const clap_event_header_t* e)
    {
        auto& self = *static_cast<Reports*> (list->ctx);
        // The plug-in's times count from the block: time 188 in a block that starts at 512 is
        // reported at sample 700.
        ClapReport report { e->type, self.blockStart + e->time };

        if (e->type == CLAP_EVENT_PARAM_VALUE)
        {
            // Each CLAP event struct begins with its header, so once the type is known the
            // header's address is the event's too.
            const auto& change = reinterpret_cast<const clap_event_param_value_t&> (*e);
            report.parameter = change.param_id;
            report.value = change.value;
        }
        else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            report.parameter = reinterpret_cast<const clap_event_param_gesture_t&> (*e).param_id;
        }
        else if (e->type == CLAP_EVENT_NOTE_END)
        {
            const auto& note = reinterpret_cast<const clap_event_note_t&> (*e);
            report.key = note.key;
            report.noteId = note.note_id;
        }

        // An event of another type is kept as well, with just its type and sample, the other
        // fields at their defaults.
        self.into.push_back (report);
        return true;
    } };
};

} // namespace

//==============================================================================
ClapInputEvents::ClapInputEvents (const std::vector<ClapEvent>& events)
{
    // The list in all points into these three vectors, so they must not reallocate while it is
    // filled. Each gets room for the full count, since the events may be all of one kind.
    notes.reserve (events.size());
    changes.reserve (events.size());
    messages.reserve (events.size());

    for (const auto& e : events)
    {
        if (e.kind == ClapEvent::Kind::midi)
        {
            messages.push_back ({ headerFor (sizeof (clap_event_midi_t), CLAP_EVENT_MIDI, e.sample), 0, { e.midi[0], e.midi[1], e.midi[2] } });
            all.push_back (&messages.back().header);
        }
        else if (e.kind == ClapEvent::Kind::parameter)
        {
            // The null cookie makes the plug-in look the parameter up by its id. The four -1 are
            // note id, port, channel and key: the change is for the parameter as a whole, not for
            // one voice.
            changes.push_back ({ headerFor (sizeof (clap_event_param_value_t), CLAP_EVENT_PARAM_VALUE, e.sample), e.parameter, nullptr,
                                 -1, -1, -1, -1, e.value });
            all.push_back (&changes.back().header);
        }
        else
        {
            const auto type = e.kind == ClapEvent::Kind::noteOn ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
            notes.push_back ({ headerFor (sizeof (clap_event_note_t), (uint16_t) type, e.sample), e.noteId, 0, e.channel, (int16_t) e.key, e.value });
            all.push_back (&notes.back().header);
        }
    }
}

//==============================================================================
const clap_host_thread_check_t ClapInstance::threadCheck {
    [] (const clap_host_t* h) { return of (h).mainThread == std::this_thread::get_id(); },
    [] (const clap_host_t* h) { return of (h).audioThread.load() == std::this_thread::get_id(); },
};

// The plug-in's requests are only counted here; a caller that sees flushRequests rise calls flush
// itself. The counters are atomic because a flush may be asked for from a thread other than the
// main one.
const clap_host_params_t ClapInstance::hostParams {
    [] (const clap_host_t* h, clap_param_rescan_flags flags)
    {
        if ((flags & CLAP_PARAM_RESCAN_VALUES) != 0)
            ++of (h).rescans;
    },
    [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
    [] (const clap_host_t* h) { ++of (h).flushRequests; },
};

// Registering a descriptor twice fails and keeps the first flags, as emplace doesn't overwrite;
// changing or removing one that isn't registered fails too.
const clap_host_posix_fd_support_t ClapInstance::fdSupport {
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) { return of (h).descriptors.emplace (fd, flags).second; },
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        const auto found = of (h).descriptors.find (fd);

        if (found == of (h).descriptors.end())
            return false;

        found->second = flags;
        return true;
    },
    [] (const clap_host_t* h, int fd) { return of (h).descriptors.erase (fd) == 1; },
};

// Ids count up from 1 and an unregistered one isn't handed out again, so a late unregister can't
// hit a newer timer.
const clap_host_timer_support_t ClapInstance::timerSupport {
    [] (const clap_host_t* h, uint32_t periodMs, clap_id* id)
    {
        *id = of (h).nextTimer++;
        of (h).timers[*id] = periodMs;
        return true;
    },
    [] (const clap_host_t* h, clap_id id) { return of (h).timers.erase (id) == 1; },
};

// A resize is accepted and noted for the caller to inspect, while requests to show or hide the
// window are refused.
const clap_host_gui_t ClapInstance::gui {
    [] (const clap_host_t*) {},
    [] (const clap_host_t* h, uint32_t width, uint32_t height)
    {
        of (h).resizeRequests.emplace_back (width, height);
        return true;
    },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*, bool) {},
};

const void* ClapInstance::hostExtension (const char* name) const
{
    // An extension switched off in features is listed with a null pointer, so the plug-in gets the
    // same answer as for a name the host doesn't know.
    const std::pair<const char*, const void*> offered[] {
        { CLAP_EXT_THREAD_CHECK, &threadCheck }, { CLAP_EXT_PARAMS, &hostParams }, { CLAP_EXT_GUI, &gui },
        { CLAP_EXT_POSIX_FD_SUPPORT, features.fdSupport ? &fdSupport : nullptr },
        { CLAP_EXT_TIMER_SUPPORT, features.timerSupport ? &timerSupport : nullptr },
    };

    // The name is a string in the plug-in's library, so its text is compared, not its address.
    for (const auto& [known, extension] : offered)
        if (std::strcmp (name, known) == 0)
            return extension;

    return nullptr;
}

//==============================================================================
ClapInstance::ClapInstance (const juce::File& clapFile, ClapHostFeatures offered)
    : audioThread (std::this_thread::get_id()), features (offered)
{
    // The host struct is filled before the plug-in is created, because the plug-in gets its
    // address, keeps it and may call back from within create_plugin or init.
    host.clap_version = CLAP_VERSION_INIT;
    host.host_data = this;
    host.name = "Zumbelo tests";
    host.vendor = "Zumbelo";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t* h, const char* name) { return of (h).hostExtension (name); };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};

    // RTLD_NOW makes an unresolved symbol fail here, with an error to report, instead of in the
    // middle of a render. RTLD_LOCAL keeps the library's symbols from serving libraries loaded
    // later.
    library = dlopen (clapFile.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        why = "cannot open " + clapFile.getFullPathName();
        return;
    }

    entry = static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry"));

    if (entry == nullptr || ! entry->init (clapFile.getFullPathName().toRawUTF8()))
    {
        why = "no CLAP entry in " + clapFile.getFullPathName();
        // The destructor calls deinit wherever entry is set, so an entry whose init failed is
        // forgotten. The library stays open until then.
        entry = nullptr;
        return;
    }

    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (factory == nullptr || factory->get_plugin_count (factory) == 0)
    {
        why = "no plug-in factory in " + clapFile.getFullPathName();
        return;
    }

    plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);

    // A plug-in that fails init must still be destroyed. Clearing the pointer then makes isValid
    // false and keeps the destructor from destroying it twice.
    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }

    if (plugin == nullptr)
        why = "the plug-in in " + clapFile.getFullPathName() + " could not be made";
}

// The order matters: the plug-in's code lives in the library, so the plug-in goes first, then the
// entry, and the library is closed last.
ClapInstance::~ClapInstance()
{
    if (plugin != nullptr)
    {
        deactivate();
        plugin->destroy (plugin);
    }

    if (entry != nullptr)
        entry->deinit();

    if (library != nullptr)
        dlclose (library);
}

const clap_plugin_descriptor_t* ClapInstance::descriptor() const
{
    return plugin != nullptr ? plugin->desc : nullptr;
}

// Needs a valid instance, since extension calls through plugin; gives nullptr where the plug-in
// has no parameters extension.
const clap_plugin_params_t* ClapInstance::params() const
{
    return extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
}

clap_id ClapInstance::parameterId (uint32_t index) const
{
    clap_param_info_t info {};
    return params()->get_info (plugin, index, &info) ? info.id : CLAP_INVALID_ID;
}

// The least block size is 1, since render can make blocks that short. The result is kept so that
// deactivate calls the plug-in only after an activation that worked.
bool ClapInstance::activate (double sampleRate, int maxBlockSize)
{
    active = plugin->activate (plugin, sampleRate, 1, (uint32_t) maxBlockSize);
    return active;
}

void ClapInstance::stopProcessing()
{
    if (processing)
        plugin->stop_processing (plugin);

    processing = false;
}

// Can be called in any state and more than once, as the two flags skip what hasn't begun.
void ClapInstance::deactivate()
{
    stopProcessing();

    if (active)
        plugin->deactivate (plugin);

    active = processing = false;
}

//==============================================================================
bool ClapInstance::process (float* const* channels, int numChannels, int numSamples, const std::vector<ClapEvent>& events,
                            const clap_event_transport_t* shown)
{
    // Processing starts with the first block, not in activate, so that start_processing runs on
    // the thread that renders.
    if (! processing && active)
        processing = plugin->start_processing (plugin);

    // One port of two channels per pair of output channels, as the plug-in's ports say.
    std::vector<clap_audio_buffer_t> ports ((size_t) numChannels / 2);

    // Port p takes channels 2p and 2p + 1: six channels make three ports, at 0, 2 and 4. The
    // plug-in writes straight into the caller's channels.
    for (size_t p = 0; p < ports.size(); ++p)
        ports[p] = { const_cast<float**> (channels) + 2 * p, nullptr, 2, 0, 0 };

    ClapInputEvents block (events);
    Reports output { reports, rendered };
    // The -1 says there is no steady sample clock, and the null and 0 that there is no audio
    // input. The struct holds pointers to the locals above, which must live until process returns.
    const clap_process_t process { -1, (uint32_t) numSamples, shown, nullptr, ports.data(), 0, (uint32_t) ports.size(),
                                   &block.input, &output.output };
    return plugin->process (plugin, &process) != CLAP_PROCESS_ERROR;
}

juce::AudioBuffer<float> ClapInstance::render (juce::int64 numSamples, int blockSize, std::vector<ClapEvent> events, int numChannels)
{
    juce::AudioBuffer<float> out (numChannels, (int) numSamples);
    out.clear();
    // A stable sort keeps the caller's order for events on one sample, so a note off placed before
    // a note on of the same key stays before it.
    std::stable_sort (events.begin(), events.end(), [] (const ClapEvent& a, const ClapEvent& b) { return a.sample < b.sample; });
    size_t next = 0;

    // The position is a member, as process adds it to the times of the plug-in's reports.
    for (rendered = 0; rendered < numSamples;)
    {
        // With 1000 samples and blocks of 512 the second block is 488 long.
        auto n = (int) std::min ((juce::int64) blockSize, numSamples - rendered);

        // At least 1, so that the loop moves on whatever blockLength answers, and at most what was
        // left of this block.
        if (blockLength)
            n = juce::jlimit (1, n, blockLength (rendered, n));

        std::vector<ClapEvent> inBlock;

        // An event on a block's end belongs to the next one: with blocks of 512, sample 512
        // becomes sample 0 of the second. Events at or past numSamples are not sent.
        for (; next < events.size() && events[next].sample < rendered + n; ++next)
        {
            inBlock.push_back (events[next]);
            inBlock.back().sample -= rendered;
        }

        std::vector<float*> channels ((size_t) numChannels);

        for (int ch = 0; ch < numChannels; ++ch)
            channels[(size_t) ch] = out.getWritePointer (ch, (int) rendered);

        const auto shown = transport ? transport (rendered) : std::nullopt;

        // Where the plug-in reports an error the rest of the output stays silent, as it was
        // cleared above.
        if (! process (channels.data(), numChannels, n, inBlock, shown.has_value() ? &*shown : nullptr))
            break;

        rendered += n;
    }

    // Blocks given to process directly afterwards report their events from 0 again.
    rendered = 0;
    return out;
}

void ClapInstance::flush (const std::vector<ClapEvent>& events)
{
    ClapInputEvents block (events);
    Reports output { reports, 0 };
    params()->flush (plugin, &block.input, &output.output);
}

void ClapInstance::runMainLoop (int timeoutMs)
{
    // The descriptors are copied first, since on_fd may register or remove some while the loop
    // runs.
    std::vector<pollfd> watched;

    for (const auto& [fd, flags] : descriptors)
        watched.push_back ({ fd, (short) (((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0) | ((flags & CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0)), 0 });

    // A timeout gives 0 and a failure -1; both pass on to the timers.
    if (! watched.empty() && poll (watched.data(), (nfds_t) watched.size(), timeoutMs) > 0)
    {
        const auto* fdExtension = extension<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);

        for (const auto& w : watched)
            if (w.revents != 0 && fdExtension != nullptr)
                fdExtension->on_fd (plugin, w.fd, ((w.revents & POLLIN) != 0 ? (clap_posix_fd_flags_t) CLAP_POSIX_FD_READ : 0u)
                                                | ((w.revents & (POLLERR | POLLHUP)) != 0 ? (clap_posix_fd_flags_t) CLAP_POSIX_FD_ERROR : 0u));
    }
    else if (watched.empty() && timeoutMs > 0)
    {
        // With nothing to watch, the call still takes the time asked for.
        juce::Thread::sleep (timeoutMs);
    }

    if (const auto* timerExtension = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT))
        for (const auto& [id, period] : std::map<clap_id, uint32_t> (timers))
            timerExtension->on_timer (plugin, id);
}

//==============================================================================
juce::MemoryBlock ClapInstance::saveState() const
{
    juce::MemoryOutputStream stream;
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    // The plug-in may write its state in several pieces, and each is appended to the stream.
    clap_ostream_t out { &stream, [] (const clap_ostream_t* s, const void* data, uint64_t size)
    {
        static_cast<juce::MemoryOutputStream*> (s->ctx)->write (data, (size_t) size);
        return (int64_t) size;
    } };

    if (state == nullptr || ! state->save (plugin, &out))
        return {};

    return stream.getMemoryBlock();
}

bool ClapInstance::loadState (const juce::MemoryBlock& block)
{
    // The stream reads the block in place, without a copy; the block outlives the load.
    juce::MemoryInputStream stream (block, false);
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    clap_istream_t in { &stream, [] (const clap_istream_t* s, void* buffer, uint64_t size)
    {
        // At the end of the data read gives 0, which tells the plug-in that the stream is over.
        return (int64_t) static_cast<juce::MemoryInputStream*> (s->ctx)->read (buffer, (size_t) size);
    } };

    return state != nullptr && state->load (plugin, &in);
}
} // namespace zumbelo
