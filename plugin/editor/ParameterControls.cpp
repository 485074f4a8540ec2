/*
 * Binds sliders and buttons to the parameter tree, one slot per parameter index; each slot owns
 * its attachments, so emptying it unbinds the control.
 */
#include "ParameterControls.h"

ParameterControls::ParameterControls (PluginParameters& p)
    : parameters (p), mirrors (p)
{
}

ParameterControls::~ParameterControls()
{
    detachAll();
}

void ParameterControls::attach (int index, juce::Slider& slider)
{
    // The new attachment is built before the assignment deletes the one the slot held.
    attachments[(size_t) index].slider =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters.treeState, PluginParameters::idOf (index), slider);
}

void ParameterControls::attach (int index, juce::Button& button)
{
    attachments[(size_t) index].button =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters.treeState, PluginParameters::idOf (index), button);
}

void ParameterControls::detachAll()
{
    for (auto& slot : attachments)
    {
        slot.slider.reset();
        slot.button.reset();
    }
}

int ParameterControls::numAttachments() const
{
    // Counts slots, so one holding both kinds counts once.
    return (int) std::count_if (attachments.begin(), attachments.end(),
                                [] (const Slot& s) { return s.slider != nullptr || s.button != nullptr; });
}
