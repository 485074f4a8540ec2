#pragma once

// What every page of the display and every strip of the window is: a component of its own over
// the panel. Message thread only.

#include "editor/PanelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A page of the display, or a strip of the window: one component, shown and hidden as one, that
    holds its own controls.

    The page's parent is the panel's content, and the layout table gives every control's place on
    the panel: the page sets each child at that place less its own position, so a control lands
    where the table says wherever the page's area lies. A click that misses the page's controls
    goes through to whatever lies under the page.
*/
class PanelPage : public juce::Component
{
public:
    PanelPage() { setInterceptsMouseClicks (false, true); }

protected:
    /** Puts a child at its place on the panel. */
    void place (juce::Component& child, panel_layout::Box onPanel)
    {
        child.setBounds (onPanel - getPosition());
    }

    /** Puts each member of a family at its place on the panel. */
    template <typename Control, size_t size>
    void place (std::array<Control, size>& family, const panel_layout::Family<size>& onPanel)
    {
        for (size_t k = 0; k < size; ++k)
            place (family[k], onPanel[k]);
    }

    template <typename Control, size_t size>
    void addAndMakeVisible (std::array<Control, size>& family)
    {
        for (auto& member : family)
            Component::addAndMakeVisible (member);
    }

    using Component::addAndMakeVisible;

    /** The member of a family whose box holds a point of the panel, or -1. */
    template <typename Control, size_t size>
    int memberAt (const std::array<Control, size>& family, juce::Point<int> panelPoint) const
    {
        for (size_t k = 0; k < size; ++k)
            if (family[k].isVisible() && family[k].getBounds().contains (panelPoint - getPosition()))
                return (int) k;

        return -1;
    }

    /** A page that moves without changing size lays its children out again. */
    void moved() override { resized(); }
};
