#pragma once

// Shared pieces of the editor tests: a processor with its editor open, the message loop run by
// hand, and a recorder of the notes that reach the keyboard state.

#include "ZumbeloProcessor.h"
#include "editor/PanelLayout.h"
#include "editor/ZumbeloEditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own message pump on Linux: dispatches one message, or returns false when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace editor_testing
{
/** The parameters the window has a control for: all of them, the sequencer's on the STEPS strip. */
constexpr int panelParameters = PluginParameters::numParameters;

using Editor = ZumbeloEditor;
using Param = PluginParameters::Param;

/** Delivers every message waiting on the message thread: asynchronous slider notifications,
    button clicks triggered with triggerClick, and whatever those post in turn. */
inline void runMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Runs the message loop until the condition holds, for at most a few seconds. */
inline bool runMessagesUntil (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        runMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}

/** Whether a component of the window shows on the panel: it, and the page that holds it if any,
    are visible (the window itself need not be on the screen). */
inline bool shownOnPanel (const Editor& editor, const juce::Component& c)
{
    for (auto* shown = &c; shown != &editor.content; shown = shown->getParentComponent())
        if (shown == nullptr || ! shown->isVisible())
            return false;

    return true;
}

/** Where a component of the window lies on the panel at 100 %, whichever page holds it. */
inline juce::Rectangle<int> boundsOnPanel (const Editor& editor, const juce::Component& c)
{
    return editor.content.getLocalArea (&c, c.getLocalBounds());
}

/** A left-button mouse event at a position in the component, for a drag that began at downAt. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, at != downAt };
}

/** A left-button mouse event at a position in the component, with the mouse not dragged. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> at)
{
    return mouseEventAt (c, at, at);
}

/** Runs xdotool against the X server of the tests that need a real one. */
inline bool xdotool (const juce::String& arguments)
{
    return std::system (("xdotool " + arguments).toRawUTF8()) == 0;
}

/** A processor with its editor open, as a host would have it. */
struct OpenEditor
{
    explicit OpenEditor (ZumbeloProcessor::Edition edition = ZumbeloProcessor::Edition::stereo)
        : synth (edition)
    {
        synth.prepareToPlay (44100.0, 512);
        editor.reset (dynamic_cast<Editor*> (synth.createEditor()));
    }

    ~OpenEditor()
    {
        editor.reset();
        runMessages();
    }

    float parameter (int index) const
    {
        return synth.treeState.getRawParameterValue (PluginParameters::idOf (index))->load();
    }

    void setParameter (int index, float value)
    {
        auto* p = synth.treeState.getParameter (PluginParameters::idOf (index));
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** A click as the mouse would make it: delivered from the message loop. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        runMessages();
    }

    ZumbeloProcessor synth;
    std::unique_ptr<Editor> editor;
};

/** Every note-on and note-off that reaches a keyboard state. */
struct NoteRecorder : private juce::MidiKeyboardState::Listener
{
    struct Event
    {
        bool on;
        int channel, note;
        float velocity;
    };

    explicit NoteRecorder (juce::MidiKeyboardState& s) : state (s) { state.addListener (this); }
    ~NoteRecorder() override { state.removeListener (this); }

    std::vector<Event> events;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ true, channel, note, velocity });
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ false, channel, note, velocity });
    }

    juce::MidiKeyboardState& state;
};
} // namespace editor_testing
