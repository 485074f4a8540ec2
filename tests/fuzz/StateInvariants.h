#pragma once

#include "ZumbeloProcessor.h"
#include "model/NoteName.h"

#include <algorithm>
#include <cmath>
#include <string>

/** Where the texts of two saved blocks first differ, with some text around it, or nothing when
    the blocks are the same. The header is left out: it differs whenever the length does. */
inline juce::String describeDifference (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    if (first == second)
        return {};

    const auto textOf = [] (const juce::MemoryBlock& block)
    {
        return block.getSize() > 8 ? std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 8)
                                   : std::string();
    };

    const auto a = textOf (first), b = textOf (second);
    const auto at = (size_t) (std::mismatch (a.begin(), a.begin() + (ptrdiff_t) std::min (a.size(), b.size()), b.begin()).first - a.begin());
    const auto around = [at] (const std::string& text)
    {
        const auto from = at > 60 ? at - 60 : 0;
        return juce::String::fromUTF8 (text.data() + from, (int) (std::min (text.size(), at + 60) - from)).quoted();
    };

    return "at byte " + juce::String ((juce::int64) at) + " of the text: " + around (a) + " became " + around (b);
}

/** What must hold after any setStateInformation, whatever it was handed: the processor still
    saves a well-formed block, that block restored into a fresh processor saves the same bytes
    again, every parameter and its mirror lie in the parameter's range, and the pad values can be
    read. Returns an empty string when all is well, otherwise what is wrong. Shared by the fuzz
    target and the corpus regression test. */
inline juce::String findStateInconsistency (ZumbeloProcessor& processor, ZumbeloProcessor* reader = nullptr)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const auto size = saved.getSize();
    const auto* bytes = static_cast<const juce::uint8*> (saved.getData());

    if (size < 10 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356
        || juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9 || bytes[size - 1] != 0)
        return "the saved block is not a state block";

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) size);

    if (xml == nullptr || xml->getNumAttributes() < 26)
        return "the saved block does not hold a state document";

    {
        std::unique_ptr<ZumbeloProcessor> fresh (reader == nullptr ? new ZumbeloProcessor() : nullptr);
        auto& second = reader == nullptr ? *fresh : *reader;
        second.setStateInformation (saved.getData(), (int) saved.getSize());

        juce::MemoryBlock savedAgain;
        second.getStateInformation (savedAgain);

        if (const auto difference = describeDifference (saved, savedAgain); difference.isNotEmpty())
            return "the saved block does not read back into the same state: " + difference;
    }

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        const auto& description = PluginParameters::descriptions[(size_t) i];
        auto* parameter = processor.treeState.getParameter (PluginParameters::idOf (i));

        if (parameter == nullptr)
            return "parameter " + PluginParameters::idOf (i) + " is gone";

        const auto normalised = parameter->getValue();
        const auto* value = processor.treeState.getRawParameterValue (PluginParameters::idOf (i));

        if (! (normalised >= 0.0f && normalised <= 1.0f)
            || ! (value->load() >= description.minimum && value->load() <= description.maximum))
            return "parameter " + PluginParameters::idOf (i) + " is out of its range";
    }

    const auto& p = processor.parameters;

    for (size_t k = 0; k < ZumbeloProcessor::numPads; ++k)
    {
        if (p.pit[k] < Pad::minPitch || p.pit[k] > Pad::maxPitch
            || ! (p.vol[k] >= 0.0f && p.vol[k] <= 1.0f)
            || ! (p.decay[k] >= 0.0f && p.decay[k] <= 2.0f) || ! (p.tone[k] >= -1.0f && p.tone[k] <= 1.0f)
            || ! (p.vsens[k] >= 0.0f && p.vsens[k] <= 1.0f))
            return "the mirror of pad " + juce::String (k + 1) + " is out of range";

        // A pad with a sound of its own saves where it came from, and only such a pad does.
        const auto source = processor.machine().padSourceOf ((int) k);
        const auto padKey = juce::String (k);

        if (xml->hasAttribute ("src" + padKey) == source.isKit()
            || (! source.isKit() && (source.location.isEmpty() || xml->getStringAttribute ("path" + padKey) != source.location)))
            return "pad " + juce::String (k + 1) + " saves a source it does not play";

        // Read the pad values as the editor does: the sanitizers watch every access.
        juce::ignoreUnused (noteName (processor.machine().kit().pads[k].note),
                            processor.machine().kit().pads[k].noteName.toStdString(), processor.machine().kit().pads[k].name.toStdString());
    }

    for (const auto* mirror : { &p.level, &p.high, &p.notch, &p.rev })
        if (! std::isfinite (mirror->load()))
            return "an effect mirror is not a number";

    return {};
}
