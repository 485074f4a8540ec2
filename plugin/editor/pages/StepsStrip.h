#pragma once

#include "PanelPage.h"
#include "editor/PanelLookAndFeel.h"
#include "model/Pattern.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class ChainView;
class DrumMachine;

/** One of the strip's sixteen step keys: an LED key whose LED glows as bright as the step's
    velocity, amber while the sequence plays it, with its ratchets and probability written under
    the LED. A click turns the step on or off, a vertical drag on a lit step sets its velocity, a
    right-click opens its menu; what each does is the strip's. */
class StepKey : public juce::Component
{
public:
    StepKey() { setMouseClickGrabsKeyboardFocus (false); }

    void show (const Step&, bool inRow, bool playing);

    const Step& shownStep() const   { return step; }
    bool isInRow() const            { return inRow; }
    bool isPlayingStep() const      { return playing; }

    std::function<void()> onToggle, onMenu;
    std::function<void (int velocity, bool continuing)> onVelocity;   // continuing: a later move of one drag

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** How many pixels of drag move the velocity by one. */
    static constexpr float pixelsPerVelocity = 1.0f;

private:
    Step step;
    bool inRow = true, playing = false, dragging = false, velocityDragged = false;
    int velocityAtDown = 0;
};

/** One of the values on the strip's display, over its caption: dragged up or down to change,
    double-clicked for its default, written as its text function says. */
class DisplayField : public juce::Slider
{
public:
    DisplayField();

    void paint (juce::Graphics&) override;

    juce::String caption;
};

/** The pattern's name on the strip's display: a click opens its menu, a drag takes the pattern
    out of the window as a MIDI file. */
class PatternName : public juce::Label
{
public:
    PatternName();

    std::function<void()> onClick, onDragOut;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool draggedOut = false;
};

//==============================================================================
/** The STEPS strip under the panel: the pattern sequencer's keys and display.

    Sixteen step keys show a page of the chosen pad's row; a key per pad chooses the pad, four
    page keys the page. The display shows the pattern's name and the chosen pad's, and five
    values: the pattern (the parameter `pattern`), the chosen pad's row length, the pattern's
    step length and swing, and the tempo of the sequencer's own clock. The play key runs that
    clock and stops it; SEQ is the parameter `seq`; STEPS closes the strip.

    The pattern shown is read from the controller's pattern bank (machine/PatternBank) and
    handed back whole on every edit, each edit a step of the edit history and a drag of a
    velocity or a value one step; a timer reads it again, with the step the sequence is playing, about thirty times a second, so
    that a state restored, a pattern chosen by the host and the playing step all show.
    Message thread only.
*/
class StepsStrip : public PanelPage, private juce::Timer
{
public:
    explicit StepsStrip (DrumMachine&);
    ~StepsStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** The pattern the strip shows and edits (0 to numPatterns - 1): the parameter's. */
    int patternIndex() const;

    /** The pad (0 to 7) whose row the step keys show, and the page of sixteen shown (0 to 3). */
    int chosenPad() const   { return pad; }
    int shownPage() const   { return page; }
    void choosePad (int);
    void showPage (int);

    /** Reads the pattern, the playing step and the clock again. */
    void refresh();

    /** The pads' names, as the controller's texts give them. */
    void showPadNames (const std::array<juce::String, Pattern::numPads>&);

    // What the step keys do, by key (0 to 15) on the page shown.
    void toggleStep (int key);
    void setStepVelocity (int key, int velocity, bool continuing = false);
    juce::PopupMenu makeStepMenu (int key) const;
    void stepMenuChosen (int key, int result);

    /** The step menu's items: accent, the ratchet counts from firstRatchetItem + 1, the
        probabilities from firstProbabilityItem + 1 (item firstProbabilityItem + p is p %). */
    static constexpr int accentItem = 1, firstRatchetItem = 10, firstProbabilityItem = 100;
    static constexpr int accentVelocity = 127, onVelocity = 100;
    static constexpr std::array<int, 6> probabilities { 100, 90, 75, 50, 25, 10 };

    /** The pattern name's menu: "Factory beats", which puts a beat into the pattern shown,
        "Export MIDI...", then the pattern tools: copy, paste (while a pattern is copied), clear,
        and duplicate into the next empty pattern, which it then shows. */
    juce::PopupMenu makePatternMenu() const;
    void patternMenuChosen (int result);
    static constexpr int exportMidiItem = 1, copyPatternItem = 2, pastePatternItem = 3, clearPatternItem = 4,
                         duplicatePatternItem = 5, showChainItem = 6, newDrawItem = 7, firstVelocitySpreadItem = 200,
                         firstTimingSpreadItem = 300, firstBeatItem = 10000;

    /** The humanize the pattern menu offers: velocity spreads in %, timing spreads in ms (item
        firstVelocitySpreadItem + % and firstTimingSpreadItem + ms), and a new draw of the same spreads. */
    static constexpr std::array<int, 6> velocitySpreads { 0, 5, 10, 15, 20, 25 }, timingSpreads { 0, 2, 5, 10, 15, 20 };

    /** Shows the display's CHAIN view in place of the pattern's values ("Chain..." in the
        pattern's menu), or the pattern again. */
    void showChain (bool);
    bool isShowingChain() const;

    /** "Factory beats": a submenu per style, item firstBeatItem + i the i-th of beats::factoryBeats(). */
    static juce::PopupMenu makeBeatsMenu();

    /** A pad key's right-click menu, for the pad's row of the pattern shown: copy, paste (while a
        row is copied), clear, shift a step earlier or later round the row's length, and
        "Euclidean fill": k hits spread over the row's length, rotated by r steps (the item
        firstEuclideanItem + 100 k + r). Each is one step of the edit history. */
    juce::PopupMenu makeRowMenu (int pad) const;
    void rowMenuChosen (int pad, int result);
    static constexpr int copyRowItem = 1, pasteRowItem = 2, clearRowItem = 3, shiftEarlierItem = 4, shiftLaterItem = 5,
                         firstEuclideanItem = 1000, maxEuclideanSteps = 16;

    /** A right-click on a pad key opens its row menu. */
    void mouseDown (const juce::MouseEvent&) override;

    /** The pattern shown as a MIDI file (pattern_midi), with the pads' notes as they play now
        and the clock's tempo; the whole chain, once through, while the chain is on. */
    juce::MemoryBlock patternMidi() const;
    juce::String patternFileName() const;
    bool exportsChain() const;

    /** Writes the pattern shown as a MIDI file; false if it could not be written. */
    bool exportPatternTo (const juce::File&) const;

    /** The pattern name's drag: the file written into dragFolder, then handed to dragFilesOut. */
    void dragPatternOut();

    /** Where a dragged pattern's file is written, and what hands it to the desktop: JUCE's
        external drag of files unless replaced. */
    juce::File dragFolder;
    std::function<bool (const juce::StringArray&)> dragFilesOut;

    /** The STEPS switch: what closing the strip does. */
    std::function<void()> onClose;

    /** The pattern field, for the parameter's attachment. */
    DisplayField& patternField()   { return fields[0]; }

    //==============================================================================
    PanelLookAndFeel look;   // the keys' pictures, sharp at every scale
    std::array<StepKey, 16> stepKeys;
    std::array<juce::ImageButton, 8> padKeys;
    std::array<juce::ImageButton, 4> pageKeys;
    juce::ImageButton playKey, seqSwitch, stepsSwitch;
    std::array<DisplayField, 5> fields;   // pattern, length, step, swing, tempo
    PatternName patternName;
    juce::Label padName;
    std::unique_ptr<ChainView> chainView;

    enum Field { patternValue, lengthValue, stepValue, swingValue, tempoValue };

private:
    void timerCallback() override   { refresh(); }

    void setUpKeys();
    void setUpFields();
    void showPattern();
    void showPlayKey();
    int stepIndex (int key) const   { return page * 16 + key; }

    /** Applies an edit to the pattern shown and hands the pattern to the bank as a step of the
        edit history named name, or as a later move of the drag that began one. */
    void edit (const std::function<void (Pattern&)>&, const juce::String& name, bool continuing = false);

    /** "step 5 on Snare": a step of the chosen pad's row, counted from 1. */
    juce::String stepName (int key) const;

    /** Whether a value field is being dragged: its later moves continue the drag's step. */
    bool isDragged (const DisplayField& field) const   { return field.isMouseButtonDown(); }
    Pattern::Row& chosenRow (Pattern& p) const   { return p.rows[(size_t) pad]; }

    DrumMachine& drumMachine;
    Pattern shown;
    int shownIndex = -1, pad = 0, page = 0, playingStep = -1;
    bool clockShownPlaying = false;
    std::unique_ptr<juce::FileChooser> exportChooser;
    std::array<juce::String, Pattern::numPads> padNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepsStrip)
};
