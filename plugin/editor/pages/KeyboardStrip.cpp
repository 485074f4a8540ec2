/*
 * Wraps JUCE's on-screen keyboard around the caller's MidiKeyboardState, which must outlive it.
 */
#include "KeyboardStrip.h"

KeyboardStrip::KeyboardStrip (juce::MidiKeyboardState& state)
    : keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    keyboard.setAvailableRange (24, 83);
    // The computer keys start at note 3 * 12 = 36.
    keyboard.setKeyPressBaseOctave (3);
    keyboard.setSize (panel_layout::keyboardStrip.getWidth(), panel_layout::keyboardStrip.getHeight());
    addAndMakeVisible (keyboard);
}

void KeyboardStrip::resized()
{
    place (keyboard, panel_layout::keyboardStrip);
}
