#pragma once

// The parameters as a CLAP host knows them: their ids, and the changes the window makes to them,
// which the host hears of as gestures and values.

#include "PluginParameters.h"

#include <clap/events.h>
#include <clap/id.h>

#include <array>
#include <functional>

namespace clap_parameters
{
/** A parameter's id: its identifier's hash with the top bit clear, the number JUCE's VST3
    wrapper gives it too, so that it stays the same for as long as the identifier does. */
clap_id idOf (int index) noexcept;

/** The index of the parameter with an id, or -1 for an id no parameter has. Any thread: it
    neither allocates nor locks once idOf has been called. */
int indexOf (clap_id) noexcept;
}

/** What the user does to the parameters in the window, for the host to hear of: the start and
    end of each gesture and the values between, queued on the main thread as they happen and
    written to the host by the next process or flush, in order.

    It does not hear of the changes the host makes itself, which reach the parameters without
    telling the processor's listeners. While muted (a state being loaded), it queues nothing.
*/
class ParameterReports : private juce::AudioProcessorListener
{
public:
    /** Listens to the processor, whose parameters are the table's in order; requestFlush asks
        the host for a process or flush call, on the main thread. */
    ParameterReports (juce::AudioProcessor&, std::function<void()> requestFlush);
    ~ParameterReports() override;

    /** Writes what is queued. On the audio thread while processing, else on the main thread;
        neither allocates. */
    void writeTo (const clap_output_events_t&) noexcept;

    bool muted = false;

private:
    struct Report
    {
        uint16_t type = CLAP_EVENT_PARAM_VALUE;
        int index = 0;
        double value = 0.0;
    };

    bool hears() const;
    void queue (Report);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::function<void()> requestFlush;

    static constexpr int capacity = 1024;
    std::array<Report, capacity> reports;
    juce::AbstractFifo fifo { capacity };
};
