#pragma once

#include "Main.h"

#include <cmath>

/** What must hold after any setStateInformation, whatever it was handed: the processor still
    saves a well-formed block, every parameter and its mirror lie in the parameter's range, and the
    pad values can be read. Returns an empty string when all is well, otherwise what is wrong.
    Shared by the fuzz target and the corpus regression test. */
inline juce::String findStateInconsistency (MultiOutSynth& processor)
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

    for (size_t k = 0; k < MultiOutSynth::numPads; ++k)
    {
        if (p.pit[k] < MultiOutSynth::minPitch || p.pit[k] > MultiOutSynth::maxPitch
            || ! (p.vol[k] >= 0.0f && p.vol[k] <= 1.0f))
            return "the mirror of pad " + juce::String (k + 1) + " is out of range";

        // Read the pad values as the editor does: the sanitizers watch every access.
        juce::ignoreUnused (MultiOutSynth::noteName (processor.padNoteSetting[k]),
                            processor.padNoteName[k].toStdString(), processor.padName[k].toStdString());
    }

    for (const auto* mirror : { &p.level, &p.high, &p.notch, &p.rev })
        if (! std::isfinite (mirror->load()))
            return "an effect mirror is not a number";

    return {};
}
