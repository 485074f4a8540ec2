#pragma once

// A CLAP host of our own, for the tests: it opens a .clap file, makes an instance of its plug-in,
// activates it, plays notes and parameter changes through it at their samples, and saves and
// loads its state. Main thread and audio thread are one thread here.

#include <juce_audio_basics/juce_audio_basics.h>

#include <clap/entry.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zumbelo
{
/** An event for ClapInstance::render: a note (key 0 to 127, velocity 0 to 1; off when not on), or
    a parameter's new plain value, at a sample of the render. */
struct ClapEvent
{
    juce::int64 sample = 0;
    enum class Kind { noteOn, noteOff, parameter } kind = Kind::noteOn;
    int key = 0;
    double value = 0.0;   // the velocity, or the parameter's value
    clap_id parameter = 0;
};

/** One instance of the plug-in a .clap file offers. */
class ClapInstance
{
public:
    /** Opens the file and makes its first plug-in; check isValid(), or error(). */
    explicit ClapInstance (const juce::File& clapFile);
    ~ClapInstance();

    bool isValid() const   { return plugin != nullptr; }
    juce::String error() const   { return why; }

    const clap_plugin_descriptor_t* descriptor() const;
    const clap_plugin_params_t* params() const;

    bool activate (double sampleRate, int maxBlockSize);

    /** Renders numSamples into numChannels of output (its first port's two, then the others'),
        in blocks of blockSize, with the events at their samples. */
    juce::AudioBuffer<float> render (juce::int64 numSamples, int blockSize, std::vector<ClapEvent> events, int numChannels = 2);

    /** The transport the host shows each block, from the sample it begins on; none without. */
    std::function<std::optional<clap_event_transport_t> (juce::int64 sample)> transport;

    /** Where blocks end early, as a host splits its cycle at a loop's end: the length of the
        block that begins on a sample, at most the block size. */
    std::function<int (juce::int64 sample, int blockSize)> blockLength;

    juce::MemoryBlock saveState() const;
    bool loadState (const juce::MemoryBlock&);

    const clap_plugin_t* plugin = nullptr;

private:
    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    clap_host_t host {};
    juce::String why;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (ClapInstance)
};
} // namespace zumbelo
