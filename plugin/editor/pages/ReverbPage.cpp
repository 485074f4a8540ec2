/*
 * Attaches one knob to the reverb parameter, sets it up from the parameter's current value and
 * places it.
 */
#include "ReverbPage.h"
#include "editor/PanelStyle.h"

ReverbPage::ReverbPage (ParameterControls& controls)
{
    controls.attach (PluginParameters::Param::reverb, reverbSlider);
    panel_style::makeEffectKnob (reverbSlider, 0.0, 0.3, controls.parameters.rev.load(), false);
    addAndMakeVisible (reverbSlider);
}

void ReverbPage::resized()
{
    place (reverbSlider, panel_layout::reverbKnob);
}
