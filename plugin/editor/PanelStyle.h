#pragma once

// How the panel's captions, knobs and pad keys look, shared by the editor and its pages. Message
// thread only.

#include "PanelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace panel_style
{
enum class Face { plain, bea, wacky };

/** One of the panel's faces at a height: JUCE's default, or one of the two embedded fonts. */
juce::Font fontOf (Face, float height);

const juce::Colour black = juce::Colours::black, white = juce::Colours::white, darkBlue = juce::Colours::darkblue;

void setTextColour (juce::Label&, juce::Colour);

/** A caption or a line of the display: its place, its face and colour, and its text (empty where
    the processor's texts fill it in). */
struct LabelRow
{
    juce::Label* label;
    const char* text;
    Face face;
    float height;
    juce::Colour colour;
    panel_layout::Box bounds;
    juce::Justification justification = juce::Justification::centredLeft;
};

/** Gives the label the row's face, colour, justification and text. */
void styleLabel (const LabelRow&);

/** The stock knob of the display: dragged up and down, with no text box. */
void makeRotary (juce::Slider&);

/** A knob of an effect: stock, over its range from minimum to maximum, at the value; a skewed
    one has 1000 (Hz) at the middle of its travel. The range replaces one an attachment gave it. */
void makeEffectKnob (juce::Slider&, double minimum, double maximum, double value, bool skewed);

/** The pads' numbers, 1 to 8, in the display's small white type. */
void makeNumberLabels (std::array<juce::Label, 8>&);

/** A see-through key over the display that does something with its pad (0 to 7): at once on the
    mouse-down for the keys that play their pad, on the click for the others. */
void makePadKeys (std::array<juce::TextButton, 8>&, bool triggersOnMouseDown, const std::function<void (int)>& action);
} // namespace panel_style
