#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zumbelo
{

enum class PluginFormat { vst3, lv2, clap };

juce::String formatName (PluginFormat);

/** "vst3", "lv2" or "clap", in any case. */
std::optional<PluginFormat> formatFromName (const juce::String&);

/** The format a bundle's extension stands for (".vst3", ".lv2" or ".clap"). */
std::optional<PluginFormat> formatOfBundle (const juce::File& bundle);

//==============================================================================
/** Loads plug-in bundles through JUCE's own hosting, the way a DAW does.

    Everything here runs on the message thread. The host keeps its LV2 world alive for as long
    as it exists, so it must outlive the instances it made.
*/
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    /** Loads the plug-in in the bundle. On failure returns nullptr and puts a one-line reason
        into error. */
    std::unique_ptr<juce::AudioPluginInstance> load (PluginFormat, const juce::File& bundle,
                                                     double sampleRate, int blockSize,
                                                     juce::String& error);

private:
    juce::String findLv2Uri (const juce::File& bundle, juce::String& error);

    juce::File scratch;   // an empty home for the LV2 scan, and links to the bundles asked for
    juce::VST3PluginFormat vst3;
    std::unique_ptr<juce::LV2PluginFormat> lv2;
    std::map<juce::String, juce::String> lv2Uris;   // bundle path -> plug-in URI, once scanned

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};

//==============================================================================
/** The parameter a hosted plug-in knows by id ("pitch2"), whichever format it came through:
    LV2 names parameters <plug-in URI>:<id>, JUCE's VST3 wrapper numbers them by a hash of id.
    Returns nullptr when there is none. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor&, const juce::String& id);

/** The lowest and highest real values of a parameter, read from its texts at both ends, or
    nothing when those texts are not numbers (a switch showing "off" and "on"). */
std::optional<juce::Range<float>> realRange (const juce::AudioProcessorParameter&);

/** Sets a parameter from a real value ("3", "0.5", "35" of one showing "35 %", "-20" of one
    showing "Dark 20") or from one of its own texts ("on"), the way a host's generic editor
    would, and tells the plug-in as a gesture. Fails, leaving the
    parameter alone, for a value outside its range or a text it does not know. */
juce::Result setParameterFromText (juce::AudioProcessorParameter&, const juce::String& text);

//==============================================================================
/** Switches the plug-in's output buses on where wanted (by bus index, 0 being the main output)
    and off elsewhere, as a host's routing does; before rendering, which prepares the plug-in.
    Fails, leaving the buses as they were, when the plug-in refuses that layout. */
juce::Result enableOutputs (juce::AudioProcessor&, const std::function<bool (int bus)>& wanted);

/** An output bus that is on, with the channels it takes in the plug-in's output. */
struct Output
{
    juce::String name;
    int firstChannel = 0, numChannels = 0;
};

/** The output buses that are on, in order. */
std::vector<Output> enabledOutputs (const juce::AudioProcessor&);

//==============================================================================
/** A host's copy of the plug-in's state (from getStateInformation) with the plug-in's own
    document rewritten by edit. VST3 hosts keep the plug-in's block as base64 in an XML element,
    LV2 hosts as a base64 string in Turtle, CLAP hosts as it is; inside each is JUCE's block
    ("VC2!", length, XML).
    Nothing when that document is not found. */
std::optional<juce::MemoryBlock> editPluginDocument (const juce::MemoryBlock& hostState, PluginFormat,
                                                     const std::function<void (juce::XmlElement&)>& edit);

} // namespace zumbelo
