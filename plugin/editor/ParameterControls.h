#pragma once

// The window's controls bound to the parameters.

#include "PluginParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The parameters as the window's controls see them: their mirrors, which a page reads to open
    at the values they hold, and the attachments that bind a slider or button to a parameter.
    Each window has its own, and detaches them before its controls go. Message thread only. */
class ParameterControls
{
public:
    explicit ParameterControls (PluginParameters&);
    ~ParameterControls();

    void attach (int index, juce::Slider&);
    void attach (int index, juce::Button&);

    /** Sets a parameter's mirror from a control at once (PluginParameters::setMirror). */
    void mirror (int index, double value)   { mirrors.setMirror (index, (float) value); }

    /** Deletes every attachment; harmless when there are none. */
    void detachAll();

    int numAttachments() const;

    const PluginParameters& parameters;

private:
    struct Slot
    {
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> button;
    };

    PluginParameters& mirrors;
    std::array<Slot, PluginParameters::numParameters> attachments;

    JUCE_DECLARE_NON_COPYABLE (ParameterControls)
};
