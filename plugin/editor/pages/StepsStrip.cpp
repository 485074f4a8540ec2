/*
 * Shows one pattern as sixteen step keys for a chosen pad and page, and turns clicks, drags and
 * menu choices into changes of the pattern bank. The strip draws from its own copy, shown, while
 * the bank holds the real pattern. Step and field changes go through edit(), which takes the
 * bank's pattern, alters it, hands it back under a name and redraws. Other menu commands change
 * the bank directly and then call refresh(), which compares the bank and the playing position with
 * what is on display and redraws where they differ.
 */
#include "StepsStrip.h"
#include "ChainView.h"
#include "machine/DrumMachine.h"
#include "editor/PanelStyle.h"
#include "editor/Pictures.h"
#include "state/PatternMidiFile.h"

#include <cmath>
#include <vector>

namespace
{
namespace at = panel_layout::steps;
using namespace panel_style;

constexpr int keysPerPage = 16, numPages = Pattern::maxSteps / keysPerPage;

/** Draws a picture into a box of the component, at the density the graphics context draws. */
void drawPicture (juce::Graphics& g, const Picture& picture, juce::Rectangle<int> box, float opacity = 1.0f)
{
    const auto image = picture.forDensity (Picture::densityOf (g));
    g.setOpacity (opacity);
    g.drawImage (image, box.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void setPictures (juce::ImageButton& key, const Picture& normal, const Picture& down)
{
    const auto clear = juce::Colours::transparentBlack;
    const auto up = normal.load(), pressed = down.load();
    // The normal picture also serves for hovering, so the key changes only when pressed or toggled
    // on. The closing 0 lets transparent parts of the picture take clicks too.
    key.setImages (true, true, true, up, 1.0f, clear, up, 1.0f, clear, pressed, 1.0f, clear, 0.0f);
}

juce::String stepLengthText (int length)
{
    static const char* const texts[] { "1/8", "1/16", "1/32", "1/8T", "1/16T" };
    // The index is the StepLength value itself, which the STEP field casts to and from int, so the
    // texts have to keep that enum's order. A value outside 0 to 4 shows the text at the nearer
    // end.
    return texts[juce::jlimit (0, 4, length)];
}

/** What each value of the display is: its caption, range, default and text. */
struct FieldRow
{
    const char* caption;
    double minimum, maximum, initial;
    std::function<juce::String (double)> text;
};

// Row i sets up fields[i], so the rows keep the order of the field indices (patternValue,
// lengthValue and so on) and of the boxes in the layout table. PATTERN counts from 1 for the user
// while the bank counts from 0; patternIndex() converts.
const FieldRow fieldTable[] {
    { "PATTERN", 1, numPatterns, 1, [] (double v) { return juce::String ((int) v); } },
    { "LENGTH",  1, Pattern::maxSteps, Pattern::defaultLength, [] (double v) { return juce::String ((int) v); } },
    { "STEP",    0, 4, (double) (int) StepLength::sixteenth, [] (double v) { return stepLengthText ((int) v); } },
    { "SWING",   Pattern::minSwing, Pattern::maxSwing, Pattern::minSwing, [] (double v) { return juce::String ((int) v) + " %"; } },
    { "TEMPO",   ClockTempo::lowest, ClockTempo::highest, ClockTempo::initial, [] (double v) { return juce::String ((int) v); } },
};

/** The captions the strip letters over its keys. */
struct CaptionRow
{
    juce::String text;
    panel_layout::Box over;
};

// Compares what the strip draws: steps, row lengths, step length and swing. Humanize settings are
// left out, so a change to them alone does not make refresh() renew its copy; code that needs them
// reads the bank.
bool sameRows (const Pattern& a, const Pattern& b)
{
    for (size_t k = 0; k < a.rows.size(); ++k)
        if (a.rows[k].length != b.rows[k].length || a.rows[k].steps != b.rows[k].steps)
            return false;

    return a.stepLength == b.stepLength && a.swing == b.swing;
}
} // namespace

//==============================================================================
void StepKey::show (const Step& newStep, bool isInRow, bool isPlaying)
{
    if (newStep == step && isInRow == inRow && isPlaying == playing)
        return;

    step = newStep;
    inRow = isInRow;
    playing = isPlaying;
    repaint();
}

void StepKey::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds();
    const auto dim = inRow ? 1.0f : 0.35f;
    drawPicture (g, isMouseButtonDown() && inRow ? pictures::ledofon : pictures::ledoff, box, dim);

    // The lit LED over the unlit one, as bright as the velocity; amber where the sequence is.
    if (step.isOn())
        drawPicture (g, pictures::ledon, box, dim * (0.25f + 0.75f * (float) (step.velocity - 1) / 126.0f));

    if (playing)
        drawPicture (g, pictures::ledplay, box);

    juce::StringArray marks;

    // Plain values leave no mark: a step with 3 ratchets and a 50 percent chance reads "x3 50%",
    // one with a single ratchet and 100 percent reads nothing.
    if (step.isOn() && step.ratchets > 1)
        marks.add ("x" + juce::String (step.ratchets));

    if (step.isOn() && step.probability < 100)
        marks.add (juce::String (step.probability) + "%");

    // drawPicture() leaves its opacity set on the context. The marks use their own alpha, whether
    // or not the key is dimmed.
    g.setOpacity (1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (fontOf (Face::plain, 8.0f));
    g.drawText (marks.joinIntoString (" "), box.withTrimmedTop (9).withTrimmedBottom (3), juce::Justification::centred, false);
}

void StepKey::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    velocityDragged = false;
    // The whole drag is measured from this velocity. The step's own velocity changes during the
    // drag, so adding the distance to that would count the same movement again and again.
    velocityAtDown = step.velocity;

    if (e.mods.isPopupMenu() && inRow && onMenu)
        onMenu();

    repaint();
}

void StepKey::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // A drag is no click, on a lit step or not; only a lit one takes a velocity from it.
    const auto rise = (float) -e.getDistanceFromDragStartY();
    // Once set, this holds until the next press, so a drag that comes back to its start still does
    // not toggle the step in mouseUp(). A movement of 2 pixels is still a click, 3 are a drag.
    dragging = dragging || std::abs (rise) > 2.0f;

    // The exchange passes false on the first call of a drag and true on the later ones;
    // setStepVelocity() opens a new history step on the false. The rise counts upwards, as the
    // sign of the y distance was turned round.
    if (dragging && step.isOn() && inRow && onVelocity)
        onVelocity (juce::jlimit (1, 127, velocityAtDown + juce::roundToInt (rise / pixelsPerVelocity)), std::exchange (velocityDragged, true));
}

void StepKey::mouseUp (const juce::MouseEvent& e)
{
    // The toggle waits for the release because a press may still become a velocity drag. Letting
    // go outside the key cancels the click.
    if (! e.mods.isPopupMenu() && ! dragging && inRow && getLocalBounds().contains (e.getPosition()) && onToggle)
        onToggle();

    repaint();
}

//==============================================================================
DisplayField::DisplayField()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A drag of 160 pixels covers the whole range of a field, so STEP with its values 0 to 4 moves
    // on by one about every 40 pixels.
    setMouseDragSensitivity (160);
    // setUpKeys() turns this off for the children the strip has by then; the fields are added
    // later, so they see to it themselves.
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void DisplayField::paint (juce::Graphics& g)
{
    const auto captionTop = at::displayBandTop - at::fields[0].getY();
    auto box = getLocalBounds();
    // Splits the field at the top of the display's caption band: if the band starts 20 pixels down
    // a field 30 high, the value gets the upper 20 and the caption the lower 10. The offset is
    // taken from the first field, so it holds for the others only while they share its top and
    // parent.
    const auto band = box.removeFromBottom (box.getHeight() - captionTop);

    g.setColour (white);
    g.setFont (fontOf (Face::plain, 12.0f));
    g.drawText (getTextFromValue (getValue()), box, juce::Justification::centred, false);

    g.setColour (black);
    g.setFont (fontOf (Face::bea, 8.0f));
    g.drawText (caption, band, juce::Justification::centred, false);
}

//==============================================================================
PatternName::PatternName()
{
    setFont (fontOf (Face::bea, 10.0f));
    setColour (juce::Label::textColourId, white);
    setJustificationType (juce::Justification::centredLeft);
    // X11's own hand: JUCE draws its dragging hand from a GIF whose decoder reads out of bounds.
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setMouseClickGrabsKeyboardFocus (false);
}

void PatternName::mouseDown (const juce::MouseEvent& e)
{
    draggedOut = false;

    // The menu button acts on the press, the plain button on the release, since a plain press may
    // still turn into a drag. mouseUp() skips the menu button, so one click does not open the menu
    // twice.
    if (e.mods.isPopupMenu() && onClick)
        onClick();
}

void PatternName::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedOut || e.mods.isPopupMenu() || e.getDistanceFromDragStart() < 4)
        return;

    // Set before the callback runs, so that one press starts a single drag and its release does
    // not open the menu as well.
    draggedOut = true;

    if (onDragOut)
        onDragOut();
}

void PatternName::mouseUp (const juce::MouseEvent& e)
{
    if (! draggedOut && ! e.mods.isPopupMenu() && onClick)
        onClick();
}

//==============================================================================
StepsStrip::StepsStrip (DrumMachine& p)
    : dragFolder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Zumbelo Patterns")),
      dragFilesOut ([] (const juce::StringArray& files) { return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false); }),
      drumMachine (p)
{
    // Has to exist before setSize() below, which calls resized() at once, and that places the
    // chain view. It is added hidden, so the strip opens on the pattern's fields.
    chainView = std::make_unique<ChainView> (p);
    chainView->onShowPattern = [this] { showChain (false); };
    addChildComponent (*chainView);
    setSize (at::width, at::height);
    setLookAndFeel (&look);
    setUpKeys();
    setUpFields();

    patternName.onClick = [this]
    {
        auto menu = makePatternMenu();
        // The call returns at once and the answer comes later, when the strip may be gone; the
        // safe pointer is null then and the choice is dropped. A menu closed without a choice
        // answers 0, which JUCE keeps free of items.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&patternName),
                            [safe = juce::Component::SafePointer<StepsStrip> (this)] (int result)
                            {
                                if (safe != nullptr)
                                    safe->patternMenuChosen (result);
                            });
    };
    patternName.onDragOut = [this] { dragPatternOut(); };
    addAndMakeVisible (patternName);


    padName.setFont (fontOf (Face::bea, 10.0f));
    padName.setColour (juce::Label::textColourId, white);
    padName.setJustificationType (juce::Justification::centredRight);
    padName.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (padName);

    refresh();
}

StepsStrip::~StepsStrip()
{
    stopTimer();

    for (auto& key : padKeys)
        key.removeMouseListener (this);

    // The look is borrowed by pointer, so it is let go before the members are destroyed.
    setLookAndFeel (nullptr);
}

void StepsStrip::setUpKeys()
{
    for (int k = 0; k < keysPerPage; ++k)
    {
        auto& key = stepKeys[(size_t) k];
        // k is the key's place on the page, 0 to 15. The step it stands for is worked out when the
        // key is used, so these callbacks stay right when the page changes.
        key.onToggle = [this, k] { toggleStep (k); };
        key.onVelocity = [this, k] (int velocity, bool continuing) { setStepVelocity (k, velocity, continuing); };
        key.onMenu = [this, k]
        {
            auto menu = makeStepMenu (k);
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&stepKeys[(size_t) k]),
                                [safe = juce::Component::SafePointer<StepsStrip> (this), k] (int result)
                                {
                                    if (safe != nullptr)
                                        safe->stepMenuChosen (k, result);
                                });
        };
    }

    addAndMakeVisible (stepKeys);

    // The pad and page keys light their choice; SEQ lights while the sequencer is on.
    for (size_t k = 0; k < padKeys.size(); ++k)
    {
        setPictures (padKeys[k], pictures::ledoff, pictures::ledon);
        padKeys[k].onClick = [this, k] { choosePad ((int) k); };
        // A pad key's click only chooses the pad. Listening to its mouse events lets the strip's
        // mouseDown() open the row menu on the menu button.
        padKeys[k].addMouseListener (this, false);
    }

    for (size_t k = 0; k < pageKeys.size(); ++k)
    {
        setPictures (pageKeys[k], pictures::ledoff, pictures::ledon);
        pageKeys[k].onClick = [this, k] { showPage ((int) k); };
    }

    setPictures (seqSwitch, pictures::ledoff, pictures::ledon);
    seqSwitch.setClickingTogglesState (true);
    setPictures (stepsSwitch, pictures::ledon, pictures::ledonon);
    stepsSwitch.onClick = [this] { if (onClose) onClose(); };
    // showPlayKey() asks the machine again after the request, so the picture shows the state the
    // clock is really in, without waiting for the next refresh().
    playKey.onClick = [this] { drumMachine.playClock (! drumMachine.isClockPlaying()); showPlayKey(); };
    showPlayKey();

    addAndMakeVisible (padKeys);
    addAndMakeVisible (pageKeys);

    for (auto* key : { &playKey, &seqSwitch, &stepsSwitch })
        addAndMakeVisible (key);

    // The computer keys keep playing the pads whatever key of the strip was clicked.
    for (auto* child : getChildren())
        child->setMouseClickGrabsKeyboardFocus (false);
}

void StepsStrip::setUpFields()
{
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& row = fieldTable[i];
        auto& field = fields[i];
        field.caption = row.caption;
        field.setRange (row.minimum, row.maximum, 1.0);
        // The range comes first, because a slider clamps a new value to the range it has at that
        // moment. No notification is sent, so the defaults are not taken for edits of the pattern.
        field.setValue (row.initial, juce::dontSendNotification);
        field.setDoubleClickReturnValue (true, row.initial);
        field.textFromValueFunction = row.text;
        addAndMakeVisible (field);
    }

    // The pattern's field is the parameter's, through its attachment; the others edit the pattern.
    // A drag of a value is one step of the edit history.
    for (auto& field : fields)
        field.onDragStart = [this] { drumMachine.history().beginStep(); };

    fields[lengthValue].onValueChange = [this]
    {
        edit ([this] (Pattern& p) { chosenRow (p).length = (int) fields[lengthValue].getValue(); },
              "row length on " + padNames[(size_t) pad], isDragged (fields[lengthValue]));
        // The shortened row may no longer reach the page on view; showPage() then falls back to
        // the last page it does reach. edit() has already put the new length into shown, which
        // showPage() reads.
        showPage (page);
    };

    fields[stepValue].onValueChange = [this]
    {
        edit ([this] (Pattern& p) { p.stepLength = (StepLength) (int) fields[stepValue].getValue(); }, "step length", isDragged (fields[stepValue]));
    };

    fields[swingValue].onValueChange = [this]
    {
        edit ([this] (Pattern& p) { p.swing = (int) fields[swingValue].getValue(); }, "swing", isDragged (fields[swingValue]));
    };

    fields[tempoValue].onValueChange = [this]
    {
        // The tempo belongs to the whole bank and not to one pattern, so it does not go through
        // edit().
        drumMachine.patterns().setTempo (fields[tempoValue].getValue(), isDragged (fields[tempoValue]));
    };
    // A new number makes patternIndex() differ from shownIndex, which is what makes refresh() load
    // the other pattern.
    fields[patternValue].onValueChange = [this] { refresh(); };
}

//==============================================================================
void StepsStrip::resized()
{
    for (size_t k = 0; k < stepKeys.size(); ++k)
        stepKeys[k].setBounds (at::stepKeys[k]);

    for (size_t k = 0; k < padKeys.size(); ++k)
        padKeys[k].setBounds (at::padKeys[k]);

    for (size_t k = 0; k < pageKeys.size(); ++k)
        pageKeys[k].setBounds (at::pageKeys[k]);

    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].setBounds (at::fields[i]);

    playKey.setBounds (at::playKey);
    seqSwitch.setBounds (at::seqSwitch);
    stepsSwitch.setBounds (at::stepsSwitch);
    patternName.setBounds (at::patternName);
    padName.setBounds (at::padName);
    chainView->setBounds (at::display);
}

void StepsStrip::showChain (bool show)
{
    // The chain view and the fields with the two names take turns on the display. The chain view's
    // visibility is the only record of which is up; isShowingChain() reads it back.
    chainView->setVisible (show);

    for (auto& field : fields)
        field.setVisible (! show);

    patternName.setVisible (! show);
    padName.setVisible (! show);
    // refresh() passes the playing entry on to the chain view only while that is visible, so a
    // view just shown needs this call to catch up.
    refresh();
}

bool StepsStrip::isShowingChain() const
{
    return chainView->isVisible();
}

void StepsStrip::paint (juce::Graphics& g)
{
    drawPicture (g, pictures::stepsStrip, getLocalBounds());
    g.setOpacity (1.0f);

    std::vector<CaptionRow> captions { { "PLAY", at::playKey }, { "SEQ", at::seqSwitch }, { "STEPS", at::stepsSwitch } };

    for (size_t k = 0; k < at::padKeys.size(); ++k)
        captions.push_back ({ juce::String ((int) k + 1), at::padKeys[k] });

    // Steps are counted from 1 for the user: key 0 reads "1-16" and key 1 reads "17-32".
    for (size_t k = 0; k < at::pageKeys.size(); ++k)
        captions.push_back ({ juce::String ((int) k * keysPerPage + 1) + "-" + juce::String (((int) k + 1) * keysPerPage), at::pageKeys[k] });

    // These numbers follow the page, which is why showPattern() repaints the strip itself and not
    // just the keys.
    for (size_t k = 0; k < at::stepKeys.size(); ++k)
        captions.push_back ({ juce::String (stepIndex ((int) k) + 1), at::stepKeys[k] });

    g.setColour (black);
    g.setFont (fontOf (Face::plain, 10.0f));

    for (const auto& caption : captions)
        g.drawText (caption.text, at::captionOver (caption.over), juce::Justification::centred, false);
}

void StepsStrip::visibilityChanged()
{
    if (isVisible())
    {
        // The timer stands still while the strip is hidden, so whatever changed in the meantime is
        // fetched at once, before the first tick.
        refresh();
        startTimerHz (30);
    }
    else
    {
        stopTimer();
    }
}

//==============================================================================
int StepsStrip::patternIndex() const
{
    // The field counts from 1 and the bank from 0: field value 3 is pattern 2. The limit keeps the
    // index valid whatever range the field has been given.
    return juce::jlimit (0, numPatterns - 1, (int) fields[patternValue].getValue() - 1);
}

void StepsStrip::choosePad (int newPad)
{
    pad = juce::jlimit (0, Pattern::numPads - 1, newPad);
    // The new pad's row may be shorter than the old one, and the first page is one that each row
    // reaches.
    page = 0;
    showPattern();
}

void StepsStrip::showPage (int newPage)
{
    // Only the pages the chosen row reaches.
    const auto lastPage = (chosenRow (shown).length - 1) / keysPerPage;
    // Steps count from 0 in the division: 16 steps give (16 - 1) / 16 = 0 and 17 give 1. Without
    // the - 1, a row of exactly 16 would open a page with no steps of its own.
    page = juce::jlimit (0, lastPage, newPage);
    showPattern();
}

void StepsStrip::showPadNames (const std::array<juce::String, Pattern::numPads>& names)
{
    padNames = names;
    showPattern();
}

void StepsStrip::refresh()
{
    const auto index = patternIndex();

    if (const auto now = drumMachine.patterns().pattern (index); index != shownIndex || ! sameRows (now, shown))
    {
        shown = now;
        shownIndex = index;
        // The pattern may have been replaced by one whose row is shorter, so the page is brought
        // back into reach before anything is drawn.
        page = juce::jlimit (0, (chosenRow (shown).length - 1) / keysPerPage, page);
        showPattern();
    }

    const auto position = drumMachine.playingPosition();

    if (isShowingChain())
        chainView->refresh (position.entry);

    const auto length = chosenRow (shown).length;
    // The playing step counts on past the end of a short row, and the remainder gives the row's
    // own place: step 30 in a row of 12 lights step 6. If another pattern plays, or none, the -1
    // matches no key. The length must be at least 1, as the LENGTH field's minimum has it.
    const auto playing = position.pattern == index && position.step >= 0 ? (int) (position.step % length) : -1;

    if (playing != playingStep)
    {
        playingStep = playing;
        showPattern();
    }

    // The clock can start or stop without the play key, so its picture is checked against the
    // machine here.
    if (drumMachine.isClockPlaying() != clockShownPlaying)
        showPlayKey();

    // While the user holds the field, the bank's tempo must not be written back under the drag.
    if (! fields[tempoValue].isMouseButtonDown())
        fields[tempoValue].setValue (drumMachine.patterns().tempo(), juce::dontSendNotification);
}

void StepsStrip::showPattern()
{
    const auto& row = chosenRow (shown);

    for (int k = 0; k < keysPerPage; ++k)
    {
        const auto index = stepIndex (k);
        stepKeys[(size_t) k].show (row.steps[(size_t) index], index < row.length, index == playingStep);
    }

    for (size_t k = 0; k < padKeys.size(); ++k)
        padKeys[k].setToggleState ((int) k == pad, juce::dontSendNotification);

    for (size_t k = 0; k < pageKeys.size(); ++k)
    {
        pageKeys[k].setToggleState ((int) k == page, juce::dontSendNotification);
        // A page is open if its first step lies in the row: with 16 steps page 1 would start at
        // step 16, which is not below 16, so its key is disabled and faded.
        pageKeys[k].setEnabled ((int) k * keysPerPage < row.length);
        pageKeys[k].setAlpha (pageKeys[k].isEnabled() ? 1.0f : 0.55f);
    }

    // The fields' own callbacks edit the pattern, so the values are set silently; otherwise merely
    // showing a pattern would write to the bank and the history.
    fields[lengthValue].setValue (row.length, juce::dontSendNotification);
    fields[stepValue].setValue ((double) (int) shown.stepLength, juce::dontSendNotification);
    fields[swingValue].setValue (shown.swing, juce::dontSendNotification);

    patternName.setText ("PATTERN " + juce::String (shownIndex + 1), juce::dontSendNotification);
    padName.setText ("PAD " + juce::String (pad + 1) + "  " + padNames[(size_t) pad], juce::dontSendNotification);
    repaint();
}

void StepsStrip::showPlayKey()
{
    // Remembered so that refresh() loads the pictures again only when the clock's state has
    // changed.
    clockShownPlaying = drumMachine.isClockPlaying();

    if (clockShownPlaying)
        setPictures (playKey, pictures::playbon, pictures::playbond);
    else
        setPictures (playKey, pictures::playboff, pictures::playboffd);

    // setPictures() resizes a button to its picture, so the key is put back into its box.
    playKey.setBounds (at::playKey);
}

//==============================================================================
void StepsStrip::edit (const std::function<void (Pattern&)>& change, const juce::String& name, bool continuing)
{
    // Starts from the bank's pattern and not from the copy on display, which may be behind:
    // refresh() overlooks humanize changes, and writing an old copy back would undo them. The
    // index is noted with it, so the next refresh() finds nothing new to load.
    shown = drumMachine.patterns().pattern (patternIndex());
    shownIndex = patternIndex();
    change (shown);
    drumMachine.patterns().edit (shownIndex, shown, name, continuing);
    showPattern();
}

juce::String StepsStrip::stepName (int key) const
{
    return "step " + juce::String (stepIndex (key) + 1) + " on " + padNames[(size_t) pad];
}

void StepsStrip::toggleStep (int key)
{
    // A step turned off forgets its ratchets and probability: every step that is off is plain.
    edit ([this, key] (Pattern& p)
    {
        auto& step = chosenRow (p).steps[(size_t) stepIndex (key)];
        step = step.isOn() ? Step {} : Step { onVelocity };
    }, stepName (key));
}

void StepsStrip::setStepVelocity (int key, int velocity, bool continuing)
{
    // A drag's first move begins a step of its own, even one that leaves the velocity as it was.
    if (! continuing)
        drumMachine.history().beginStep();

    edit ([this, key, velocity] (Pattern& p)
    {
        auto& step = chosenRow (p).steps[(size_t) stepIndex (key)];

        // The pattern has just been read from the bank again, and the step may have been turned
        // off since the key was drawn. Writing a velocity then could light it again.
        if (step.isOn())
            step.velocity = juce::jlimit (1, 127, velocity);
    }, "velocity of " + stepName (key), continuing);
}

juce::PopupMenu StepsStrip::makeStepMenu (int key) const
{
    const auto& step = shown.rows[(size_t) pad].steps[(size_t) stepIndex (key)];
    juce::PopupMenu ratchets, chances, menu;

    // Each id is a base plus the value it stands for, so stepMenuChosen() gets the value back by
    // subtraction. A step that is off has no tick.
    for (int count = 1; count <= Step::maxRatchets; ++count)
        ratchets.addItem (firstRatchetItem + count, juce::String (count), true, step.isOn() && step.ratchets == count);

    for (const auto percent : probabilities)
        chances.addItem (firstProbabilityItem + percent, juce::String (percent) + " %", true, step.isOn() && step.probability == percent);

    // The accent is no flag of its own, just one particular velocity, so a step dragged to that
    // velocity is ticked as well.
    menu.addItem (accentItem, "Accent", true, step.velocity == accentVelocity);
    menu.addSubMenu ("Ratchets", ratchets);
    menu.addSubMenu ("Probability", chances);
    return menu;
}

void StepsStrip::stepMenuChosen (int key, int result)
{
    // Ratchets take the ids from base + 1 to base + maxRatchets, probabilities up to base + 100,
    // and these spans must not overlap. An id in neither span that is not the accent, such as the
    // 0 of a dismissed menu, changes nothing.
    const auto isRatchets = result > firstRatchetItem && result <= firstRatchetItem + Step::maxRatchets;
    const auto isChance = result > firstProbabilityItem && result <= firstProbabilityItem + 100;

    if (result != accentItem && ! isRatchets && ! isChance)
        return;

    // A choice on a step that is off turns it on with it.
    edit ([this, key, result, isRatchets, isChance] (Pattern& p)
    {
        auto& step = chosenRow (p).steps[(size_t) stepIndex (key)];

        if (! step.isOn())
            step.velocity = onVelocity;

        if (result == accentItem)
            step.velocity = accentVelocity;
        else if (isRatchets)
            step.ratchets = result - firstRatchetItem;
        else if (isChance)
            step.probability = result - firstProbabilityItem;
    }, (result == accentItem ? "accent on " : isRatchets ? "ratchets on " : "probability on ") + stepName (key));
}

//==============================================================================
juce::PopupMenu StepsStrip::makePatternMenu() const
{
    const auto& bank = drumMachine.patterns();
    juce::PopupMenu menu;
    menu.addSubMenu ("Factory beats", makeBeatsMenu());
    menu.addSeparator();
    menu.addItem (exportMidiItem, "Export MIDI...");
    menu.addSeparator();
    menu.addItem (copyPatternItem, "Copy pattern");
    menu.addItem (pastePatternItem, "Paste pattern", bank.hasCopiedPattern());
    menu.addItem (clearPatternItem, "Clear pattern");
    menu.addItem (duplicatePatternItem, "Duplicate pattern");
    menu.addSeparator();

    // Read from the bank, because shown can hold older humanize settings than the pattern has.
    const auto humanize = bank.pattern (patternIndex()).humanize;
    juce::PopupMenu velocities, timings;

    for (const auto percent : velocitySpreads)
        velocities.addItem (firstVelocitySpreadItem + percent, percent == 0 ? juce::String ("None") : juce::String (percent) + " %",
                            true, humanize.velocitySpread == percent);

    for (const auto ms : timingSpreads)
        timings.addItem (firstTimingSpreadItem + ms, ms == 0 ? juce::String ("None") : "Up to " + juce::String (ms) + " ms late",
                         true, humanize.timingSpread == ms);

    menu.addSubMenu ("Humanize velocity", velocities);
    menu.addSubMenu ("Humanize timing", timings);
    menu.addItem (newDrawItem, "New humanize draw", humanize.isOn());
    menu.addSeparator();
    menu.addItem (showChainItem, "Chain...");
    return menu;
}

juce::PopupMenu StepsStrip::makeBeatsMenu()
{
    const auto& all = beats::factoryBeats();
    juce::PopupMenu menu;

    for (const auto& style : beats::styles())
    {
        juce::PopupMenu ofStyle;

        // The id carries the beat's index in the whole list and not its place in the submenu, so
        // patternMenuChosen() can look it up without knowing the style.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].style == style)
                ofStyle.addItem (firstBeatItem + (int) i, all[i].name);

        menu.addSubMenu (style, ofStyle);
    }

    return menu;
}

void StepsStrip::patternMenuChosen (int result)
{
    auto& bank = drumMachine.patterns();
    const auto index = patternIndex();
    const auto& all = beats::factoryBeats();

    // A spread of 0 is a real choice, "None", whose id is the base itself, so the base is part of
    // the span here, unlike in the step menu.
    if (result >= firstVelocitySpreadItem && result <= firstVelocitySpreadItem + Pattern::maxVelocitySpread)
        return edit ([result] (Pattern& p) { p.humanize.velocitySpread = result - firstVelocitySpreadItem; }, "humanize velocity");

    if (result >= firstTimingSpreadItem && result <= firstTimingSpreadItem + Pattern::maxTimingSpread)
        return edit ([result] (Pattern& p) { p.humanize.timingSpread = result - firstTimingSpreadItem; }, "humanize timing");

    // The next seed is worked out from the present one and kept in the pattern, so a new draw is
    // an edit like any other.
    if (result == newDrawItem)
        return edit ([] (Pattern& p) { p.humanize.seed = p.humanize.seed * 1664525u + 1013904223u; }, "new humanize draw");

    if (result >= firstBeatItem && result < firstBeatItem + (int) all.size())
    {
        drumMachine.loadFactoryBeat (index, all[(size_t) (result - firstBeatItem)]);
        return refresh();
    }

    // The bank carries out these commands itself, without edit(), so those that change the pattern
    // on view need refresh() to show the result. Copying changes nothing there and returns
    // straight away.
    switch (result)
    {
        case copyPatternItem:   bank.copyPattern (index); return;
        case pastePatternItem:  bank.pastePattern (index); return refresh();
        case clearPatternItem:  bank.clearPattern (index); return refresh();
        case showChainItem:     return showChain (true);
        case duplicatePatternItem:
            // A negative index means there is no copy to go to. Otherwise the field is set to the
            // copy, counted from 1, so index 4 shows as 5; the synchronous notification runs the
            // field's callback, which brings the copy on view.
            if (const auto copy = bank.duplicatePattern (index); copy >= 0)
                patternField().setValue (copy + 1, juce::sendNotificationSync);
            return;
        default: break;
    }

    if (result != exportMidiItem)
        return;

    // Asynchronous: the host's message loop keeps running while the dialog is open.
    exportChooser = std::make_unique<juce::FileChooser> ("Export the pattern as a MIDI file",
                                                         juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                             .getChildFile (patternFileName()),
                                                         "*.mid");
    // The chooser is held in a member because it has to live for as long as its dialog is open.
    exportChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting,
                                [safe = juce::Component::SafePointer<StepsStrip> (this)] (const juce::FileChooser& chooser)
                                {
                                    // A cancelled dialog gives an empty file, and nothing is
                                    // written.
                                    if (safe != nullptr && chooser.getResult() != juce::File())
                                        safe->exportPatternTo (chooser.getResult().withFileExtension ("mid"));
                                });
}

bool StepsStrip::exportsChain() const
{
    // The chain is exported only if its switch is on and it has entries; otherwise the pattern on
    // view is. File name and contents both ask here, so they agree.
    return chainView->chainSwitch().getValue() >= 0.5 && ! drumMachine.patterns().chain().isEmpty();
}

juce::String StepsStrip::patternFileName() const
{
    return (exportsChain() ? juce::String ("Chain") : "Pattern " + juce::String (patternIndex() + 1)) + ".mid";
}

juce::MemoryBlock StepsStrip::patternMidi() const
{
    const auto& bank = drumMachine.patterns();
    const auto notes = drumMachine.padNotes();
    // The name inside the MIDI data is the file's without its ending: "Pattern 3.mid" gives
    // "Pattern 3".
    const auto name = patternFileName().upToLastOccurrenceOf (".", false, false);

    if (exportsChain())
        return pattern_midi::chainToBytes (bank.all(), bank.chain(), notes, bank.tempo(), name);

    return pattern_midi::toBytes (bank.pattern (patternIndex()), notes, bank.tempo(), name, patternIndex());
}

juce::PopupMenu StepsStrip::makeRowMenu (int padIndex) const
{
    // Uses the row of the pad whose key was clicked, which need not be the chosen pad, and so
    // reads the bank instead of the row on display.
    const auto length = juce::jmin (maxEuclideanSteps, drumMachine.patterns().pattern (patternIndex()).rows[(size_t) padIndex].length);
    juce::PopupMenu euclidean, menu;

    for (int hits = 1; hits <= length; ++hits)
    {
        juce::PopupMenu rotations;

        // Hits and rotation share one id: 5 hits rotated by 3 is the base plus 503, which
        // rowMenuChosen() splits into 503 / 100 = 5 and 503 % 100 = 3. This needs rotations below
        // 100, so maxEuclideanSteps must not exceed 100.
        for (int rotation = 0; rotation < length; ++rotation)
            rotations.addItem (firstEuclideanItem + 100 * hits + rotation, rotation == 0 ? "Not rotated" : "Rotated by " + juce::String (rotation));

        euclidean.addSubMenu (juce::String (hits) + " over " + juce::String (length), rotations);
    }

    menu.addItem (copyRowItem, "Copy row");
    menu.addItem (pasteRowItem, "Paste row", drumMachine.patterns().hasCopiedRow());
    menu.addItem (clearRowItem, "Clear row");
    menu.addSeparator();
    menu.addItem (shiftEarlierItem, "Shift row left");
    menu.addItem (shiftLaterItem, "Shift row right");
    menu.addSubMenu ("Euclidean fill", euclidean);
    return menu;
}

void StepsStrip::rowMenuChosen (int padIndex, int result)
{
    auto& bank = drumMachine.patterns();
    const auto index = patternIndex();

    // Hits start at 1, so the lowest fill is the base plus 100. The plain items need ids below
    // that, or they would be taken for fills.
    if (result >= firstEuclideanItem + 100)
        bank.fillEuclidean (index, padIndex, (result - firstEuclideanItem) / 100, (result - firstEuclideanItem) % 100);
    else if (result == copyRowItem)
        bank.copyRow (index, padIndex);
    else if (result == pasteRowItem)
        bank.pasteRow (index, padIndex);
    else if (result == clearRowItem)
        bank.clearRow (index, padIndex);
    else if (result == shiftEarlierItem || result == shiftLaterItem)
        bank.shiftRow (index, padIndex, result == shiftLaterItem ? 1 : -1);

    refresh();
}

void StepsStrip::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the strip itself and on the pad keys both arrive here, and eventComponent tells
    // them apart. Plain presses are passed over, as the key's own onClick handles them.
    for (size_t k = 0; k < padKeys.size(); ++k)
    {
        if (e.eventComponent != &padKeys[k] || ! e.mods.isPopupMenu())
            continue;

        auto menu = makeRowMenu ((int) k);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&padKeys[k]),
                            [safe = juce::Component::SafePointer<StepsStrip> (this), k] (int result)
                            {
                                if (safe != nullptr)
                                    safe->rowMenuChosen ((int) k, result);
                            });
    }
}

bool StepsStrip::exportPatternTo (const juce::File& file) const
{
    const auto bytes = patternMidi();
    // A file already there is replaced; the result is false if the data could not be written.
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

void StepsStrip::dragPatternOut()
{
    const auto file = dragFolder.getChildFile (patternFileName());

    // The drag hands over only a path, so the folder and then the file must be in place before it
    // starts. If either step fails, no drag begins.
    if (dragFolder.createDirectory() && exportPatternTo (file) && dragFilesOut)
        dragFilesOut ({ file.getFullPathName() });
}
