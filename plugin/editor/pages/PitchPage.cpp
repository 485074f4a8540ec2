#include "PitchPage.h"
#include "model/Pad.h"
#include "editor/PanelStyle.h"

PitchPage::PitchPage (ParameterControls& controls)
{
    for (size_t k = 0; k < knob.size(); ++k)
    {
        // The knob's own range and value replace those the attachment gave it.
        controls.attach (PluginParameters::Param::pitch ((int) k), knob[k]);
        panel_style::makeRotary (knob[k]);
        knob[k].setRange (Pad::minPitch, Pad::maxPitch, 1.0);
        knob[k].setValue (controls.parameters.pit[k].load(), juce::sendNotificationAsync);
    }

    panel_style::makeNumberLabels (number);

    // The numbers lie over the knobs' lower edges.
    addAndMakeVisible (knob);
    addAndMakeVisible (number);
}

void PitchPage::resized()
{
    place (knob, panel_layout::pitchKnobs);
    place (number, panel_layout::pitchNumbers);
}
