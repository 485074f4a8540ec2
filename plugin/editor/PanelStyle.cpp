/*
 * Applies the editor's shared fonts, colours and behaviour to JUCE controls that the caller owns.
 * styleLabel and makeNumberLabels take their fonts from fontOf, and makeEffectKnob builds on
 * makeRotary. No state is kept between calls.
 */
#include "PanelStyle.h"
#include "PanelLookAndFeel.h"

namespace panel_style
{
juce::Font fontOf (Face face, float height)
{
    switch (face)
    {
        case Face::bea:   return PanelLookAndFeel::getBeaFont().withHeight (height);
        case Face::wacky: return PanelLookAndFeel::getWackyFont().withHeight (height);
        case Face::plain: break;
    }

    return juce::Font (height, juce::Font::plain);
}

void setTextColour (juce::Label& label, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
}

void styleLabel (const LabelRow& row)
{
    row.label->setFont (fontOf (row.face, row.height));
    row.label->setJustificationType (row.justification);
    setTextColour (*row.label, row.colour);

    // A null text keeps whatever the label already shows.
    if (row.text != nullptr)
        row.label->setText (row.text, juce::dontSendNotification);
}

void makeRotary (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setColour (juce::Slider::thumbColourId, juce::Colours::lightgrey);
}

void makeEffectKnob (juce::Slider& knob, double minimum, double maximum, double value, bool skewed)
{
    // The range comes first: setValue clamps to it, and the skew below is worked out from it.
    knob.setRange (minimum, maximum);
    knob.setValue (value, juce::sendNotificationAsync);
    makeRotary (knob);

    // Puts 1000 at the middle of the knob's travel, so it must lie inside the range; from 0 to
    // 4000, the lowest quarter of the values would fill half the turn.
    if (skewed)
        knob.setSkewFactorFromMidPoint (1000.0);
}

void makeNumberLabels (std::array<juce::Label, 8>& labels)
{
    for (size_t k = 0; k < labels.size(); ++k)
    {
        labels[k].setFont (fontOf (Face::plain, 8));
        labels[k].setText (juce::String ((int) k + 1), juce::dontSendNotification);
        setTextColour (labels[k], white);
    }
}

void makePadKeys (std::array<juce::TextButton, 8>& keys, bool triggersOnMouseDown, const std::function<void (int)>& action)
{
    for (size_t k = 0; k < keys.size(); ++k)
    {
        auto& key = keys[k];
        key.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);

        if (triggersOnMouseDown)
            key.setColour (juce::TextButton::textColourOffId, black);

        key.setTriggeredOnMouseDown (triggersOnMouseDown);
        // Each key keeps its own copy of the action and its pad number, 0 to 7 (the number labels
        // show 1 to 8). Whatever the action refers to must outlive the keys.
        key.onClick = [action, pad = (int) k] { action (pad); };
    }
}
} // namespace panel_style
