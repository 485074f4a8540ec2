#pragma once

// What the window's display shows of the kit and the pads: plain text, copied whole.

#include <juce_core/juce_core.h>

#include <array>

/** The kit's name, its machine and its place in the kit menu, the last word about loading or
    saving sounds, and each pad's name and note. */
struct PanelTexts
{
    static constexpr int numPads = 8;

    juce::String kitName, machine, kitIndex, message;
    std::array<juce::String, numPads> padNames, noteNames;
};
