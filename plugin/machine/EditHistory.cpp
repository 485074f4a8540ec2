/*
 * Turns each edit into a pair of closures held by a juce::UndoManager, which runs them for do,
 * undo and redo. perform() has the manager run the change at once, while record() files one that
 * has already happened. openStep() decides whether an edit opens a transaction or joins the open
 * group's. Finished gestures and the parameter moves found when a group closes both arrive through
 * addParameterChange(). Every edit carries the value of the restore counter at its creation, and
 * does nothing once clear() has raised it.
 */
#include "EditHistory.h"

/** One edit: what it does and what takes it back. Edits made before a restore do nothing. */
struct EditHistory::Edit : juce::UndoableAction
{
    Edit (EditHistory& h, std::function<void()> forwards, std::function<void()> backwards, int key)
        : history (h), doIt (std::move (forwards)), undoIt (std::move (backwards)), mergeKey (key),
          era (h.restores.load (std::memory_order_acquire))
    {
    }

    // A recorded edit skips its change the first time, when the manager takes it in. The exchange
    // drops the flag, so a later redo runs doIt.
    bool perform() override   { return std::exchange (alreadyDone, false) ? history.isCurrent (era) : apply (doIt); }
    bool undo() override      { return apply (undoIt); }
    // At 10 units an edit, the manager's budget of 500 * 10 = 5000 holds 500 edits; a step of
    // several edits uses up more of it.
    int getSizeInUnits() override   { return 10; }

    // Keeps the older undo and the newer do: 0.2 to 0.5 followed by 0.5 to 0.8 becomes 0.2 to 0.8.
    // The later edit has already run by then, so the merged one need not.
    UndoableAction* createCoalescedAction (UndoableAction* next) override
    {
        const auto* later = dynamic_cast<Edit*> (next);

        if (mergeKey == 0 || later == nullptr || later->mergeKey != mergeKey || later->era != era)
            return nullptr;

        return new Edit (history, later->doIt, undoIt, mergeKey);
    }

    bool apply (const std::function<void()>& change)
    {
        if (! history.isCurrent (era))
            return false;

        // Set during the first run as well as undo and redo, so that gestures the change sends are
        // not recorded as further edits.
        const juce::ScopedValueSetter<bool> applying (history.applying, true);
        change();
        return true;
    }

    EditHistory& history;
    std::function<void()> doIt, undoIt;
    int mergeKey;
    juce::uint32 era;
    bool alreadyDone = false;
};

EditHistory::EditHistory() = default;

EditHistory::~EditHistory()
{
    for (auto* parameter : watched)
        parameter->removeListener (this);
}

void EditHistory::perform (const juce::String& name, std::function<void()> doIt, std::function<void()> undoIt,
                           bool continuing, int mergeKey)
{
    if (continuing && groupDepth == 0)
        manager.setCurrentTransactionName (name);
    else
        openStep (name);

    // The manager owns the edit from here. Without continuing the key becomes 0, so the next edit
    // can share the transaction but not merge with this one.
    manager.perform (new Edit (*this, std::move (doIt), std::move (undoIt), continuing ? mergeKey : 0));
}

void EditHistory::record (const juce::String& name, std::function<void()> doIt, std::function<void()> undoIt)
{
    openStep (name);
    auto edit = std::make_unique<Edit> (*this, std::move (doIt), std::move (undoIt), 0);
    // Must be set before the manager gets the edit, since it calls perform() straight away.
    edit->alreadyDone = true;
    manager.perform (edit.release());
}

void EditHistory::openStep (const juce::String& name)
{
    if (groupDepth == 0 || ! groupStarted)
        manager.beginNewTransaction (name);

    groupStarted = groupDepth > 0;
}

static void setParameter (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

void EditHistory::addParameterChange (juce::AudioProcessorParameter& parameter, float valueBefore, float valueAfter)
{
    // A gesture that ends where it began leaves no step. The closures hold the parameter by
    // reference, so it must outlive the history.
    if (valueBefore != valueAfter)
        record (parameter.getName (64), [&parameter, valueAfter] { setParameter (parameter, valueAfter); },
                                        [&parameter, valueBefore] { setParameter (parameter, valueBefore); });
}

EditHistory::Group::Group (EditHistory& h)
    : history (h)
{
    if (history.groupDepth++ == 0)
    {
        history.groupStarted = false;
        history.groupStart = history.watchedValues();
    }
}

EditHistory::Group::~Group()
{
    // Runs while the depth is still 1, so these changes join the group's step; after the decrement
    // each would open its own.
    if (history.groupDepth == 1)
        history.addGroupsParameterChanges();

    if (--history.groupDepth == 0)
        history.groupStarted = false;
}

void EditHistory::addGroupsParameterChanges()
{
    const auto now = watchedValues();

    for (size_t i = 0; i < now.size(); ++i)
        addParameterChange (*watched.getUnchecked ((int) i), groupStart[i], now[i]);
}

std::vector<float> EditHistory::watchedValues() const
{
    std::vector<float> values;

    for (auto* parameter : watched)
        values.push_back (parameter->getValue());

    return values;
}

bool EditHistory::undo()               { return manager.undo(); }
bool EditHistory::redo()               { return manager.redo(); }
bool EditHistory::canUndo() const      { return manager.canUndo(); }
bool EditHistory::canRedo() const      { return manager.canRedo(); }
juce::String EditHistory::undoName() const   { return manager.getUndoDescription(); }
juce::String EditHistory::redoName() const   { return manager.getRedoDescription(); }
int EditHistory::numSteps() const      { return manager.getUndoDescriptions().size() + manager.getRedoDescriptions().size(); }

void EditHistory::clear()
{
    // Raised before anything else, so older steps stop applying even while the clearing waits for
    // the message loop.
    restores.fetch_add (1, std::memory_order_acq_rel);

    if (juce::MessageManager::existsAndIsCurrentThread())
        manager.clearUndoHistory();
    else
        triggerAsyncUpdate();
}

void EditHistory::handleAsyncUpdate()
{
    manager.clearUndoHistory();
}

//==============================================================================
void EditHistory::watch (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        parameter->addListener (this);
        watched.add (parameter);
    }

    // Kept parallel to watched: one slot per parameter, at the same position.
    gestureStart.resize ((size_t) watched.size());
}

void EditHistory::parameterGestureChanged (int index, bool starting)
{
    // A gesture made elsewhere than on the message thread, or by an undo, is no edit; one made
    // in a group is a part of the group's step.
    if (applying || groupDepth > 0 || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // The index is the parameter's own, not its place in watched, so it is looked up.
    int at = 0;

    while (at < watched.size() && watched.getUnchecked (at)->getParameterIndex() != index)
        ++at;

    if (at == watched.size())
        return;

    auto* parameter = watched.getUnchecked (at);

    const auto value = parameter->getValue();
    auto& before = gestureStart[(size_t) at];

    if (starting)
    {
        before = value;
        return;
    }

    addParameterChange (*parameter, before, value);
}
