#pragma once

#include <clap/ext/gui.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in's window inside a host's window (X11), at the host's scale: the host resizes it
    between the window's scale steps (75 % to 200 %), and the sizes it changes to by itself (a
    scale chosen from its menu, the keyboard strip opened) are asked of the host. Sizes here
    are the host's pixels: the window's own size times the host's scale. Main thread.
*/
class ClapWindow : private juce::ComponentListener
{
public:
    ClapWindow (juce::AudioProcessor&, const clap_host_t&);
    ~ClapWindow() override;

    /** The host's scale of its pixels, 1 or more; refused beyond 4. */
    bool setScale (double);

    void getSize (uint32_t& width, uint32_t& height) const;
    clap_gui_resize_hints_t resizeHints() const;

    /** The size nearest to one the host asks for that the window takes (one of its steps). */
    void adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);

    bool setParent (const clap_window_t&);
    void setVisible (bool);

    juce::AudioProcessorEditor& getEditor() const   { return *editor; }

private:
    juce::Rectangle<int> editorBoundsFor (uint32_t width, uint32_t height) const;
    void fitHolder();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    const clap_host_t& host;
    const clap_host_gui_t* hostGui = nullptr;
    juce::Component holder;   // what the host's window holds: the window, scaled
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double scale = 1.0;
    bool resizingForHost = false;
};
