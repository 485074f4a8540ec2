/*
 * Turns window sizes into scale steps and back. The constrainer passes each requested size through
 * stepFor and then sizeAt, so a drag lands on a step's exact size, and the corner grip drags
 * through that constrainer.
 */
#include "WindowScaling.h"
#include "UserSettings.h"

#include <cmath>

namespace scale_steps
{
juce::Point<int> sizeAt (juce::Point<int> base, int percent)
{
    // Multiplies before the integer division: 333 at 75 % is 24975 / 100 = 249.
    return { base.x * percent / 100, base.y * percent / 100 };
}

std::optional<int> stepOfSize (juce::Point<int> base, juce::Point<int> size)
{
    for (auto step : UserSettings::scaleSteps)
        if (sizeAt (base, step) == size)
            return step;

    return std::nullopt;
}

int stepFor (juce::Point<int> base, juce::Point<int> requested, double currentScale, bool widthMoves, bool heightMoves)
{
    const auto byWidth = requested.x / (double) base.x, byHeight = requested.y / (double) base.y;

    auto scale = widthMoves ? byWidth : byHeight;

    // At scale 1.0, a request of 1.4 by width and 1.1 by height follows the width, and 140 snaps
    // to 150. A tie also goes to the width.
    if (widthMoves && heightMoves)
        scale = std::abs (byWidth - currentScale) >= std::abs (byHeight - currentScale) ? byWidth : byHeight;

    return UserSettings::nearestStep (scale * 100.0);
}

int nearestStepToSize (juce::Point<int> base, juce::Point<int> size)
{
    // Distance in pixels between the two sizes taken as points; the strict comparison below leaves
    // a tie with the smaller step.
    const auto distance = [&] (int step) { return size.toFloat().getDistanceFrom (sizeAt (base, step).toFloat()); };
    auto best = UserSettings::scaleSteps.front();

    for (auto step : UserSettings::scaleSteps)
        if (distance (step) < distance (best))
            best = step;

    return best;
}
} // namespace scale_steps

//==============================================================================
void ScaleStepConstrainer::setBaseSize (juce::Point<int> newBase)
{
    base = newBase;
    const auto smallest = scale_steps::sizeAt (base, UserSettings::scaleSteps.front());
    const auto largest = scale_steps::sizeAt (base, UserSettings::scaleSteps.back());
    // The limits are the smallest and largest steps' own sizes, so neither end step is cut off by
    // them.
    setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    setFixedAspectRatio (base.x / (double) base.y);
}

void ScaleStepConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                        const juce::Rectangle<int>&, bool isStretchingTop, bool isStretchingLeft,
                                        bool isStretchingBottom, bool isStretchingRight)
{
    // A new size with no side named (a host's or window manager's request) may move both.
    const auto anySide = ! (isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight);
    const auto widthMoves = anySide || isStretchingLeft || isStretchingRight;
    const auto heightMoves = anySide || isStretchingTop || isStretchingBottom;
    const auto currentScale = previousBounds.getWidth() / (double) base.x;

    const auto step = scale_steps::stepFor (base, { bounds.getWidth(), bounds.getHeight() }, currentScale, widthMoves, heightMoves);
    const auto size = scale_steps::sizeAt (base, step);

    // When the left or top edge is dragged, the opposite edge stays put: with a right edge at 1000
    // and a new width of 750, x becomes 250.
    const auto x = isStretchingLeft && ! isStretchingRight ? previousBounds.getRight() - size.x : bounds.getX();
    const auto y = isStretchingTop && ! isStretchingBottom ? previousBounds.getBottom() - size.y : bounds.getY();
    bounds = { x, y, size.x, size.y };
}

//==============================================================================
ScaleCorner::ScaleCorner (juce::Component& window, ScaleStepConstrainer& steps)
    : juce::ResizableCornerComponent (&window, &steps)
{
    // Without this, the grip would not be redrawn when the mouse enters or leaves, and paint()
    // depends on that.
    setRepaintsOnMouseActivity (true);
}

void ScaleCorner::paint (juce::Graphics& g)
{
    if (isMouseOverOrDragging())
        ResizableCornerComponent::paint (g);
}
