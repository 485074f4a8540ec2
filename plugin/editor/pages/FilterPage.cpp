/*
 * Binds two knobs to the filter parameters, starts them at the stored values and lays them out
 * with their captions.
 */
#include "FilterPage.h"
#include "editor/PanelStyle.h"

namespace
{
using namespace panel_style;
namespace layout = panel_layout;
}

FilterPage::FilterPage (ParameterControls& controls)
{
    using Param = PluginParameters::Param;

    styleLabel ({ &highpassLabel, "highpass", Face::plain, 10, white, layout::highpassCaption });
    styleLabel ({ &lowpassLabel,  "lowpass",  Face::plain, 10, white, layout::lowpassCaption });

    controls.attach (Param::high, highpassSlider);
    // The low-pass knob works on the parameter named notch, so its starting value below comes from
    // there too.
    controls.attach (Param::notch, lowpassSlider);
    // The two knobs have different ranges, 50 to 22000 here and 10 to 10000 for the low-pass.
    makeEffectKnob (highpassSlider, 50.0, 22000.0, controls.parameters.high.load(), true);
    makeEffectKnob (lowpassSlider,  10.0, 10000.0, controls.parameters.notch.load(), true);

    // The knobs lie over the captions, the low-pass knob over the high-pass one.
    for (auto* c : std::initializer_list<juce::Component*> { &highpassLabel, &lowpassLabel, &highpassSlider, &lowpassSlider })
        addAndMakeVisible (c);
}

void FilterPage::resized()
{
    place (highpassLabel, layout::highpassCaption);
    place (lowpassLabel, layout::lowpassCaption);
    place (highpassSlider, layout::highpassKnob);
    place (lowpassSlider, layout::lowpassKnob);
}
