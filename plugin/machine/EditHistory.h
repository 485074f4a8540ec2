#pragma once

// The one history of the edits made in the window: steps and patterns, pad settings, kits and
// sounds, and the knobs and faders.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Undo and redo for every edit, one step per edit.

    An edit is two changes, what it does and what takes it back, each of which sets values
    through the same calls the edit itself made, so that an undo reaches the audio thread by the
    hand-over the edit used. A drag (a velocity, a value, a knob) is one step: its edits after the
    first continue it, merging into one that goes from where the drag started to where it ended.

    A parameter's gesture (a knob turned, a switch pressed) is an edit of its own, named after the
    parameter; host automation, which comes without gestures, is not.

    The history is bounded: past maxSteps the oldest steps are dropped. A restore by the host (a
    project opened, a preset) clears it; on a thread other than the message thread the steps made
    before it stop applying at once, and the history is cleared from the message loop.

    Message thread only, but for clear().
*/
class EditHistory : private juce::AudioProcessorParameter::Listener,
                    private juce::AsyncUpdater
{
public:
    static constexpr int maxSteps = 500;

    EditHistory();
    ~EditHistory() override;

    /** Does an edit as a step of its own, or continues the step the last edit began when
        continuing is true and that edit had the same mergeKey (a drag). */
    void perform (const juce::String& name, std::function<void()> doIt, std::function<void()> undoIt,
                  bool continuing = false, int mergeKey = 0);

    /** Adds an edit already made as a step of its own: an undo takes it back, a redo does it
        again. */
    void record (const juce::String& name, std::function<void()> doIt, std::function<void()> undoIt);

    /** Adds a change of a parameter made, or on its way from the message loop (a window's
        control set to a new value), to the open group's step, or as a step of its own. */
    void addParameterChange (juce::AudioProcessorParameter&, float valueBefore, float valueAfter);

    /** Makes the edits done while it lives one step, named after the first of them, with the
        parameters they moved (a kit chosen, and the mix the window resets after it). Groups
        nest: the outermost makes the step. */
    class Group
    {
    public:
        explicit Group (EditHistory&);
        ~Group();

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (Group)
    };

    /** Ends the step that is open: the next edit begins one of its own, even one that would
        continue it (the start of a drag). */
    void beginStep()   { manager.beginNewTransaction(); }

    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;

    /** What the next undo and redo take back and do again: "step 5 on Snare", "kit TR8 Kit-1". */
    juce::String undoName() const;
    juce::String redoName() const;

    /** Forgets every step. Any thread. */
    void clear();

    /** Records the gestures of these parameters as edits. */
    void watch (const juce::Array<juce::AudioProcessorParameter*>&);

    /** Hears of every step done, undone or redone. Message thread. */
    juce::ChangeBroadcaster& changes()   { return manager; }

    /** The steps kept and the memory they take, in the manager's units. */
    int numSteps() const;

private:
    struct Edit;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;
    void handleAsyncUpdate() override;

    bool isCurrent (juce::uint32 era) const noexcept   { return era == restores.load (std::memory_order_acquire); }

    /** Begins a step named name, unless a group's step has begun. */
    void openStep (const juce::String& name);
    void addGroupsParameterChanges();
    std::vector<float> watchedValues() const;

    juce::UndoManager manager { maxSteps * 10, 1 };
    juce::Array<juce::AudioProcessorParameter*> watched;
    std::vector<float> gestureStart, groupStart;
    int groupDepth = 0;
    bool groupStarted = false;   // the open group's step has begun
    std::atomic<juce::uint32> restores { 0 };
    bool applying = false;   // an undo or redo sets values: its gestures are not edits

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
