#pragma once

// Where everything sits on the window at 100 %, in the panel's own coordinates: the panel's fixed
// keys and captions, the area of each page and strip, and the controls each page holds. Plain
// data, read by the editor and its pages as they lay out, and by the tests.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

namespace panel_layout
{
using Box = juce::Rectangle<int>;

/** A family of controls, one per pad (or per effect track): where each member sits. */
template <size_t size>
using Family = std::array<Box, size>;

using Eight = Family<8>;

/** Boxes of the first one's size, each step pixels right of the one before. */
template <size_t size = 8>
Family<size> along (Box first, int step)
{
    Family<size> boxes;

    for (size_t k = 0; k < size; ++k)
        boxes[k] = first.translated (step * (int) k, 0);

    return boxes;
}

/** Eight boxes of the first one's size and height, at the columns given. */
inline Eight atColumns (const std::array<int, 8>& x, Box first)
{
    Eight boxes;

    for (size_t k = 0; k < boxes.size(); ++k)
        boxes[k] = first.withX (x[k]);

    return boxes;
}

//==============================================================================
// The window: the panel, the keyboard strip that a taller window uncovers under it, and the
// display, which every page covers. A page's area holds each of its controls whole.

inline const Box panel         { 0, 0, 997, 159 };
inline const Box keyboardStrip { 220, 159, 560, 70 };
inline const Box display       { 150, 30, 430, 80 };

// The pages: one row each.
inline const Box kitsPage     = display;
inline const Box pitchPage    = display;
inline const Box decayPage    = display;   // the PITCH key's second view
inline const Box tonePage     = display;   // and its third
inline const Box filterPage   = display;
inline const Box reverbPage   = display;
inline const Box effectTracks = display;   // shown with the FILTER and REVERB pages
inline const Box mixerPage    = display;
inline const Box panPage      = display;   // the MIXER key's second view
inline const Box veloPage     = display;   // and its third
inline const Box keymapPage   = display;
inline const Box padsPage     = display;

//==============================================================================
// The panel's own keys and knob.

inline const Box levelKnob      { 655, 34, 64, 64 };
inline const Box machineMenuKey { 34, 55, 40, 22 };
inline const Box kitMenuKey     { 34, 88, 40, 22 };
inline const Box kitUpKey       { 561, 56, 40, 22 };
inline const Box kitDownKey     { 561, 90, 40, 22 };
inline const Box highpassKey    { 799, 88, 27, 28 };
inline const Box lowpassKey     { 851, 88, 27, 28 };
inline const Box reverbKey      { 902, 88, 27, 28 };

// The two-state switches: each shows one of its two keys, both at the same place. The STEPS
// switch sits under the KEYBOARD switch, the other key that opens a strip, its slot's foot
// level with the page keys' slots.
inline const Box keyboardSwitch { 763, 23, 40, 23 };
inline const Box keymapSwitch   { 815, 23, 40, 23 };
inline const Box padsSwitch     { 867, 23, 40, 23 };
inline const Box drfxSwitch     { 920, 23, 40, 23 };
inline const Box stepsSwitch    { 763, 130, 40, 23 };

// The page keys under the display.
inline const Box kitsKey       { 174, 131, 40, 22 };
inline const Box pitchKey      { 240, 131, 40, 22 };
inline const Box filterKey     { 305, 131, 40, 22 };
inline const Box reverbPageKey { 371, 131, 40, 22 };
inline const Box mixerKey      { 436, 131, 40, 22 };
inline const Box displayKey    { 502, 131, 40, 22 };

// The panel's captions.
inline const Box volumeCaption   { 663, 12, 70, 20 };
inline const Box keyboardCaption { 754, 5, 70, 20 };
inline const Box keymapCaption   { 812, 5, 70, 20 };
inline const Box padsCaption     { 871, 5, 70, 20 };
inline const Box drfxCaption     { 922, 5, 70, 20 };
inline const Box stepsCaption    { 754, 112, 70, 20 };
inline const Box highpassTitle   { 781, 70, 70, 20 };
inline const Box lowpassTitle    { 837, 70, 70, 20 };
inline const Box reverbTitle     { 892, 70, 70, 20 };

// The section captions over the page keys, white while their section shows.
inline const Box kitsSection    { 178, 96, 50, 20 };
inline const Box pitchSection   { 239, 96, 50, 20 };
inline const Box filterSection  { 303, 96, 50, 20 };
inline const Box reverbSection  { 365, 96, 50, 20 };
inline const Box mixerSection   { 436, 96, 50, 20 };
inline const Box displaySection { 496, 96, 50, 20 };

// The display's message line, over every page, and a caption that never shows.
inline const Box messageLine   { 172, 33, 380, 13 };
inline const Box amountCaption { 506, 50, 70, 20 };

//==============================================================================
// What each page holds.

// KITS: the kit's index, machine and name, after their captions.
inline const Box drumCaption    { 183, 46, 50, 20 };
inline const Box machineCaption { 154, 75, 100, 20 };
inline const Box kitIndex       { 223, 46, 100, 20 };
inline const Box machineName    { 223, 75, 100, 20 };
inline const Box kitName        { 290, 46, 250, 60 };

// PITCH: a knob per pad, its number under it.
inline const Eight pitchKnobs   = along ({ 173, 38, 60, 60 }, 46);
inline const Eight pitchNumbers = atColumns ({ 180, 225, 270, 315, 362, 410, 454, 502 }, { 0, 80, 70, 20 });

// FILTER: the two filter knobs over their captions.
inline const Box highpassKnob    { 430, 35, 60, 60 };
inline const Box lowpassKnob     { 485, 35, 60, 60 };
inline const Box highpassCaption { 437, 82, 70, 20 };
inline const Box lowpassCaption  { 495, 82, 70, 20 };

// REVERB: its knob.
inline const Box reverbKnob { 450, 37, 65, 65 };

// The effect tracks' switches, under their caption.
inline const Box tracksCaption { 284, 40, 70, 20 };
inline const Family<4> trackSwitches = along<4> ({ 200, 60, 24, 20 }, 60);

// MIXER: a fader per pad, its number beside it.
inline const Eight faders       = along ({ 248, 40, 15, 60 }, 30);
inline const Eight mixerNumbers = along ({ 238, 80, 70, 20 }, 30);

// PAN, VELO, DECAY and TONE: a knob per pad under the pitch knobs' centres, its value in words
// under it.
inline const Eight padKnobs      = along ({ 181, 36, 44, 44 }, 46);
inline const Eight padKnobValues = along ({ 178, 78, 50, 16 }, 46);

// KEYMAP: each pad's note over its name.
inline const Eight padNotes = along ({ 180, 46, 30, 20 }, 46);
inline const Eight padNames = along ({ 173, 70, 45, 20 }, 46);

// PADS: a key per pad, with its number.
inline const Eight padNumbers = along ({ 173, 47, 45, 45 }, 46);

//==============================================================================
// The STEPS strip, a unit of its own under the panel (under the keyboard strip while that is
// open too), in the strip's own coordinates: its top-left corner is (0, 0). The artwork
// generator cuts a slot round each key and the display's window from these boxes.
namespace steps
{
constexpr int width = 997, height = 104;

// The display: the pattern's name and the chosen pad's over the values, their captions in the
// display's lower band.
inline const Box display     { 40, 9, 366, 44 };
constexpr int displayBandTop = 41;
inline const Box patternName { 46, 11, 170, 14 };
inline const Box padName     { 220, 11, 180, 14 };

/** PATTERN, LENGTH, STEP, SWING and TEMPO: each a value over its caption. */
inline const Family<5> fields = along<5> ({ 46, 26, 70, 26 }, 72);

// A key per pad to choose it; play/stop, the sequencer's switch and the strip's own STEPS switch.
inline const Eight padKeys = along ({ 424, 26, 40, 23 }, 46);
inline const Box playKey     { 802, 26, 43, 24 };
inline const Box seqSwitch   { 859, 26, 40, 23 };
inline const Box stepsSwitch { 913, 26, 40, 23 };
inline const Family<3> transportKeys { playKey, seqSwitch, stepsSwitch };

// The pages of sixteen steps, and the sixteen steps of the page shown.
inline const Family<4> pageKeys  = along<4> ({ 36, 72, 40, 23 }, 46);
inline const Family<16> stepKeys = along<16> ({ 222, 72, 40, 23 }, 46);

/** A key's caption: the line over it. */
inline Box captionOver (Box key)   { return { key.getX() - 6, key.getY() - 14, key.getWidth() + 12, 12 }; }
} // namespace steps
} // namespace panel_layout
