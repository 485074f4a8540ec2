#pragma once

#include "PanelPage.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The keyboard strip under the panel, that the KEYBOARD switch uncovers: the on-screen keyboard,
    C1 to B5, played with the mouse or the computer keys into the processor's keyboard state. */
class KeyboardStrip : public PanelPage
{
public:
    explicit KeyboardStrip (juce::MidiKeyboardState&);

    void resized() override;

    juce::MidiKeyboardComponent keyboard;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardStrip)
};
