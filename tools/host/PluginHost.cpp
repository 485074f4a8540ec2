#include "PluginHost.h"
#include "ClapPluginInstance.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zumbelo
{

juce::String formatName (PluginFormat format)
{
    switch (format)
    {
        case PluginFormat::vst3:  return "VST3";
        case PluginFormat::lv2:   return "LV2";
        case PluginFormat::clap:  return "CLAP";
    }

    return {};
}

std::optional<PluginFormat> formatFromName (const juce::String& name)
{
    if (name.equalsIgnoreCase ("vst3"))  return PluginFormat::vst3;
    if (name.equalsIgnoreCase ("lv2"))   return PluginFormat::lv2;
    if (name.equalsIgnoreCase ("clap"))  return PluginFormat::clap;

    return {};
}

std::optional<PluginFormat> formatOfBundle (const juce::File& bundle)
{
    return formatFromName (bundle.getFileExtension().fromFirstOccurrenceOf (".", false, false));
}

//==============================================================================
namespace
{
/** Sets an environment variable for as long as it lives, then puts the old value back. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameToUse, const juce::String& value)
        : name (nameToUse)
    {
        if (const auto* old = std::getenv (name))
            previous = old;

        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};
} // namespace

PluginHost::PluginHost()
    : scratch (juce::File::createTempFile ("zumbelo-host"))
{
    scratch.getChildFile ("home").createDirectory();

    // JUCE's LV2 world scans ~/.lv2 the moment it is made. An installed copy of the plug-in
    // found there would shadow the bundle asked for (LV2 keeps the first bundle it sees for a
    // URI), so that scan is pointed at an empty home.
    const ScopedEnvironmentVariable emptyHome ("HOME", scratch.getChildFile ("home").getFullPathName());
    lv2 = std::make_unique<juce::LV2PluginFormat>();
}

PluginHost::~PluginHost()
{
    lv2.reset();
    scratch.deleteRecursively (false);   // never follows the links into the real bundles
}

juce::String PluginHost::findLv2Uri (const juce::File& bundle, juce::String& error)
{
    const auto key = bundle.getFullPathName();

    if (const auto known = lv2Uris.find (key); known != lv2Uris.end())
        return known->second;

    if (! bundle.getChildFile ("manifest.ttl").existsAsFile())
    {
        error = "not an LV2 bundle (no manifest.ttl): " + key;
        return {};
    }

    // The bundle is scanned from a folder holding nothing but a link to it, so that the
    // plug-ins it adds can be told apart from those already known.
    const auto folder = scratch.getChildFile ("bundles" + juce::String ((int) lv2Uris.size()));
    folder.createDirectory();
    bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true);

    const auto known = lv2->searchPathsForPlugins (juce::FileSearchPath (scratch.getChildFile ("home").getFullPathName()), false);
    const auto all = lv2->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false);

    for (const auto& uri : all)
    {
        if (! known.contains (uri))
        {
            lv2Uris[key] = uri;
            return uri;
        }
    }

    error = "no LV2 plug-in could be read from " + key
          + " (or a bundle in /usr/lib/lv2 or /usr/local/lib/lv2 has the same URI)";
    return {};
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (PluginFormat format, const juce::File& bundle,
                                                             double sampleRate, int blockSize,
                                                             juce::String& error)
{
    // A CLAP plug-in is one file, loaded by a host of our own.
    if (format == PluginFormat::clap)
        return ClapPluginInstance::load (bundle, sampleRate, blockSize, error);

    if (! bundle.isDirectory())
    {
        error = "no such plug-in bundle: " + bundle.getFullPathName();
        return {};
    }

    juce::AudioPluginFormat& hosting = format == PluginFormat::vst3 ? static_cast<juce::AudioPluginFormat&> (vst3) : *lv2;
    const auto identifier = format == PluginFormat::vst3 ? bundle.getFullPathName() : findLv2Uri (bundle, error);

    if (identifier.isEmpty())
        return {};

    juce::OwnedArray<juce::PluginDescription> found;
    hosting.findAllTypesForFile (found, identifier);

    if (found.isEmpty())
    {
        error = "no " + formatName (format) + " plug-in could be loaded from " + bundle.getFullPathName();
        return {};
    }

    juce::String reason;
    auto instance = hosting.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, reason);

    if (instance == nullptr)
        error = "the " + formatName (format) + " plug-in in " + bundle.getFullPathName() + " did not load: " + reason;

    return instance;
}

//==============================================================================
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // JUCE's VST3 wrapper (as Studio One needs) numbers a parameter by its id's hash, top bit clear.
    const auto vst3Number = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);

    for (auto* parameter : processor.getParameters())
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto hostId = hosted->getParameterID();

            if (hostId == id || hostId.endsWith (":" + id) || hostId == vst3Number)
                return parameter;
        }
    }

    return nullptr;
}

namespace
{
bool isNumber (const juce::String& text)
{
    return text.isNotEmpty()
        && text.containsOnly ("+-.0123456789eE")
        && text.containsAnyOf ("0123456789");
}
} // namespace

std::optional<juce::Range<float>> realRange (const juce::AudioProcessorParameter& parameter)
{
    const auto low = parameter.getText (0.0f, 64).trim();
    const auto high = parameter.getText (1.0f, 64).trim();

    if (! isNumber (low) || ! isNumber (high))
        return {};

    return juce::Range<float> (low.getFloatValue(), high.getFloatValue());
}

namespace
{
/** Where a format shows only numbers (LV2 ports), the words of a text that carries them: a
    percentage ("35 %") is its number, a tone ("Dark 20", "Bright 35") its number below or above 0. */
std::optional<float> numberOfWordedText (const juce::String& wanted)
{
    const auto lower = wanted.toLowerCase();
    const auto amount = lower.fromFirstOccurrenceOf (" ", false, false).trim();

    if (lower.endsWith ("%") && isNumber (lower.dropLastCharacters (1).trim()))
        return lower.dropLastCharacters (1).trim().getFloatValue();

    if ((lower.startsWith ("dark ") || lower.startsWith ("bright ")) && amount.containsOnly ("0123456789") && amount.isNotEmpty())
        return (lower.startsWith ("dark") ? -1.0f : 1.0f) * amount.getFloatValue();

    return {};
}

/** A continuous parameter's own text ("L50" of a pan), where the parameter shows it. Where a
    format shows only numbers (LV2 ports), a balance text L<n>, C or R<n> is read as the
    position from -1 to 1 that it names, and a worded number as numberOfWordedText reads it. */
std::optional<float> valueOfOwnText (juce::AudioProcessorParameter& parameter, const juce::String& wanted)
{
    const auto candidate = parameter.getValueForText (wanted);

    if (parameter.getText (candidate, 64).trim().equalsIgnoreCase (wanted))
        return candidate;

    const auto range = realRange (parameter);

    if (const auto number = numberOfWordedText (wanted);
        number.has_value() && range.has_value() && *number >= range->getStart() && *number <= range->getEnd())
        return (*number - range->getStart()) / range->getLength();
    const auto side = wanted.substring (0, 1).toUpperCase();
    const auto amount = wanted.substring (1).trim();

    if (! range.has_value() || range->getStart() != -1.0f || range->getEnd() != 1.0f)
        return {};

    if (wanted.equalsIgnoreCase ("C"))
        return 0.5f;

    if ((side != "L" && side != "R") || ! amount.containsOnly ("0123456789") || amount.isEmpty() || amount.getIntValue() > 100)
        return {};

    const auto position = (side == "L" ? -1.0f : 1.0f) * (float) amount.getIntValue() / 100.0f;
    return (position + 1.0f) / 2.0f;
}
}

/** A number for a parameter whose texts carry words or units along with it ("35 %", "Dark 20"):
    the parameter reads the number as its own text does, and the text it then shows names the
    same amount; a number beyond the range shows the end instead, and is refused. */
std::optional<float> valueOfNumberInOwnText (juce::AudioProcessorParameter& parameter, const juce::String& wanted)
{
    const auto candidate = parameter.getValueForText (wanted);
    const auto shown = parameter.getText (candidate, 64);
    const auto digits = shown.substring (shown.indexOfAnyOf ("0123456789")).initialSectionContainingOnly ("0123456789.");

    if (digits.isEmpty() || std::abs (digits.getFloatValue() - std::abs (wanted.getFloatValue())) > 1.0e-3f * std::max (1.0f, digits.getFloatValue()))
        return {};

    return candidate;
}

juce::Result setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto wanted = text.trim();
    std::optional<float> normalised;

    if (isNumber (wanted))
    {
        const auto range = realRange (parameter);

        if (! range.has_value())
            normalised = valueOfNumberInOwnText (parameter, wanted);

        // Switches show words at both ends; a number for them is a value from 0 to 1.
        const auto isSwitch = ! (parameter.getText (0.0f, 64) + parameter.getText (1.0f, 64)).containsAnyOf ("0123456789");
        const auto ends = range.value_or (juce::Range<float> (0.0f, 1.0f));
        const auto value = wanted.getFloatValue();

        if (! normalised.has_value() && (range.has_value() || isSwitch))
        {
            if (value < ends.getStart() || value > ends.getEnd())
                return juce::Result::fail (wanted + " is out of range (" + juce::String (ends.getStart()) + " to " + juce::String (ends.getEnd()) + ")");

            normalised = ends.getLength() > 0.0f ? (value - ends.getStart()) / ends.getLength() : 0.0f;
        }
        else if (! normalised.has_value())
        {
            return juce::Result::fail (wanted + " is out of range (" + parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64) + ")");
        }
    }
    else if (const auto steps = parameter.getNumSteps(); parameter.isDiscrete() && steps >= 2)
    {
        for (int i = 0; i < steps && ! normalised.has_value(); ++i)
        {
            const auto candidate = (float) i / (float) (steps - 1);

            if (parameter.getText (candidate, 64).trim() == wanted)
                normalised = candidate;
        }
    }

    else
    {
        normalised = valueOfOwnText (parameter, wanted);
    }

    if (! normalised.has_value())
        return juce::Result::fail ("'" + wanted + "' is not a value of this parameter");

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (*normalised);
    parameter.endChangeGesture();
    return juce::Result::ok();
}

//==============================================================================
juce::Result enableOutputs (juce::AudioProcessor& processor, const std::function<bool (int bus)>& wanted)
{
    auto layout = processor.getBusesLayout();

    for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
        layout.outputBuses.getReference (bus) = wanted (bus) ? processor.getBus (false, bus)->getLastEnabledLayout()
                                                             : juce::AudioChannelSet::disabled();

    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the plug-in does not accept those outputs");

    return juce::Result::ok();
}

std::vector<Output> enabledOutputs (const juce::AudioProcessor& processor)
{
    std::vector<Output> outputs;

    for (int bus = 0; bus < processor.getBusCount (false); ++bus)
    {
        const auto* output = processor.getBus (false, bus);

        if (output->isEnabled())
            outputs.push_back ({ output->getName(), output->getChannelIndexInProcessBlockBuffer (0), output->getNumberOfChannels() });
    }

    return outputs;
}

//==============================================================================
namespace
{
/** Rewrites JUCE's block ("VC2!", length, XML) wherever it sits inside bytes. */
bool editJuceBlock (juce::MemoryBlock& bytes, const std::function<void (juce::XmlElement&)>& edit)
{
    const char magic[] { 'V', 'C', '2', '!' };
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto* found = std::search (data, data + bytes.getSize(), magic, magic + 4);

    if (found == data + bytes.getSize())
        return false;

    const auto offset = (size_t) (found - data);
    const auto length = juce::ByteOrder::littleEndianInt (found + 4);
    auto document = juce::AudioProcessor::getXmlFromBinary (found, (int) (bytes.getSize() - offset));

    if (document == nullptr)
        return false;

    edit (*document);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);
    bytes.removeSection (offset, 8 + length + 1);
    bytes.insert (block.getData(), block.getSize(), offset);
    return true;
}

std::optional<juce::String> editBase64 (const juce::String& encoded, const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock inner;

    if (! inner.fromBase64Encoding (encoded) || ! editJuceBlock (inner, edit))
        return {};

    return inner.toBase64Encoding();
}
}

std::optional<juce::MemoryBlock> editPluginDocument (const juce::MemoryBlock& hostState, PluginFormat format,
                                                     const std::function<void (juce::XmlElement&)>& edit)
{
    if (format == PluginFormat::clap)
    {
        auto edited = hostState;
        return editJuceBlock (edited, edit) ? std::optional (edited) : std::nullopt;
    }

    if (format == PluginFormat::vst3)
    {
        auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
        const auto encoded = component != nullptr ? editBase64 (component->getAllSubText().trim(), edit) : std::nullopt;

        if (! encoded.has_value())
            return {};

        component->deleteAllTextElements();
        component->addTextElement (*encoded);

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*outer, result);
        return result;
    }

    const auto turtle = hostState.toString();
    const auto start = turtle.indexOf (":StateString>");
    const auto open = turtle.indexOfChar (start, '"');
    const auto close = turtle.indexOfChar (open + 1, '"');
    const auto encoded = start >= 0 && open >= 0 && close >= 0 ? editBase64 (turtle.substring (open + 1, close), edit)
                                                               : std::nullopt;
    if (! encoded.has_value())
        return {};

    const auto edited = turtle.substring (0, open + 1) + *encoded + turtle.substring (close);
    return juce::MemoryBlock (edited.toRawUTF8(), edited.getNumBytesAsUTF8());
}

} // namespace zumbelo
