/*
 * Shows eight pan knobs, each with a label that spells out its value. The constructor attaches
 * every knob to its pad's parameter, and from then on a change of the knob's value rewrites the
 * label. All knobs borrow one look from the page, which colours the arc from the middle of the
 * travel to the thumb; the destructor takes the look off them again.
 */
#include "PanPage.h"
#include "editor/PanelStyle.h"

void PanKnobLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (8.0f);
    const auto centre = bounds.getCentre();
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto lineWidth = juce::jmin (6.0f, radius * 0.5f);
    // A stroke lies half on each side of its path, so the path moves in by half the line: a radius
    // of 20 gives a line of 6 and an arc radius of 17.
    const auto arcRadius = radius - lineWidth * 0.5f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto middle = (rotaryStartAngle + rotaryEndAngle) * 0.5f;
    const juce::PathStrokeType stroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto strokeArc = [&] (float from, float to, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, stroke);
    };

    strokeArc (rotaryStartAngle, rotaryEndAngle, slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    // The arc runs from the smaller angle to the larger, so the ends swap for a pad left of
    // centre: position 0.25 colours from halfway along the left side up to the middle.
    strokeArc (juce::jmin (middle, angle), juce::jmax (middle, angle), slider.findColour (juce::Slider::rotarySliderFillColourId));

    const auto thumb = centre.getPointOnCircumference (arcRadius, angle);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (lineWidth * 2.0f, lineWidth * 2.0f).withCentre (thumb));
}

PanPage::PanPage (PluginParameters& parameters)
{
    using namespace panel_style;

    for (size_t k = 0; k < knob.size(); ++k)
    {
        auto& turn = knob[k];
        auto& words = valueLabel[k];

        // The attachment gives the knob the parameter's range and texts.
        parameters.attach (PluginParameters::Param::pan ((int) k), turn);
        makeRotary (turn);
        turn.setLookAndFeel (&panKnobLook);
        turn.setColour (juce::Slider::rotarySliderFillColourId, white);   // the way from the centre, in the display's white
        turn.setDoubleClickReturnValue (true, 0.0);

        turn.onValueChange = [&turn, &words] { words.setText (turn.getTextFromValue (turn.getValue()), juce::dontSendNotification); };
        // Storing the callback does not run it, so this first call fills the label.
        turn.onValueChange();

        words.setFont (fontOf (Face::plain, 9));
        words.setJustificationType (juce::Justification::centred);
        setTextColour (words, white);

        // Each knob's words lie over it, and under the next knob.
        addAndMakeVisible (turn);
        addAndMakeVisible (words);
    }
}

PanPage::~PanPage()
{
    for (auto& turn : knob)
        turn.setLookAndFeel (nullptr);
}

void PanPage::resized()
{
    place (knob, panel_layout::panKnobs);
    place (valueLabel, panel_layout::panValues);
}
