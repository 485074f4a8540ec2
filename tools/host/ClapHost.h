#pragma once

// A CLAP host of our own: it opens a .clap file, makes an instance of its plug-in, activates it,
// plays notes, parameter changes and a transport through it at their samples, keeps what the
// plug-in reports back (note ends, the window's parameter gestures), saves and loads its state,
// and runs the plug-in's file descriptors and timers as a host's main loop does.
//
// The thread that makes an instance is its main thread; blocks render on the audio thread, which
// is the main thread too unless the caller names another.

#include <juce_audio_basics/juce_audio_basics.h>

#include <clap/ext/posix-fd-support.h>

#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace zumbelo
{
/** An event for ClapInstance::render: a note (key 0 to 127, velocity 0 to 1; off when not on), a
    parameter's new plain value, or a MIDI message of up to three bytes, at a sample of the render. */
struct ClapEvent
{
    juce::int64 sample = 0;
    enum class Kind { noteOn, noteOff, parameter, midi } kind = Kind::noteOn;
    int key = 0;
    double value = 0.0;   // the velocity, or the parameter's value
    clap_id parameter = 0;
    int32_t noteId = -1;
    std::array<uint8_t, 3> midi {};
    int16_t channel = 0;   // a note's; -1 for every channel
};

/** The events of one block (samples from its start, in order) as the plug-in reads them. */
struct ClapInputEvents
{
    explicit ClapInputEvents (const std::vector<ClapEvent>&);

    std::vector<clap_event_note_t> notes;
    std::vector<clap_event_param_value_t> changes;
    std::vector<clap_event_midi_t> messages;
    std::vector<const clap_event_header_t*> all;

    clap_input_events_t input { this, [] (const clap_input_events_t* list) { return (uint32_t) static_cast<ClapInputEvents*> (list->ctx)->all.size(); },
                                [] (const clap_input_events_t* list, uint32_t i) { return static_cast<ClapInputEvents*> (list->ctx)->all[i]; } };

    JUCE_DECLARE_NON_COPYABLE (ClapInputEvents)
};

/** An event the plug-in sent the host: a note's end, a parameter's gesture or value; at the
    sample of the render it came on (0 outside a render). */
struct ClapReport
{
    uint16_t type = 0;
    juce::int64 sample = 0;
    clap_id parameter = CLAP_INVALID_ID;
    double value = 0.0;
    int key = -1;
    int32_t noteId = -1;
};

/** The extensions the host offers the plug-in; tests leave some out, as some hosts do. */
struct ClapHostFeatures
{
    bool fdSupport = true, timerSupport = true;
};

/** One instance of the plug-in a .clap file offers. */
class ClapInstance
{
public:
    /** Opens the file and makes its first plug-in; check isValid(), or error(). */
    explicit ClapInstance (const juce::File& clapFile, ClapHostFeatures = {});
    ~ClapInstance();

    bool isValid() const   { return plugin != nullptr; }
    juce::String error() const   { return why; }

    const clap_plugin_descriptor_t* descriptor() const;
    const clap_plugin_params_t* params() const;

    /** The plug-in's extension of a name, or nullptr. */
    template <typename Extension>
    const Extension* extension (const char* name) const   { return static_cast<const Extension*> (plugin->get_extension (plugin, name)); }

    /** The id of the parameter the plug-in lists at an index. */
    clap_id parameterId (uint32_t index) const;

    bool activate (double sampleRate, int maxBlockSize);

    /** Ends processing where it began, on the audio thread; deactivate does it too, where the
        main thread renders. */
    void stopProcessing();
    void deactivate();

    /** Renders numSamples into numChannels of output (its first port's two, then the others'),
        in blocks of blockSize, with the events at their samples. */
    juce::AudioBuffer<float> render (juce::int64 numSamples, int blockSize, std::vector<ClapEvent> events, int numChannels = 2);

    /** Renders one block into the channels given (two per port), with events whose samples
        count from the block's start; false where the plug-in refuses it. Audio thread. */
    bool process (float* const* channels, int numChannels, int numSamples, const std::vector<ClapEvent>& events,
                  const clap_event_transport_t* transport = nullptr);

    /** Gives the plug-in parameter changes, and takes what it has to report, outside processing. */
    void flush (const std::vector<ClapEvent>& events = {});

    /** Runs what a host's main loop would for the plug-in: its descriptors that are ready
        (waiting up to timeoutMs for one) and its timers. Main thread. */
    void runMainLoop (int timeoutMs = 0);

    /** The transport the host shows each block, from the sample it begins on; none without. */
    std::function<std::optional<clap_event_transport_t> (juce::int64 sample)> transport;

    /** Where blocks end early, as a host splits its cycle at a loop's end: the length of the
        block that begins on a sample, at most the block size. */
    std::function<int (juce::int64 sample, int blockSize)> blockLength;

    /** The thread blocks render on, where it is not the main thread. */
    std::atomic<std::thread::id> audioThread;

    juce::MemoryBlock saveState() const;
    bool loadState (const juce::MemoryBlock&);

    const clap_plugin_t* plugin = nullptr;

    /** What the plug-in reported, in order, from every render and flush. Audio thread while
        rendering. */
    std::vector<ClapReport> reports;

    /** What the plug-in asked of the host: flushes and value rescans of its parameters, and
        sizes for its window. */
    std::atomic<int> flushRequests { 0 }, rescans { 0 };
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

    /** The descriptors and timers the plug-in asked the host to run. Main thread. */
    std::map<int, clap_posix_fd_flags_t> descriptors;
    std::map<clap_id, uint32_t> timers;

private:
    static ClapInstance& of (const clap_host_t* h)   { return *static_cast<ClapInstance*> (h->host_data); }
    const void* hostExtension (const char* name) const;

    static const clap_host_thread_check_t threadCheck;
    static const clap_host_params_t hostParams;
    static const clap_host_posix_fd_support_t fdSupport;
    static const clap_host_timer_support_t timerSupport;
    static const clap_host_gui_t gui;

    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    clap_host_t host {};
    ClapHostFeatures features;
    std::thread::id mainThread = std::this_thread::get_id();
    juce::String why;
    bool active = false, processing = false;
    juce::int64 rendered = 0;   // the sample the block being rendered begins on
    clap_id nextTimer = 1;

    JUCE_DECLARE_NON_COPYABLE (ClapInstance)
};
} // namespace zumbelo
