#pragma once

// The window's scale steps: its size at each step, the constrainer that keeps every resize on a
// step, and the corner grip that drags between steps. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Window sizes at the scale steps (UserSettings::scaleSteps, in percent) for a panel whose size
    at 100 % is base. A size is rounded down, so the window never shows past the artwork. */
namespace scale_steps
{
juce::Point<int> sizeAt (juce::Point<int> base, int percent);

/** The step whose size this is exactly, if any. */
std::optional<int> stepOfSize (juce::Point<int> base, juce::Point<int> size);

/** The step a resize asks for. Of the sides that move, the one that moved further from the
    current scale decides: a corner dragged mostly sideways follows the width, a window edge
    dragged down follows the height. */
int stepFor (juce::Point<int> base, juce::Point<int> requested, double currentScale, bool widthMoves, bool heightMoves);

/** The step whose size is nearest to a size the window was simply given (by a host that knows
    nothing of the steps), by the distance between the two sizes. */
int nearestStepToSize (juce::Point<int> base, juce::Point<int> size);
}

/** Keeps the window's size on the scale steps: whatever size the corner, the window manager or
    the host asks for, the window takes the size of the nearest step, anchored at the edges that
    do not move. Its limits and aspect ratio are those of the steps too, for hosts that read them
    before they resize (VST3 does).
*/
class ScaleStepConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** The window's size at 100 %: the panel, with or without the keyboard strip. */
    void setBaseSize (juce::Point<int> newBase);
    juce::Point<int> getBaseSize() const { return base; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    juce::Point<int> base;
};

/** The bottom-right grip that drags the window between scale steps. It is drawn only while the
    mouse is over it or dragging it (the cursor shows it too), so that the panel's artwork is left
    as it is otherwise. */
class ScaleCorner : public juce::ResizableCornerComponent
{
public:
    static constexpr int size = 16;

    ScaleCorner (juce::Component& window, ScaleStepConstrainer&);
    void paint (juce::Graphics&) override;
};
