/*
 * Holds the plug-in's editor in an X11 child window and converts between the host's pixels and the
 * editor's unscaled units. Host requests (setScale, setSize) change the editor and then refit the
 * holder round it, with resizingForHost set meanwhile. Any other resize of the editor arrives
 * through the component listener, which refits the holder and asks the host to follow. getSize
 * reads the holder, so it is right only once fitHolder has run.
 */
#include "ClapWindow.h"

#include <cmath>
#include <cstring>

ClapWindow::ClapWindow (juce::AudioProcessor& processor, const clap_host_t& h)
    : host (h),
      hostGui (static_cast<const clap_host_gui_t*> (host.get_extension (&host, CLAP_EXT_GUI))),
      editor (processor.createEditorIfNeeded())
{
    jassert (editor != nullptr);
    holder.setOpaque (true);
    holder.addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    fitHolder();
}

ClapWindow::~ClapWindow()
{
    // The listener goes first so that teardown cannot call back into this object, and the
    // processor hears of the deletion while the editor still exists.
    editor->removeComponentListener (this);
    holder.removeFromDesktop();
    editor->processor.editorBeingDeleted (editor.get());
    editor.reset();
}

bool ClapWindow::setScale (double newScale)
{
    // A NaN compares false with both limits, so only isfinite turns it away.
    if (! std::isfinite (newScale) || newScale < 1.0 || newScale > 4.0)
        return false;

    scale = newScale;
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setScaleFactor ((float) scale);
    fitHolder();
    return true;
}

void ClapWindow::getSize (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) holder.getWidth();
    height = (uint32_t) holder.getHeight();
}

clap_gui_resize_hints_t ClapWindow::resizeHints() const
{
    return { true, true, true, (uint32_t) editor->getWidth(), (uint32_t) editor->getHeight() };
}

juce::Rectangle<int> ClapWindow::editorBoundsFor (uint32_t width, uint32_t height) const
{
    // At scale 2, a request for 1994 x 318 host pixels becomes 997 x 159 here; the constrainer
    // then judges it as a drag of the bottom and right edges.
    auto bounds = editor->getLocalBounds().withSize (juce::roundToInt (width / scale), juce::roundToInt (height / scale));

    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getLocalBounds(), { 0, 0, 1 << 16, 1 << 16 }, false, false, true, true);

    return bounds.withPosition (0, 0);
}

void ClapWindow::adjustSize (uint32_t& width, uint32_t& height) const
{
    const auto bounds = editorBoundsFor (width, height);
    width = (uint32_t) std::lround (bounds.getWidth() * scale);
    height = (uint32_t) std::lround (bounds.getHeight() * scale);
}

bool ClapWindow::setSize (uint32_t width, uint32_t height)
{
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setBounds (editorBoundsFor (width, height));
    fitHolder();
    return true;
}

bool ClapWindow::setParent (const clap_window_t& window)
{
    if (window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0 || window.x11 == 0)
        return false;

    holder.addToDesktop (0, reinterpret_cast<void*> (window.x11));
    holder.setVisible (true);
    return holder.isOnDesktop();
}

void ClapWindow::setVisible (bool shown)
{
    holder.setVisible (shown);
}

void ClapWindow::fitHolder()
{
    // The right and bottom edges, not the width and height, so that an editor placed off the
    // origin is still covered whole.
    const auto shown = editor->getBounds().transformedBy (editor->getTransform());
    holder.setSize (shown.getRight(), shown.getBottom());
}

void ClapWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized)
        return;

    fitHolder();

    // A size the window chose itself is the host's to apply to its own window.
    if (! resizingForHost && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&host, (uint32_t) holder.getWidth(), (uint32_t) holder.getHeight());
}
