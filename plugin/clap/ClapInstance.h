#pragma once

#include "ClapParameters.h"
#include "ClapWindow.h"
#include "HostEventLoop.h"
#include "NoteEnds.h"
#include "TransportPlayHead.h"
#include "ZumbeloProcessor.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin.h>

#include <memory>

/** One instance of a CLAP edition: the processor the other formats wrap, and what a CLAP host
    asks of it. The host calls init, activate, deactivate, the extensions' functions and destroy
    on its main thread, and process (and flush while processing) on its audio thread, never two
    of those at once; debug builds assert that against the host's thread-check where it has one.
*/
class ClapInstance
{
public:
    ClapInstance (const clap_plugin_descriptor_t&, ZumbeloProcessor::Edition, const clap_host_t&);

    clap_plugin_t plugin {};

    static ClapInstance& of (const clap_plugin_t* p)   { return *static_cast<ClapInstance*> (p->plugin_data); }

    /** The extension of a name, or nullptr where the plug-in has none. */
    static const void* extension (const char* name);

private:
    bool init();
    bool activate (double rate, uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process (const clap_process_t&);

    /** A note, a MIDI message or a parameter's new value, at a sample of the piece of block. */
    void take (const clap_event_header_t&, int sample, const clap_output_events_t*);
    void takeNote (const clap_event_note_t&, int sample, const clap_output_events_t*);
    void takeParameterValue (const clap_event_param_value_t&);
    void flush (const clap_input_events_t&, const clap_output_events_t&);

    juce::RangedAudioParameter* parameterOf (clap_id) const noexcept;

    bool save (const clap_ostream_t&);
    bool load (const clap_istream_t&);

    bool openWindow (const char* api, bool isFloating);
    bool onMainThread() const;
    bool onAudioThread() const;

    static const clap_plugin_audio_ports_t audioPorts;
    static const clap_plugin_note_ports_t notePorts;
    static const clap_plugin_params_t params;
    static const clap_plugin_state_t state;
    static const clap_plugin_latency_t latency;
    static const clap_plugin_gui_t gui;
    static const clap_plugin_timer_support_t timerSupport;
    static const clap_plugin_posix_fd_support_t fdSupport;

    const ZumbeloProcessor::Edition edition;
    const clap_host_t& host;
    const clap_host_thread_check_t* threadCheck = nullptr;

    std::unique_ptr<ZumbeloProcessor> processor;
    std::array<juce::RangedAudioParameter*, PluginParameters::numParameters> parameters {};
    std::unique_ptr<ParameterReports> reports;
    std::unique_ptr<HostEventLoop> eventLoop;
    std::unique_ptr<ClapWindow> window;

    TransportPlayHead playHead;
    NoteEnds noteEnds;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> piece;   // the host's channels, from one cut of the block to the next
    double sampleRate = 48000.0;
    int blockSize = 0;
    bool active = false;
};
