/*
 * Binds eight vertical faders to the pads' volume parameters and sets numbers beside them.
 * nameFaders() later replaces the starting pop-up suffixes with the pads' names.
 */
#include "MixerPage.h"
#include "editor/PanelStyle.h"

namespace
{
// What a fader's pop-up says after its value until the page first shows.
const std::array<const char*, 8> faderSuffix { " VolumeTrack1", "", " Volume3", " Volume4",
                                               " Volume5", " Volume6", " Volume7", " Volume8" };
}

MixerPage::MixerPage (ParameterControls& controls, juce::Component& popupParent)
{
    for (size_t k = 0; k < fader.size(); ++k)
    {
        auto& f = fader[k];
        controls.attach (PluginParameters::Param::vol ((int) k), f);
        f.setSliderStyle (juce::Slider::LinearVertical);
        f.setColour (juce::Slider::thumbColourId, juce::Colours::wheat);
        f.setRange (0.0, 1.0, 0.01);
        f.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The pop-up opens on a drag and not on hovering. It becomes a child of popupParent, so
        // that component must outlive the faders.
        f.setPopupDisplayEnabled (true, false, &popupParent, 2000);
        f.setTextValueSuffix (faderSuffix[k]);
        f.setValue (controls.parameters.vol[k].load(), juce::sendNotificationAsync);
    }

    panel_style::makeNumberLabels (number);

    // The numbers lie over the faders.
    addAndMakeVisible (fader);
    addAndMakeVisible (number);
}

void MixerPage::nameFaders (const PanelTexts& texts)
{
    // The suffix follows the value directly, so the space keeps them apart: a pad named "Kick"
    // gives a text ending in " Kick".
    for (size_t k = 0; k < fader.size(); ++k)
        fader[k].setTextValueSuffix (" " + texts.padNames[k]);
}

void MixerPage::resized()
{
    place (fader, panel_layout::faders);
    place (number, panel_layout::mixerNumbers);
}
