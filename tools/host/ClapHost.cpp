#include "ClapHost.h"

#include <clap/ext/audio-ports.h>

#include <cstring>
#include <dlfcn.h>

namespace zumbelo
{
namespace
{
/** The events of one block, in the order of their samples, as the plug-in reads them. */
struct BlockEvents
{
    std::vector<clap_event_note_t> notes;
    std::vector<clap_event_param_value_t> changes;
    std::vector<const clap_event_header_t*> all;

    clap_input_events_t input { this, [] (const clap_input_events_t* list) { return (uint32_t) static_cast<BlockEvents*> (list->ctx)->all.size(); },
                                [] (const clap_input_events_t* list, uint32_t i) { return static_cast<BlockEvents*> (list->ctx)->all[i]; } };
};

clap_event_header_t headerFor (uint32_t size, uint16_t type, juce::int64 offset)
{
    return { size, (uint32_t) offset, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
}
} // namespace

ClapInstance::ClapInstance (const juce::File& clapFile)
{
    host.clap_version = CLAP_VERSION_INIT;
    host.host_data = this;
    host.name = "Zumbelo tests";
    host.vendor = "Zumbelo";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};

    library = dlopen (clapFile.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        why = "cannot open " + clapFile.getFullPathName();
        return;
    }

    entry = static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry"));

    if (entry == nullptr || ! entry->init (clapFile.getFullPathName().toRawUTF8()))
    {
        why = "no CLAP entry";
        entry = nullptr;
        return;
    }

    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (factory == nullptr || factory->get_plugin_count (factory) == 0)
    {
        why = "no plug-in factory";
        return;
    }

    plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);

    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }

    if (plugin == nullptr)
        why = "the plug-in could not be made";
}

ClapInstance::~ClapInstance()
{
    if (plugin != nullptr)
    {
        if (active)
            plugin->deactivate (plugin);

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

const clap_plugin_params_t* ClapInstance::params() const
{
    return static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
}

bool ClapInstance::activate (double sampleRate, int maxBlockSize)
{
    active = plugin->activate (plugin, sampleRate, 1, (uint32_t) maxBlockSize);
    return active && plugin->start_processing (plugin);
}

juce::AudioBuffer<float> ClapInstance::render (juce::int64 numSamples, int blockSize, std::vector<ClapEvent> events, int numChannels)
{
    juce::AudioBuffer<float> out (numChannels, (int) numSamples);
    out.clear();
    std::stable_sort (events.begin(), events.end(), [] (const ClapEvent& a, const ClapEvent& b) { return a.sample < b.sample; });
    size_t next = 0;

    for (juce::int64 start = 0; start < numSamples;)
    {
        auto n = (int) std::min ((juce::int64) blockSize, numSamples - start);

        if (blockLength)
            n = juce::jlimit (1, n, blockLength (start, n));

        BlockEvents block;
        block.notes.reserve (events.size());
        block.changes.reserve (events.size());

        for (; next < events.size() && events[next].sample < start + n; ++next)
        {
            const auto& e = events[next];
            const auto offset = e.sample - start;

            if (e.kind == ClapEvent::Kind::parameter)
            {
                block.changes.push_back ({ headerFor (sizeof (clap_event_param_value_t), CLAP_EVENT_PARAM_VALUE, offset), e.parameter, nullptr,
                                           -1, -1, -1, -1, e.value });
                block.all.push_back (&block.changes.back().header);
            }
            else
            {
                const auto type = e.kind == ClapEvent::Kind::noteOn ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
                block.notes.push_back ({ headerFor (sizeof (clap_event_note_t), (uint16_t) type, offset), -1, 0, 0, (int16_t) e.key, e.value });
                block.all.push_back (&block.notes.back().header);
            }
        }

        // One port of two channels per pair of output channels, as the plug-in's ports say.
        std::vector<float*> channels ((size_t) numChannels);
        std::vector<clap_audio_buffer_t> ports ((size_t) numChannels / 2);

        for (int ch = 0; ch < numChannels; ++ch)
            channels[(size_t) ch] = out.getWritePointer (ch, (int) start);

        for (size_t p = 0; p < ports.size(); ++p)
            ports[p] = { channels.data() + 2 * p, nullptr, 2, 0, 0 };

        const auto shown = transport ? transport (start) : std::nullopt;
        clap_output_events_t output { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };
        clap_process_t process { -1, (uint32_t) n, shown.has_value() ? &*shown : nullptr, nullptr, ports.data(), 0,
                                 (uint32_t) ports.size(), &block.input, &output };

        if (plugin->process (plugin, &process) == CLAP_PROCESS_ERROR)
            break;

        start += n;
    }

    return out;
}

juce::MemoryBlock ClapInstance::saveState() const
{
    juce::MemoryOutputStream stream;
    const auto* state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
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
    juce::MemoryInputStream stream (block, false);
    const auto* state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    clap_istream_t in { &stream, [] (const clap_istream_t* s, void* buffer, uint64_t size)
    {
        return (int64_t) static_cast<juce::MemoryInputStream*> (s->ctx)->read (buffer, (size_t) size);
    } };

    return state != nullptr && state->load (plugin, &in);
}
} // namespace zumbelo
