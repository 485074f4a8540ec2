/*
 * Translates between parameter indices and the ids a CLAP host uses, and carries parameter edits
 * from the window to the host. The listener callbacks ask hears first, which drops changes made
 * off the message thread or while muted; the rest pass through queue into a fixed ring, and
 * requestFlush prompts the host. writeTo later drains the ring, perhaps on the audio thread,
 * turning each index into an id. The ring serves one writer and one reader, so queueing must stay
 * on one thread and calls of writeTo must not overlap.
 */
#include "ClapParameters.h"

#include <algorithm>
#include <utility>

namespace clap_parameters
{
namespace
{
using IdTable = std::array<std::pair<clap_id, int>, PluginParameters::numParameters>;

/** Every id with its index, in the order of the ids. */
const IdTable& table()
{
    // Built and sorted by the first call, which reads every identifier; later calls only read the
    // finished array.
    static const auto sorted = []
    {
        IdTable ids {};

        for (int i = 0; i < PluginParameters::numParameters; ++i)
            ids[(size_t) i] = { (clap_id) PluginParameters::idOf (i).hashCode() & 0x7fffffffu, i };

        std::sort (ids.begin(), ids.end());
        return ids;
    }();

    return sorted;
}
} // namespace

clap_id idOf (int index) noexcept
{
    const auto& ids = table();
    // The table is sorted by id, so an index takes a linear search. The result is dereferenced
    // unchecked: index must lie in 0 to numParameters - 1, which queue ensures for every report.
    return std::find_if (ids.begin(), ids.end(), [index] (const auto& entry) { return entry.second == index; })->first;
}

int indexOf (clap_id id) noexcept
{
    const auto& ids = table();
    // Pairs compare by id first, then index, so pairing the id with 0, the lowest index, lands on
    // the first entry whose id is not smaller.
    const auto found = std::lower_bound (ids.begin(), ids.end(), std::make_pair (id, 0));
    return found != ids.end() && found->first == id ? found->second : -1;
}
} // namespace clap_parameters

//==============================================================================
ParameterReports::ParameterReports (juce::AudioProcessor& p, std::function<void()> flush)
    : processor (p), requestFlush (std::move (flush))
{
    processor.addListener (this);
}

ParameterReports::~ParameterReports()
{
    processor.removeListener (this);
}

bool ParameterReports::hears() const
{
    // The window changes parameters on the main thread; whatever changes one elsewhere (the host
    // automating it while blocks render) is not the user's gesture. Only the main thread reads
    // muted, so the thread is asked first.
    return juce::MessageManager::existsAndIsCurrentThread() && ! muted;
}

void ParameterReports::queue (Report report)
{
    if (report.index < 0 || report.index >= PluginParameters::numParameters)
        return;

    // A full ring gives an empty scope and the report is dropped. The scope ends with this
    // statement, so the report is readable before the flush is requested.
    if (const auto scope = fifo.write (1); scope.blockSize1 == 1)
        reports[(size_t) scope.startIndex1] = report;

    if (requestFlush)
        requestFlush();
}

void ParameterReports::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (! hears())
        return;

    // Listeners get the value normalised to 0..1, while the host is told it in the parameter's own
    // range.
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
        queue ({ CLAP_EVENT_PARAM_VALUE, index, (double) parameter->convertFrom0to1 (newValue) });
}

void ParameterReports::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (hears())
        queue ({ CLAP_EVENT_PARAM_GESTURE_BEGIN, index, 0.0 });
}

void ParameterReports::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (hears())
        queue ({ CLAP_EVENT_PARAM_GESTURE_END, index, 0.0 });
}

void ParameterReports::writeTo (const clap_output_events_t& out) noexcept
{
    // The slots are released when the scope ends, after both writes, so queue cannot reuse one
    // that is still being read.
    const auto scope = fifo.read (fifo.getNumReady());

    const auto write = [&out, this] (int start, int size)
    {
        for (auto i = start; i < start + size; ++i)
        {
            const auto& report = reports[(size_t) i];
            const auto id = clap_parameters::idOf (report.index);

            if (report.type == CLAP_EVENT_PARAM_VALUE)
            {
                // The four -1s are wildcards for note id, port, channel and key: the value belongs
                // to the whole parameter, not to one note.
                const clap_event_param_value_t value { { sizeof (clap_event_param_value_t), 0, CLAP_CORE_EVENT_SPACE_ID,
                                                         CLAP_EVENT_PARAM_VALUE, 0 },
                                                       id, nullptr, -1, -1, -1, -1, report.value };
                out.try_push (&out, &value.header);
            }
            else
            {
                const clap_event_param_gesture_t gesture { { sizeof (clap_event_param_gesture_t), 0, CLAP_CORE_EVENT_SPACE_ID,
                                                             report.type, 0 },
                                                           id };
                out.try_push (&out, &gesture.header);
            }
        }
    };

    // What is ready may wrap round the end of the ring: ten reports from slot 1020 of 1024 are
    // slots 1020 to 1023, then 0 to 5. This order keeps them as they were queued.
    write (scope.startIndex1, scope.blockSize1);
    write (scope.startIndex2, scope.blockSize2);
}
