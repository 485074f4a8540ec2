/*
 * Draws and runs eight knobs bound to one family of parameters, with the value of each in words. A
 * change of a knob, by hand or through its attachment, runs onValueChange, which rewrites the
 * label. Painting goes through the shared knobLook, which turns the knob's position into an arc
 * and a thumb.
 */
#include "PadKnobsPage.h"
#include "editor/PanelStyle.h"

void PadKnobLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (8.0f);
    const auto centre = bounds.getCentre();
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto lineWidth = juce::jmin (6.0f, radius * 0.5f);
    // Pulls the arc in by half its width, so that its outer edge meets the radius: radius 20 gives
    // width 6 and arc radius 17.
    const auto arcRadius = radius - lineWidth * 0.5f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto origin = arcFrom == ArcFrom::centre ? (rotaryStartAngle + rotaryEndAngle) * 0.5f : rotaryStartAngle;
    const juce::PathStrokeType stroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto strokeArc = [&] (float from, float to, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, stroke);
    };

    strokeArc (rotaryStartAngle, rotaryEndAngle, slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    // With a centre origin the angle may lie on either side of it, so the ends are put in order:
    // for a travel from 0 to 4, position 0.25 fills from 1 to 2.
    strokeArc (juce::jmin (origin, angle), juce::jmax (origin, angle), slider.findColour (juce::Slider::rotarySliderFillColourId));

    // The thumb is twice as wide as the line and reaches half a line width past the radius, at
    // most 3, within the 8 taken off the bounds.
    const auto thumb = centre.getPointOnCircumference (arcRadius, angle);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (lineWidth * 2.0f, lineWidth * 2.0f).withCentre (thumb));
}

PadKnobsPage::PadKnobsPage (ParameterControls& controls, Family family, PadKnobLook::ArcFrom arcFrom)
    : knobLook (arcFrom)
{
    using namespace panel_style;

    for (size_t k = 0; k < knob.size(); ++k)
    {
        auto& turn = knob[k];
        auto& words = valueLabel[k];
        const auto parameter = family ((int) k);

        // The attachment gives the knob the parameter's range and texts.
        controls.attach (parameter, turn);
        makeRotary (turn);
        turn.setLookAndFeel (&knobLook);
        turn.setColour (juce::Slider::rotarySliderFillColourId, white);   // the arc, in the display's white
        turn.setDoubleClickReturnValue (true, PluginParameters::descriptions[(size_t) parameter].defaultValue);

        // The references stay valid because both arrays are members of the page. The call that
        // follows fills in the words before the first change.
        turn.onValueChange = [&turn, &words] { words.setText (turn.getTextFromValue (turn.getValue()), juce::dontSendNotification); };
        turn.onValueChange();

        words.setFont (fontOf (Face::plain, 9));
        words.setJustificationType (juce::Justification::centred);
        words.setBorderSize ({ 1, 0, 1, 0 });   // "Bright 100" takes the box's whole width
        setTextColour (words, white);

        // Each knob's words lie over it, and under the next knob.
        addAndMakeVisible (turn);
        addAndMakeVisible (words);
    }
}

PadKnobsPage::~PadKnobsPage()
{
    // JUCE wants a look let go of before it is destroyed. Clearing it here holds whatever the
    // order of the members.
    for (auto& turn : knob)
        turn.setLookAndFeel (nullptr);
}

void PadKnobsPage::resized()
{
    place (knob, panel_layout::padKnobs);
    place (valueLabel, panel_layout::padKnobValues);
}
