#pragma once

#include "StepsStrip.h"
#include "model/Chain.h"

class DrumMachine;

/** The CHAIN view of the STEPS strip's display, shown in place of the pattern's values: the
    chain's entries one at a time, ENTRY scrolling through them, the entry's PATTERN and BARS
    dragged like the strip's other values, and CHAIN, the parameter that plays the chain in place
    of the pattern chosen. The name's menu inserts, deletes and moves entries, fills the chain
    with the patterns in use, and says what happens at its end. The entry that plays is lit.
    Every edit is one step of the edit history; a drag of a value is one step. */
class ChainView : public juce::Component
{
public:
    explicit ChainView (DrumMachine&);

    /** Shows the controller's chain, with the entry that plays lit (-1 for none). */
    void refresh (int playingEntry);

    /** The entry shown, from 0. */
    int shownEntry() const   { return entry; }

    /** CHAIN, for the parameter's attachment. */
    DisplayField& chainSwitch()   { return fields[chainValue]; }

    /** The name's menu: "Show pattern", then the entry's edits and the chain's end. */
    juce::PopupMenu makeMenu() const;
    void menuChosen (int item);
    static constexpr int showPatternItem = 1, insertItem = 2, deleteItem = 3, moveUpItem = 4, moveDownItem = 5,
                         fromPatternsItem = 6, loopItem = 7, holdItem = 8;

    /** Asked for by "Show pattern". */
    std::function<void()> onShowPattern;

    enum Field { entryValue, patternValue, barsValue, chainValue };
    std::array<DisplayField, 4> fields;
    PatternName name;

private:
    void setUpFields();
    void editEntry (const std::function<void (Chain::Entry&)>& change, const juce::String& what, bool continuing);
    void edit (const Chain&, const juce::String& name, int entryToShow);

    DrumMachine& drumMachine;
    int entry = 0, playing = -1;
    Chain shown;

    JUCE_DECLARE_NON_COPYABLE (ChainView)
};
