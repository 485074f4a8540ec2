/*
 * Binds four toggle buttons to the effect parameters of four tracks and lays them out under a
 * caption.
 */
#include "EffectTracks.h"
#include "editor/PanelStyle.h"

namespace
{
using namespace panel_style;
}

EffectTracks::EffectTracks (ParameterControls& controls)
{
    styleLabel ({ &tracksLabel, "Tracks", Face::plain, 10, black, panel_layout::tracksCaption });
    addAndMakeVisible (tracksLabel);

    for (size_t i = 0; i < fxButton.size(); ++i)
    {
        auto& button = fxButton[i];
        controls.attach (PluginParameters::Param::ef ((int) i), button);
        // The switches count from 0 but their tracks from 2, so switch 0 reads "2" and switch 3
        // reads "5".
        button.setButtonText (juce::String ((int) i + 2));
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::buttonOnColourId, white);
        button.setColour (juce::TextButton::textColourOffId, black);
        button.setColour (juce::TextButton::textColourOnId, black);
        button.setClickingTogglesState (true);
        // Starts the switch from the parameter's stored value, indexed from 0 like the button.
        button.setToggleState (controls.parameters.eff[i].load(), juce::sendNotification);
    }

    addAndMakeVisible (fxButton);
}

void EffectTracks::resized()
{
    place (tracksLabel, panel_layout::tracksCaption);
    place (fxButton, panel_layout::trackSwitches);
}
