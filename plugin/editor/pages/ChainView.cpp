/*
 * Shows one entry of the machine's chain at a time and turns drags and menu choices into edits of
 * the chain. refresh() copies the chain into shown and writes the entry's values to the fields
 * without notifying them. An edit goes the other way: it takes a new copy of the chain, changes
 * it, hands it whole to editChain() and refreshes. entry counts from 0 and is clamped on refresh,
 * while the fields count entries and patterns from 1.
 */
#include "ChainView.h"
#include "machine/DrumMachine.h"
#include "editor/PanelLayout.h"
#include "editor/PanelStyle.h"
#include "state/PatternMidiFile.h"

namespace
{
namespace at = panel_layout::steps;
using namespace panel_style;

const juce::Colour playingColour (0xffffb000);   // as the playing step's LED

/** Where a box of the strip lies in the view, which covers the strip's display. */
juce::Rectangle<int> inView (panel_layout::Box box)
{
    // Moves the display's top left corner to (0, 0): a box 10 to the right of the display's left
    // edge gets x = 10.
    return box.translated (-at::display.getX(), -at::display.getY());
}

/** How many bars of 4/4 one pass of a pattern takes, as Export MIDI counts a pass. */
int barsOf (const Pattern& pattern)
{
    // The start of the step just past the cycle is the length of the pass.
    const auto quarters = pattern_midi::stepStartTicks (pattern, pattern_midi::cycleSteps (pattern)) / pattern_midi::ticksPerQuarter;
    // A part of a bar counts as a whole one: 5 quarters give 1.25, so 2 bars. The small
    // subtraction keeps a rounding error just above 4 quarters from making a second bar, and the
    // clamp raises an empty length to 1.
    return juce::jlimit (1, Chain::maxBars, (int) std::ceil (quarters / 4.0 - 1.0e-9));
}
} // namespace

ChainView::ChainView (DrumMachine& m) : drumMachine (m)
{
    setUpFields();

    name.onClick = [this]
    {
        // The menu answers later, when the view may be gone, hence the safe pointer. Dismissing it
        // gives item 0, which menuChosen() ignores.
        makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&name),
                                  [safe = juce::Component::SafePointer<ChainView> (this)] (int item)
                                  {
                                      if (safe != nullptr)
                                          safe->menuChosen (item);
                                  });
    };

    name.setBounds (inView (at::patternName));
    addAndMakeVisible (name);
    refresh (-1);
}

void ChainView::setUpFields()
{
    struct Row { const char* caption; double minimum, maximum; std::function<juce::String (double)> text; };
    // The rows keep the order of the Field enum, because the callbacks below pick their field by
    // it. The texts read shown at the time they are asked for, so they follow the last refresh.
    const Row rows[] {
        { "ENTRY",   1, Chain::maxEntries, [this] (double v) { return shown.isEmpty() ? juce::String ("-") : juce::String ((int) v) + "/" + juce::String (shown.size); } },
        { "PATTERN", 1, numPatterns,       [this] (double v) { return shown.isEmpty() ? juce::String ("-") : juce::String ((int) v); } },
        { "BARS",    1, Chain::maxBars,    [this] (double v) { return shown.isEmpty() ? juce::String ("-") : juce::String ((int) v); } },
        { "CHAIN",   0, 1,                 [] (double v) { return v >= 0.5 ? "ON" : "OFF"; } },
    };

    for (size_t i = 0; i < fields.size(); ++i)
    {
        auto& field = fields[i];
        field.caption = rows[i].caption;
        field.setRange (rows[i].minimum, rows[i].maximum, 1.0);
        field.textFromValueFunction = rows[i].text;
        field.setBounds (inView (at::fields[i]));
        // Opens the history step at the start of a drag. The edits made while the button is down
        // then pass continuing as true, to stay within that step.
        field.onDragStart = [this] { drumMachine.history().beginStep(); };
        addAndMakeVisible (field);
    }

    fields[chainValue].setDoubleClickReturnValue (true, 0.0);

    fields[entryValue].onValueChange = [this]
    {
        // Scrolling changes the view, not the chain. In a chain of three, a field value of 4 would
        // give 3, clamped to 2, the last entry.
        entry = juce::jlimit (0, std::max (0, shown.size - 1), (int) fields[entryValue].getValue() - 1);
        refresh (playing);
    };

    fields[patternValue].onValueChange = [this]
    {
        editEntry ([this] (Chain::Entry& e) { e.pattern = (int) fields[patternValue].getValue() - 1; }, "pattern",
                   fields[patternValue].isMouseButtonDown());
    };

    fields[barsValue].onValueChange = [this]
    {
        editEntry ([this] (Chain::Entry& e) { e.bars = (int) fields[barsValue].getValue(); }, "bars",
                   fields[barsValue].isMouseButtonDown());
    };
}

void ChainView::refresh (int playingEntry)
{
    shown = drumMachine.patterns().chain();
    playing = playingEntry;
    // The chain may have shrunk since the last refresh. An empty one gives entry 0, whose slot is
    // still read below though the fields then show "-".
    entry = juce::jlimit (0, std::max (0, shown.size - 1), entry);
    const auto& e = shown.entries[(size_t) entry];

    // CHAIN is left out: it is a parameter and not part of an entry, so it stays usable with an
    // empty chain.
    for (auto* field : { &fields[entryValue], &fields[patternValue], &fields[barsValue] })
        field->setEnabled (! shown.isEmpty());

    // A field held by the mouse keeps its own value, so that a refresh does not pull against the
    // drag. The others are set silently, as a notification would run their callbacks and edit the
    // chain again.
    if (! fields[entryValue].isMouseButtonDown())
        fields[entryValue].setValue (entry + 1, juce::dontSendNotification);

    if (! fields[patternValue].isMouseButtonDown())
        fields[patternValue].setValue (e.pattern + 1, juce::dontSendNotification);

    if (! fields[barsValue].isMouseButtonDown())
        fields[barsValue].setValue (e.bars, juce::dontSendNotification);

    // entry is at least 0, so a playing of -1 never matches it.
    const auto lit = ! shown.isEmpty() && playing == entry;
    name.setText (juce::String ("CHAIN") + (lit ? "  > PLAYING" : ""), juce::dontSendNotification);
    name.setColour (juce::Label::textColourId, lit ? playingColour : white);

    // A text can change while its value does not: when a chain of three grows, entry 1 goes from
    // "1/3" to "1/4".
    for (auto& field : fields)
        field.repaint();
}

void ChainView::editEntry (const std::function<void (Chain::Entry&)>& change, const juce::String& what, bool continuing)
{
    if (shown.isEmpty())
        return;

    // The entry is changed in a copy, so the chain itself changes through editChain() alone. The
    // edit's name counts from 1: entry 2 gives "chain entry 3 bars".
    auto edited = drumMachine.patterns().chain();
    change (edited.entries[(size_t) entry]);
    drumMachine.patterns().editChain (edited, "chain entry " + juce::String (entry + 1) + " " + what, continuing);
    refresh (playing);
}

void ChainView::edit (const Chain& edited, const juce::String& editName, int entryToShow)
{
    drumMachine.patterns().editChain (edited, editName);
    // Set before refresh(), which clamps it: deleting the last of three entries asks for entry 2
    // and shows entry 1.
    entry = entryToShow;
    refresh (playing);
}

juce::PopupMenu ChainView::makeMenu() const
{
    const auto full = shown.size >= Chain::maxEntries, empty = shown.isEmpty();
    juce::PopupMenu menu;
    menu.addItem (showPatternItem, "Show pattern");
    menu.addSeparator();
    menu.addItem (insertItem, "Insert entry after", ! full);
    menu.addItem (deleteItem, "Delete entry", ! empty);
    menu.addItem (moveUpItem, "Move entry up", ! empty && entry > 0);
    menu.addItem (moveDownItem, "Move entry down", ! empty && entry < shown.size - 1);
    menu.addItem (fromPatternsItem, "Chain from the patterns in use");
    menu.addSeparator();
    menu.addItem (loopItem, "At its end, loop", true, shown.loops);
    menu.addItem (holdItem, "At its end, hold the last entry", true, ! shown.loops);
    return menu;
}

// Works on the chain as it is now, not on shown, and checks the limits again, since the menu was
// built earlier.
void ChainView::menuChosen (int item)
{
    auto chain = drumMachine.patterns().chain();
    auto& entries = chain.entries;
    const auto at = (size_t) entry;

    switch (item)
    {
        case showPatternItem:
            if (onShowPattern)
                onShowPattern();
            return;

        case insertItem:
        {
            if (chain.size >= Chain::maxEntries)
                return;

            // A copy of the entry shown, or pattern 1 for a bar in an empty chain.
            const auto place = chain.isEmpty() ? 0 : entry + 1;
            const auto copy = chain.isEmpty() ? Chain::Entry {} : entries[at];
            // Opens a gap from the back, so that no entry is overwritten before it has moved. With
            // A B C and B shown, place is 2, C moves to slot 3 and the result is A B B C, with the
            // new B shown.
            std::copy_backward (entries.begin() + place, entries.begin() + chain.size, entries.begin() + chain.size + 1);
            entries[(size_t) place] = copy;
            ++chain.size;
            return edit (chain, "insert chain entry", place);
        }

        case deleteItem:
            if (chain.isEmpty())
                return;

            // Closes the gap, then resets the slot left over: deleting A from A B C gives B C C,
            // then B C. The same index now shows the entry that followed.
            std::copy (entries.begin() + entry + 1, entries.begin() + chain.size, entries.begin() + entry);
            entries[(size_t) --chain.size] = {};
            return edit (chain, "delete chain entry", entry);

        case moveUpItem:
        case moveDownItem:
        {
            // Moving the first entry up gives -1 and the last one down gives chain.size, and both
            // are turned away below. The view follows the entry to its new place.
            const auto other = item == moveUpItem ? entry - 1 : entry + 1;

            if (chain.isEmpty() || ! juce::isPositiveAndBelow (other, chain.size))
                return;

            std::swap (entries[at], entries[(size_t) other]);
            return edit (chain, "move chain entry", other);
        }

        case fromPatternsItem:
        {
            // Replaces the entries but keeps the choice of what happens at the end. Patterns
            // without steps are skipped, so if none has steps the chain becomes empty.
            Chain fromPatterns;
            fromPatterns.loops = chain.loops;

            for (int p = 0; p < numPatterns; ++p)
                if (const auto pattern = drumMachine.patterns().pattern (p); pattern.hasSteps())
                    fromPatterns.entries[(size_t) fromPatterns.size++] = { p, barsOf (pattern) };

            return edit (fromPatterns, "chain from the patterns in use", 0);
        }

        case loopItem:
        case holdItem:
            chain.loops = item == loopItem;
            return edit (chain, "chain end", entry);

        default:
            break;
    }
}
