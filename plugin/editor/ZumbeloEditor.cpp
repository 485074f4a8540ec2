/*
 * Builds the drum machine's panel and runs it: tables say what each label, key and page is, the
 * constructor makes them children of the content component, and clicks, menus and dropped files
 * become calls on the drum machine or changes of page. A page change clears the display first and
 * then shows its components. Attachments tie the controls to the parameters, and a change message
 * brings new texts back to the labels. The content is laid out at 100 %, and a transform on it
 * gives the window its scale step.
 */
#include "ZumbeloEditor.h"
#include "pages/ChainView.h"
#include "ZumbeloProcessor.h"
#include "model/NoteName.h"
#include "kits/FactoryKits.h"
#include "PanelLayout.h"
#include "PanelStyle.h"
#include "Pictures.h"
#include "UserSettings.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace
{
using Editor = ZumbeloEditor;
using Param = PluginParameters::Param;
using namespace panel_style;
namespace layout = panel_layout;

constexpr int numPads = DrumMachine::numPads;
constexpr int numTracks = ZumbeloProcessor::numTracks;
constexpr float padVelocity = 0.2f;
// In the volume parameter's own units. initMix hands it to the faders as it stands and converts it
// to 0 to 1 for the edit history.
constexpr double freshVolume = 0.8;

using pictures::butup, pictures::butdown, pictures::ledoff, pictures::ledofon, pictures::ledon, pictures::ledonon,
      pictures::butof, pictures::buton, pictures::butonc, pictures::butonb;

// One picture key of the panel. The pictures are held by reference, so they must outlive the row;
// the ones used here are constants of the pictures namespace.
struct KeyRow
{
    juce::ImageButton* button;
    const Picture& normal;
    const Picture& down;
    layout::Box bounds;
    bool togglesOnClick = false;
};

/** A page of the display or a strip, where it lies, and whether the window opens with it. */
struct PageRow
{
    PanelPage* page;
    layout::Box area;
    bool shownAtOpen;
};
} // namespace

//==============================================================================
// The inventory: what each label, key and page is, where it sits (PanelLayout.h) and how it looks.

static std::vector<LabelRow> labelTable (Editor& e)
{
    // Built anew on each call: setUpLabels takes the style and text from it, layOutPanel the
    // bounds. The message line has no text here because showPanelTexts fills it in.
    return {
        { &e.volumeLabel,        "Volume",   Face::plain, 12, black,    layout::volumeCaption },
        { &e.padsLabel,          "PADS",     Face::plain, 10, black,    layout::padsCaption },
        { &e.drfxLabel,          "DRFX",     Face::plain, 10, black,    layout::drfxCaption },
        { &e.keyboardLabel,      "KEYBOARD", Face::plain, 10, black,    layout::keyboardCaption },
        { &e.stepsLabel,         "STEPS",    Face::plain, 10, black,    layout::stepsCaption },
        { &e.keymapLabel,        "KEYMAP",   Face::plain, 10, black,    layout::keymapCaption },
        { &e.highpassTitleLabel, "HIGHPASS", Face::plain, 10, darkBlue, layout::highpassTitle },
        { &e.lowpassTitleLabel,  "LOWPASS",  Face::plain, 10, darkBlue, layout::lowpassTitle },
        { &e.reverbTitleLabel,   "REVERB",   Face::plain, 10, darkBlue, layout::reverbTitle },
        { &e.mixerLabel,         "MIXER",    Face::bea,    8, black,    layout::mixerSection },
        { &e.displayLabel,       "DISPLAY",  Face::bea,    8, black,    layout::displaySection },
        { &e.kitsLabel,          "KITS",     Face::bea,    8, black,    layout::kitsSection },
        { &e.reverbPageLabel,    "REVERB",   Face::bea,    8, black,    layout::reverbSection },
        { &e.filterLabel,        "FILTER",   Face::bea,    8, black,    layout::filterSection },
        { &e.pitchLabel,         "PITCH",    Face::bea,    8, black,    layout::pitchSection },
        { &e.amountLabel,        "amount",   Face::plain, 10, black,    layout::amountCaption },
        { &e.messageLabel,       nullptr,    Face::plain,  9, white,    layout::messageLine },
    };
}

static std::vector<KeyRow> keyTable (Editor& e)
{
    // The off and on keys of a switch share one place, so one of the pair must be hidden whenever
    // the other shows; flip and setSwitch see to that. The three effect keys are the ones that
    // toggle themselves, as their state is a parameter.
    return {
        { &e.machineMenuButton, butup,  butdown, layout::machineMenuKey },
        { &e.kitMenuButton,     butup,  butdown, layout::kitMenuKey },
        { &e.highpassButton,    butof,  buton,   layout::highpassKey, true },
        { &e.lowpassButton,     butof,  butonc,  layout::lowpassKey, true },
        { &e.reverbButton,      butof,  butonb,  layout::reverbKey, true },
        { &e.keymapOffLed,      ledoff, ledofon, layout::keymapSwitch },
        { &e.keymapOnLed,       ledon,  ledonon, layout::keymapSwitch },
        { &e.keyboardOffLed,    ledoff, ledofon, layout::keyboardSwitch },
        { &e.keyboardOnLed,     ledon,  ledonon, layout::keyboardSwitch },
        { &e.stepsOffLed,       ledoff, ledofon, layout::stepsSwitch },
        { &e.stepsOnLed,        ledon,  ledonon, layout::stepsSwitch },
        { &e.kitDownButton,     butup,  butdown, layout::kitDownKey },
        { &e.kitUpButton,       butup,  butdown, layout::kitUpKey },
        { &e.padsOffLed,        ledoff, ledonon, layout::padsSwitch },
        { &e.padsOnLed,         ledon,  ledonon, layout::padsSwitch },
        { &e.drfxOffLed,        ledoff, ledonon, layout::drfxSwitch },
        { &e.drfxOnLed,         ledon,  ledonon, layout::drfxSwitch },
        { &e.displayPageButton, butup,  butdown, layout::displayKey },
        { &e.mixerPageButton,   butup,  butdown, layout::mixerKey },
        { &e.reverbPageButton,  butup,  butdown, layout::reverbPageKey },
        { &e.filterPageButton,  butup,  butdown, layout::filterKey },
        { &e.pitchPageButton,   butup,  butdown, layout::pitchKey },
        { &e.kitsPageButton,    butup,  butdown, layout::kitsKey },
    };
}

// Over the panel's captions and keys, in this order. Two pages that show together hold no
// controls that overlap.
static std::vector<PageRow> pageTable (Editor& e)
{
    // setUpPages adds the pages in this order, so a later one lies over an earlier one.
    // effectTracks has its own row because the filter page and the reverb page both show it.
    return {
        { &e.keyboardStrip, layout::keyboardStrip, true },
        { &e.kitsPage,      layout::kitsPage,      true },
        { &e.pitchPage,     layout::pitchPage,     false },
        { &e.decayPage,     layout::decayPage,     false },
        { &e.tonePage,      layout::tonePage,      false },
        { &e.filterPage,    layout::filterPage,    false },
        { &e.reverbPage,    layout::reverbPage,    false },
        { &e.effectTracks,  layout::effectTracks,  false },
        { &e.mixerPage,     layout::mixerPage,     false },
        { &e.panPage,       layout::panPage,       false },
        { &e.veloPage,      layout::veloPage,      false },
        { &e.keymapPage,    layout::keymapPage,    false },
        { &e.padsPage,      layout::padsPage,      false },
    };
}

//==============================================================================
void PanelContent::paint (juce::Graphics& g)
{
    // The picture is 1000 x 162 window pixels: its bottom rows and right columns fall outside the window.
    const auto picture = pictures::background.forDensity (Picture::densityOf (g));
    // 1 for a picture 1000 pixels wide, 2 for one of 2000. The source rectangle is multiplied by
    // it, so both densities show the same part of the artwork.
    const auto density = picture.getWidth() / 1000;
    g.drawImage (picture, 0, 0, 1000, ZumbeloEditor::panelHeight,
                 0, 0, 1000 * density, ZumbeloEditor::panelHeight * density, false);
}

//==============================================================================
ZumbeloEditor::ZumbeloEditor (ZumbeloProcessor& p)
    : AudioProcessorEditor (p),
      controls (p.parameters),
      plugin (p),
      drumMachine (p.machine()),
      keyboardStrip (p.keyboardState),
      pitchPage (controls),
      decayPage (controls, Param::decay, PadKnobLook::ArcFrom::start),
      tonePage (controls, Param::tone, PadKnobLook::ArcFrom::centre),
      filterPage (controls),
      reverbPage (controls),
      effectTracks (controls),
      mixerPage (controls, content),
      panPage (controls, Param::pan, PadKnobLook::ArcFrom::centre),
      veloPage (controls, Param::vsens, PadKnobLook::ArcFrom::start),
      keymapPage ([this] (int pad) { playPad (pad); }, [this] (int pad) { openNoteMenu (pad + 1); }),
      padsPage ([this] (int pad) { playPad (pad); }),
      stepsStrip (p.machine())
{
    // The content and the corner are siblings in the window, so the content's scaling transform
    // does not touch the corner.
    addAndMakeVisible (content);
    addAndMakeVisible (scaleCorner);
    scaleCorner.setAlwaysOnTop (true);
    // The true also brings in clicks on nested children, which is how a right-click on a caption
    // reaches mouseDown.
    content.addMouseListener (this, true);

    scalePercent = UserSettings::loadScale();
    // The constrainer gets its limits before it is installed, so that a reader finds the steps'
    // sizes in it from the start.
    scaleConstrainer.setBaseSize (getBaseSize());
    setConstrainer (&scaleConstrainer);
    // Resizable, but without JUCE's own corner, since scaleCorner takes its place.
    setResizable (true, false);
    applyScale (scalePercent);

    // The pages attached their own controls as they were made; these are the panel's.
    attachPanelControls();
    // Must follow the attachment, because its setRange replaces the range the attachment gave the
    // slider.
    setUpLevelSlider();
    setUpImageKeys();
    setUpLabels();
    setUpPages();
    listenToControls();
    // Must follow attachPanelControls. An attachment sets its button to the parameter's value at
    // once and notifies, so with the actions already in place a project with a filter on would
    // open on the filter page instead of the kits.
    installClickActions();
    layOutPanel();

    // The processor's texts, now and whenever they change.
    showPanelTexts();
    drumMachine.textsChanged.addChangeListener (this);

    // The kit menu lists what the machine holds; the folders are read in the background.
    drumMachine.kitLibrary.scan();
}

ZumbeloEditor::~ZumbeloEditor()
{
    // The sources of later calls go first (the text listener, the waiting update, the mouse
    // listener), then the attachments, and last the listeners that listenToControls added.
    drumMachine.textsChanged.removeChangeListener (this);
    // A resize may have left an update waiting, and it must not run on an editor that is gone.
    cancelPendingUpdate();
    content.removeMouseListener (this);
    setLookAndFeel (nullptr);

    // The attachments go while the controls they hold still exist.
    controls.detachAll();

    for (auto* slider : mirroredSliders())
        slider->removeListener (this);

    for (auto& button : effectTracks.fxButton)
        button.removeListener (this);
}

// The sliders whose moves sliderValueChanged copies to the mirrors. Both listenToControls and the
// destructor go through this list, so a slider added here is also removed again. The decay, tone,
// pan and velo knobs are not in it.
std::vector<juce::Slider*> ZumbeloEditor::mirroredSliders()
{
    std::vector<juce::Slider*> sliders { &levelSlider, &filterPage.highpassSlider, &filterPage.lowpassSlider, &reverbPage.reverbSlider };

    for (auto* family : { &pitchPage.knob, &mixerPage.fader })
        for (auto& slider : *family)
            sliders.push_back (&slider);

    return sliders;
}

void ZumbeloEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showPanelTexts();
}

void ZumbeloEditor::showPanelTexts()
{
    // One copy of the texts feeds the message line, both pages and the strip, so they agree with
    // each other.
    const auto texts = drumMachine.panelTexts();
    messageLabel.setText (texts.message, juce::dontSendNotification);
    kitsPage.showTexts (texts);
    keymapPage.showTexts (texts);
    stepsStrip.showPadNames (texts.padNames);
}

// The menus' headings: kit items start at 2, after the heading, as the kit numbers do.
namespace
{
constexpr int noteMenuDefaultItem = 1, kitMenuHeaderItem = 1, machineMenuHeaderItem = 29;
}

juce::PopupMenu ZumbeloEditor::makeNoteMenu()
{
    juce::PopupMenu menu;
    menu.addColouredItem (noteMenuDefaultItem, "Default", juce::Colours::orange);

    // Item numbers are the note minus the lowest note plus 2. noteMenuChosen goes back with item +
    // 34, which fits a lowest note of 36: item 2 is then 36 and item 49 is 83. Change both places
    // together.
    for (int note = DrumMachine::lowestPadNote; note <= DrumMachine::highestPadNote; ++note)
        menu.addItem (note - DrumMachine::lowestPadNote + 2, noteName (note));

    return menu;
}

/** A menu of a coloured heading, then the names from item 2 on. */
template <typename Names>
static juce::PopupMenu headedMenu (int headingItem, const char* heading, const Names& names)
{
    // The first name becomes item 2. kitMenuChosen uses that number directly as the kit number,
    // while machineMenuChosen subtracts 2 to get an index.
    juce::PopupMenu menu;
    menu.addColouredItem (headingItem, heading, juce::Colours::orange);

    for (size_t i = 0; i < names.size(); ++i)
        menu.addItem ((int) i + 2, names[i]);

    return menu;
}

juce::PopupMenu ZumbeloEditor::makeFactoryKitMenu()
{
    return headedMenu (kitMenuHeaderItem, "Drum Kits:", KitMenus::kitNames);
}

juce::PopupMenu ZumbeloEditor::makeMachineMenu()
{
    return headedMenu (machineMenuHeaderItem, "Machines:", KitMenus::machineNames);
}

//==============================================================================
void ZumbeloEditor::attachPanelControls()
{
    // Each call stores the attachment in controls under the parameter's index, where the
    // destructor's detachAll finds it.
    controls.attach (Param::level, levelSlider);
    controls.attach (Param::hpf, highpassButton);
    controls.attach (Param::lpf, lowpassButton);
    controls.attach (Param::rev, reverbButton);
    controls.attach (Param::pattern, stepsStrip.patternField());
    controls.attach (Param::seq, stepsStrip.seqSwitch);
    controls.attach (Param::chain, stepsStrip.chainView->chainSwitch());
}

void ZumbeloEditor::setUpLevelSlider()
{
    levelSlider.setLookAndFeel (&panelLookAndFeel);
    levelSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // A drag of 120 pixels covers the whole range of 1.5, about 0.0125 a pixel, before it snaps to
    // steps of 0.01.
    levelSlider.setMouseDragSensitivity (120);
    content.addAndMakeVisible (levelSlider);
    levelSlider.setRange (0.0, 1.5, 0.01);
    levelSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Opens at the value the mirror holds. The notification is asynchronous, so a change is
    // reported from the message loop, after the constructor has added its listeners.
    levelSlider.setValue (controls.parameters.level.load(), juce::sendNotificationAsync);
}

void ZumbeloEditor::setUpImageKeys()
{
    const auto clear = juce::Colours::transparentBlack;

    for (const auto& row : keyTable (*this))
    {
        // The 1x images are used here, the ones that pictures::findKey can match to their
        // pictures.
        const auto normal = row.normal.load(), down = row.down.load();
        // The normal image also serves for the mouse-over state, so hovering changes nothing. The
        // last argument, a zero alpha threshold, lets the whole rectangle take clicks, transparent
        // pixels included.
        row.button->setImages (true, true, true, normal, 1.0f, clear, normal, 1.0f, clear, down, 1.0f, clear, 0.0f);
        row.button->setLookAndFeel (&panelLookAndFeel);
        row.button->setClickingTogglesState (row.togglesOnClick);
        content.addAndMakeVisible (row.button);
    }

    // Each switch opens on its "off" key.
    for (auto* led : { &keymapOnLed, &keyboardOnLed, &padsOnLed, &drfxOnLed, &stepsOnLed })
        led->setVisible (false);
}

void ZumbeloEditor::setUpLabels()
{
    // The labels join the content after the keys and before the pages, so an open page covers them
    // where they overlap.
    for (const auto& row : labelTable (*this))
    {
        styleLabel (row);
        content.addAndMakeVisible (row.label);
    }

    amountLabel.setVisible (false);
}

void ZumbeloEditor::setUpPages()
{
    for (const auto& row : pageTable (*this))
    {
        // Added hidden and then set from the table, so that the window opens with just the
        // keyboard strip and the kits page of these rows.
        content.addChildComponent (row.page);
        row.page->setVisible (row.shownAtOpen);
    }

    // The STEPS strip opens closed, under whatever strip is open; its own switch closes it.
    content.addChildComponent (stepsStrip);
    // Goes through showStepsStrip like the panel's switch, because hiding the strip alone would
    // leave the LED and the window's height as they were.
    stepsStrip.onClose = [this] { showStepsStrip (false); };
}

void ZumbeloEditor::listenToControls()
{
    for (auto* slider : mirroredSliders())
        slider->addListener (this);

    // The track buttons report to buttonClicked, which copies their state to the mirrors.
    for (auto& button : effectTracks.fxButton)
        button.addListener (this);
}

// Takes a pad from 0 and looks up its current note, so a pad moved to another note still plays its
// own sound. The note goes in through the keyboard state that the keyboard strip shows.
void ZumbeloEditor::playPad (int pad)
{
    // Only a note-on: the pad's sample plays to its end, and its key stays drawn down.
    plugin.keyboardState.noteOn (1, drumMachine.padNotes()[(size_t) pad], padVelocity);
}

//==============================================================================
// Scaling: the content keeps its 100 % layout; the window's size and the content's transform follow the step.

juce::Point<int> ZumbeloEditor::getBaseSize() const
{
    // keyboardWindowHeight is the height of the panel and the open keyboard together, so it
    // replaces panelHeight instead of being added to it. The steps strip then adds its own height
    // below either.
    const auto aboveSteps = keyboardStripOpen ? keyboardWindowHeight : panelHeight;
    return { panelWidth, aboveSteps + (stepsStripOpen ? stepsStripHeight : 0) };
}

void ZumbeloEditor::applyScale (int percent)
{
    // Set before setSize, because resized() compares the new size's step with it. With the old
    // value still here, resized() would take the change for a user's resize and save it.
    scalePercent = percent;
    content.setTransform (juce::AffineTransform::scale ((float) percent / 100.0f));
    scaleConstrainer.setBaseSize (getBaseSize());

    const auto size = scale_steps::sizeAt (getBaseSize(), percent);
    setSize (size.x, size.y);
}

void ZumbeloEditor::setScalePercent (int percent)
{
    // Snaps, applies and saves. Opening or closing a strip calls applyScale directly, since the
    // step stays the same and there is nothing to save.
    const auto step = UserSettings::nearestStep (percent);
    applyScale (step);
    UserSettings::saveScale (step);
}

void ZumbeloEditor::showKeyboardStrip (bool open)
{
    // Set first, as placeStepsStrip and getBaseSize both read it. applyScale then grows or shrinks
    // the window at the same step.
    keyboardStripOpen = open;
    setSwitch (keyboardOffLed, keyboardOnLed, open);
    placeStepsStrip();
    applyScale (scalePercent);
}

void ZumbeloEditor::showStepsStrip (bool open)
{
    // The panel's switch, the menu's item and the strip's own switch all come here, so the
    // panel's LED follows whichever of them was used.
    stepsStripOpen = open;
    stepsStrip.setVisible (open);
    setSwitch (stepsOffLed, stepsOnLed, open);
    placeStepsStrip();
    applyScale (scalePercent);
}

void ZumbeloEditor::placeStepsStrip()
{
    // In the content's own 100 % coordinates; the transform scales the position with everything
    // else.
    stepsStrip.setTopLeftPosition (0, keyboardStripOpen ? keyboardWindowHeight : panelHeight);
}

void ZumbeloEditor::resized()
{
    const auto base = getBaseSize();
    // The content keeps its base size at each step, and its transform stretches it over the
    // window.
    content.setBounds (0, 0, base.x, base.y);
    // Uses window pixels, so the grip stays 16 pixels square at 75 % and at 200 %.
    scaleCorner.setBounds (getWidth() - ScaleCorner::size, getHeight() - ScaleCorner::size, ScaleCorner::size, ScaleCorner::size);

    // The corner, the window manager and LV2 hosts resize through the constrainer, so the size is
    // a step's; a VST3 host sets any size of the right aspect ratio, and the nearest step's size
    // follows once the host's call has returned (the wrapper ignores a resize during it).
    if (const auto step = scale_steps::stepOfSize (base, { getWidth(), getHeight() }))
    {
        // Equal when applyScale itself caused the resize, or when a strip opened at the same step.
        // Without this test each of those would write the settings file. When it differs, the
        // transform still has to catch up with the window.
        if (*step != scalePercent)
            setScalePercent (*step);
    }
    else
    {
        // Several resizes before the message loop runs again lead to one handleAsyncUpdate.
        triggerAsyncUpdate();
    }
}

void ZumbeloEditor::handleAsyncUpdate()
{
    const auto base = getBaseSize();

    // Checked again, because the size may have reached a step since the update was asked for. If
    // not, setScalePercent sets the window to the nearest step's exact size, even where that is
    // the step it already had.
    if (! scale_steps::stepOfSize (base, { getWidth(), getHeight() }))
        setScalePercent (scale_steps::nearestStepToSize (base, { getWidth(), getHeight() }));
}

void ZumbeloEditor::mouseDown (const juce::MouseEvent& e)
{
    // A right-click on the panel itself or on a caption; the controls keep their own clicks.
    const auto onBackground = e.eventComponent == &content || dynamic_cast<juce::Label*> (e.eventComponent) != nullptr;

    // The listener also hears left clicks and clicks on the controls inside the content; this test
    // drops them.
    if (e.mods.isPopupMenu() && onBackground)
        openScaleMenu();
}

juce::PopupMenu ZumbeloEditor::makeScaleMenu() const
{
    juce::PopupMenu menu;

    // The percentage itself is the item number, so scaleMenuChosen can look the result up in the
    // steps without a conversion. The other items' numbers must stay clear of 75 to 200.
    for (auto step : UserSettings::scaleSteps)
        menu.addItem (step, juce::String (step) + " %", true, step == scalePercent);

    return menu;
}

juce::PopupMenu ZumbeloEditor::makePanelMenu() const
{
    auto menu = makeScaleMenu();
    menu.addSeparator();
    menu.addItem (stepsStripItem, "STEPS", true, stepsStripOpen);
    menu.addSeparator();

    auto& history = drumMachine.history();
    // The name may be empty, and trimEnd then turns "Undo " into "Undo". The item is greyed out
    // when there is nothing to undo.
    menu.addItem (undoItem, ("Undo " + history.undoName()).trimEnd(), history.canUndo());
    menu.addItem (redoItem, ("Redo " + history.redoName()).trimEnd(), history.canRedo());
    return menu;
}

void ZumbeloEditor::openScaleMenu()
{
    auto menu = makePanelMenu();
    showMenu (menu, [] (Editor& e, int result) { e.panelMenuChosen (result); });
}

void ZumbeloEditor::panelMenuChosen (int result)
{
    // The scale steps are the last case, and a dismissed menu's 0 ends there too, where it matches
    // no step and does nothing.
    if (result == stepsStripItem)
        showStepsStrip (! stepsStripOpen);
    else if (result == undoItem)
        drumMachine.history().undo();
    else if (result == redoItem)
        drumMachine.history().redo();
    else
        scaleMenuChosen (result);
}

bool ZumbeloEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Lower case, so that the comparison does not depend on the case in which the key code
    // arrives.
    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());

    // Returning false lets the key travel on to whoever else listens, such as the host.
    if (! mods.isCommandDown() || (code != 'z' && code != 'y'))
        return false;

    // Command (Ctrl outside macOS) with Z undoes; with Shift and Z, or with Y, it redoes.
    if (code == 'z' && ! mods.isShiftDown())
        drumMachine.history().undo();
    else
        drumMachine.history().redo();

    // The shortcut counts as used even when the history had nothing to undo or redo.
    return true;
}

void ZumbeloEditor::scaleMenuChosen (int result)
{
    const auto& steps = UserSettings::scaleSteps;

    // Keeps out a dismissed menu's 0, which setScalePercent would otherwise snap to 75 and save.
    if (std::find (steps.begin(), steps.end(), result) != steps.end())
        setScalePercent (result);
}

//==============================================================================
void ZumbeloEditor::layOutPanel()
{
    // Fixed places at 100 %: the keyboard strip grows the window, not the panel.
    for (const auto& row : labelTable (*this))
        row.label->setBounds (row.bounds);

    // Runs after setUpImageKeys, where setImages gave each button the size of its picture; these
    // bounds are the final ones.
    for (const auto& row : keyTable (*this))
        row.button->setBounds (row.bounds);

    levelSlider.setBounds (layout::levelKnob);

    // Each page places its own controls.
    for (const auto& row : pageTable (*this))
        row.page->setBounds (row.area);

    stepsStrip.setSize (panel_layout::steps::width, panel_layout::steps::height);
    placeStepsStrip();
}

//==============================================================================
// Display pages: each shows one or two page components, after clearDisplay has hidden them all.

std::vector<juce::Component*> ZumbeloEditor::componentsOf (Page page)
{
    // The first component of each list stands for the page, and isShown looks at that one.
    // effectTracks therefore comes second: it is shared by two pages and cannot tell which is
    // open. A new page needs a case here, because isShown calls front() on the list.
    switch (page)
    {
        case Page::kits:    return { &kitsPage };
        case Page::keyMap:  return { &keymapPage };
        case Page::pads:    return { &padsPage };
        case Page::pitch:   return { &pitchPage };
        case Page::decay:   return { &decayPage };
        case Page::tone:    return { &tonePage };
        case Page::filter:  return { &filterPage, &effectTracks };
        case Page::reverb:  return { &reverbPage, &effectTracks };
        case Page::mixer:   return { &mixerPage };
        case Page::pan:     return { &panPage };
        case Page::velo:    return { &veloPage };
    }

    return {};
}

void ZumbeloEditor::show (Page page)
{
    for (auto* c : componentsOf (page))
        c->setVisible (true);
}

void ZumbeloEditor::clearDisplay()
{
    // Leaves a blank display: the display's pages hidden, the section captions black and back to
    // their first names. Callers show their page and mark their section afterwards, as either done
    // earlier would be undone here. The switch LEDs are not touched, so callers set those
    // themselves.
    for (auto page : { Page::pads, Page::pitch, Page::decay, Page::tone })
        for (auto* c : componentsOf (page))
            c->setVisible (false);

    // After every page change the computer keys play the pads again.
    grabKeyboardFocusForKeys();

    for (auto* label : { &displayLabel, &reverbPageLabel, &mixerLabel, &filterLabel, &pitchLabel, &kitsLabel })
        setTextColour (*label, black);

    for (auto page : { Page::kits, Page::mixer, Page::pan, Page::velo, Page::filter, Page::reverb, Page::keyMap })
        for (auto* c : componentsOf (page))
            c->setVisible (false);

    // showNextView may have renamed these to DECAY, TONE, PAN or VELO. They go back to PITCH and
    // MIXER as soon as another page opens.
    pitchLabel.setText (pitchViews.front().caption, juce::dontSendNotification);
    mixerLabel.setText (mixerViews.front().caption, juce::dontSendNotification);

    amountLabel.setVisible (false);
}

void ZumbeloEditor::grabKeyboardFocusForKeys()
{
    // Only a window on the screen can take the focus; off screen there is nothing to do.
    if (keyboardStrip.keyboard.isShowing())
        keyboardStrip.keyboard.grabKeyboardFocus();
}

void ZumbeloEditor::markSection (juce::Label& label)
{
    // White stands out against the black that clearDisplay gives the captions, so this has to come
    // after it.
    setTextColour (label, white);
}

void ZumbeloEditor::flip (juce::Component& hide, juce::Component& show)
{
    // Sets both outright and does not look at the present state, so a repeated call is harmless.
    // flip (padsOnLed, padsOffLed) leaves the PADS switch showing off, whatever it showed before.
    hide.setVisible (false);
    show.setVisible (true);
}

void ZumbeloEditor::setSwitch (juce::Component& offKey, juce::Component& onKey, bool on)
{
    offKey.setVisible (! on);
    onKey.setVisible (on);
}

void ZumbeloEditor::resetModeLeds()
{
    // Changes the LEDs alone; clearDisplay hides the pages that belong to them. The DRFX switch is
    // left out, because the effect kit can stay loaded behind another page.
    flip (padsOnLed, padsOffLed);
    flip (keymapOnLed, keymapOffLed);
}

void ZumbeloEditor::initMix()
{
    // The attachments and sliderValueChanged hear of the new volumes from the message loop; the
    // edit history hears of them now, as a part of the kit change's step.
    for (size_t k = 0; k < mixerPage.fader.size(); ++k)
    {
        auto& volume = *plugin.treeState.getParameter (PluginParameters::idOf (Param::vol ((int) k)));
        // The history takes both values as 0 to 1. getValue still gives the old volume here,
        // because the fader below announces its change later; with a synchronous notification the
        // two lines would have to keep this order to record the right old value.
        drumMachine.history().addParameterChange (volume, volume.getValue(), volume.convertTo0to1 ((float) freshVolume));
        mixerPage.fader[k].setValue (freshVolume, juce::sendNotificationAsync);
    }

    // With the three effects off, the track buttons keep their state and the page on show stays as
    // it is.
    if (! (highpassButton.getToggleState() || lowpassButton.getToggleState() || reverbButton.getToggleState()))
        return;

    // Each toggle that really changes runs its click action, so the last one decides the page.
    std::vector<juce::Button*> toggles { &reverbButton, &highpassButton, &lowpassButton };

    // These have no click action in this editor, just the listener that updates the mirrors, so
    // switching them off does not change the page.
    for (auto& button : effectTracks.fxButton)
        toggles.push_back (&button);

    // A button that is already off does nothing. If reverb and highpass were both on, the reverb
    // page opens first and the filter page then replaces it.
    for (auto* toggle : toggles)
        toggle->setToggleState (false, juce::sendNotification);
}

//==============================================================================
// Kits and menus.

void ZumbeloEditor::showKitChange (int previousKit)
{
    // previousKit has to be read before the new kit is loaded, or the comparison at the end would
    // find no change. Callers also hold an open EditHistory::Group, so that the volume changes of
    // initMix join the same undo step.
    clearDisplay();
    markSection (displayLabel);
    show (Page::kits);
    flip (padsOnLed, padsOffLed);
    markSection (kitsLabel);

    // A kit action that loaded the same kit again leaves the user's mix alone.
    if (drumMachine.kitNumber() != previousKit)
        initMix();
}

// Opens a menu without blocking. The handler receives the editor as an argument instead of
// capturing this, so it is never called on a closed one. It also runs with 0 when the menu is
// dismissed, and each handler has to let that pass.
void ZumbeloEditor::showMenu (juce::PopupMenu& menu, std::function<void (Editor&, int)> chosen)
{
    // The choice arrives later, on the message thread; by then the window may have closed.
    // The menu takes the panel's scale (and a host's) from its target; it opens at the mouse as before.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&content).withMousePosition(),
                        [safe = juce::Component::SafePointer<Editor> (this), chosen = std::move (chosen)] (int result)
                        {
                            // The SafePointer turns null when the editor is deleted.
                            if (safe != nullptr)
                                chosen (*safe, result);
                        });
}

void ZumbeloEditor::openKitMenu()
{
    auto menu = makeKitMenu();
    showMenu (menu, [] (Editor& e, int result) { e.kitMenuChosen (result); });
}

juce::PopupMenu ZumbeloEditor::makeKitMenu()
{
    auto menu = kitMenu;   // the factory kits; the library's are added below
    // Kept as a member because the menu's numbers index this list. The scan started below may
    // change the library while the menu is open, and the choice must still mean the entry that was
    // shown.
    listedKits = drumMachine.kitLibrary.entries();
    auto kind = PadSource::Kind::kit;

    for (size_t i = 0; i < listedKits.size(); ++i)
    {
        // A change of kind from one entry to the next starts a new headed section, so entries of
        // one kind should be next to each other. Starting from Kind::kit gives the first library
        // entry a heading of its own.
        if (listedKits[i].kind != kind)
        {
            kind = listedKits[i].kind;
            menu.addSeparator();
            menu.addSectionHeader (kind == PadSource::Kind::hydrogen ? "Hydrogen" : "User");
        }

        // kitMenuChosen subtracts firstLibraryKitItem again to get back the index into listedKits.
        menu.addItem (firstLibraryKitItem + (int) i, listedKits[i].name);
    }

    // Comes after the entries were read, so kits that this scan finds appear when the menu is next
    // opened.
    drumMachine.kitLibrary.scan();   // for the next time
    menu.addSeparator();
    menu.addItem (saveKitItem, "Save kit...");
    return menu;
}

void ZumbeloEditor::askForKitName()
{
    // Not deleted here: the true at the end of enterModalState makes JUCE delete the window once
    // it is dismissed. That happens after the callback, so the callback may still read the text
    // field.
    auto* window = new juce::AlertWindow ("Save kit", "The kit's name:", juce::MessageBoxIconType::NoIcon, this);
    // Offers the name now shown on the kits page, so saving under the same name takes one key.
    window->addTextEditor ("name", kitsPage.kitNameLabel.getText());
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<Editor> (this), window] (int result)
        {
            // 1 is the Save button or Return; Cancel and Escape give 0.
            if (safe != nullptr && result == 1)
                safe->drumMachine.saveUserKit (window->getTextEditorContents ("name"));
        }), true);
}

void ZumbeloEditor::kitMenuChosen (int result)
{
    // The results fall into three groups, tested in turn: the save item, the library's entries,
    // then the factory kits, whose item numbers are the kit numbers.
    if (result == saveKitItem)
    {
        askForKitName();
        return;
    }

    // A result below firstLibraryKitItem wraps round to a huge index, but the first half of the
    // condition rejects it before the index counts. The second half rejects numbers past the end
    // of the list.
    if (const auto listed = (size_t) (result - firstLibraryKitItem); result >= firstLibraryKitItem && listed < listedKits.size())
    {
        // The group lasts until the end of the block, so loading the kit and what follows it make
        // one undo step.
        const EditHistory::Group kitChange (drumMachine.history());
        drumMachine.loadLibraryKit (listedKits[listed]);
        // Passing the number as it stands after loading makes the comparison in showKitChange come
        // out equal, so a library kit does not reset the volumes or the effects.
        showKitChange (drumMachine.kitNumber());
        return;
    }

    // Dismissing the menu, or choosing its "Drum Kits:" header, is no choice of kit.
    if (result < DrumMachine::firstKit || result > DrumMachine::lastKit)
        return;

    const EditHistory::Group kitChange (drumMachine.history());
    // Read before chooseFactoryKit, since afterwards the old number is gone.
    const auto previousKit = drumMachine.kitNumber();
    drumMachine.chooseFactoryKit (result);
    showKitChange (previousKit);
}

void ZumbeloEditor::openMachineMenu()
{
    showMenu (machineMenu, [] (Editor& e, int result) { e.machineMenuChosen (result); });
}

void ZumbeloEditor::machineMenuChosen (int result)
{
    const auto machine = result - 2;   // items 2 to 5; 0 is dismissed, 29 the "Machines:" header

    // A dismissed menu gives -2 and the header 27; both fall outside the table and end here.
    if (! juce::isPositiveAndBelow (machine, (int) DrumMachine::machineFirstKit.size()))
        return;

    const EditHistory::Group kitChange (drumMachine.history());
    const auto previousKit = drumMachine.kitNumber();
    // A machine is entered through the first of its kits.
    drumMachine.chooseFactoryKit (DrumMachine::machineFirstKit[(size_t) machine]);

    // The same steps as showKitChange, except that the KITS caption is not marked.
    clearDisplay();
    markSection (displayLabel);
    show (Page::kits);
    flip (padsOnLed, padsOffLed);

    if (drumMachine.kitNumber() != previousKit)
        initMix();
}

void ZumbeloEditor::openNoteMenu (int padNumber)
{
    auto menu = makePadMenu (padNumber);
    // The pad is captured by value because the result alone does not say which pad the menu was
    // for.
    showMenu (menu, [padNumber] (Editor& e, int result) { e.noteMenuChosen (padNumber, result); });
}

juce::PopupMenu ZumbeloEditor::makePadMenu (int padNumber) const
{
    // Pad numbers count from 1 and indices from 0, so pad 8 is index 7. A number out of range
    // falls back to the nearest pad here, while noteMenuChosen refuses it.
    const auto padIndex = juce::jlimit (0, numPads - 1, padNumber - 1);

    // The notes, and below them the pad's choke group, ticked where it stands.
    juce::PopupMenu choke;
    const auto current = drumMachine.chokeGroupOf (padIndex);

    // The item number carries the group, so noteMenuChosen gets it back by subtracting
    // firstChokeItem. The loop starts at noChokeGroup, which makes "None" the first choice.
    for (int group = Pad::noChokeGroup; group <= Pad::numChokeGroups; ++group)
        choke.addItem (firstChokeItem + group, group == Pad::noChokeGroup ? "None" : "Group " + juce::String (group),
                       true, group == current);

    auto menu = noteMenu;
    menu.addSeparator();
    menu.addItem (generalMidiNotesItem, "All pads to General MIDI notes");
    menu.addItem (kitNotesItem, "All pads to the kit's notes");
    menu.addSeparator();
    menu.addSubMenu ("Choke", choke);
    menu.addItem (reverseItem, "Reverse", true, drumMachine.isPadReversed (padIndex));
    menu.addSubMenu ("Layers", makeLayersMenu (padIndex));

    // noteMenuChosen tests the edition too before it accepts an output item, so the two conditions
    // should change together.
    if (plugin.edition == ZumbeloProcessor::Edition::multiOutput)
        menu.addSubMenu ("Output", makeOutputMenu (padIndex));

    // The pad's own sound.
    const auto source = drumMachine.padSourceOf (padIndex);
    menu.addSeparator();
    menu.addItem (loadSampleItem, "Load sample...");
    // Greyed out while the pad plays the kit's own sound, as there is nothing to reset.
    menu.addItem (resetSoundItem, "Reset to kit sound", ! source.isKit());

    // Some pads have no list of instruments, and they get no submenu instead of an empty one.
    if (const auto instruments = drumMachine.padInstruments (padIndex); ! instruments.isEmpty())
    {
        juce::PopupMenu instrumentMenu;

        // The number is the position in the list, and the tick goes to the name that the pad's
        // source has as its part.
        for (int i = 0; i < instruments.size(); ++i)
            instrumentMenu.addItem (firstInstrumentItem + i, instruments[i], true, instruments[i] == source.part);

        menu.addSubMenu ("Instrument", instrumentMenu);
    }

    return menu;
}

/** An item per choice, numbered from firstItem on by the choice's value, the current one ticked. */
template <typename Choice>
static juce::PopupMenu choiceMenu (int firstItem, std::initializer_list<std::pair<Choice, juce::String>> choices, Choice current)
{
    juce::PopupMenu menu;

    // The enumerator's value is added to firstItem, so handlers get the choice back by subtracting
    // and casting. Giving an enumerator a larger value moves its item number, which must not run
    // into the next item's.
    for (const auto& [choice, name] : choices)
        menu.addItem (firstItem + (int) choice, name, true, choice == current);

    return menu;
}

juce::PopupMenu ZumbeloEditor::makeLayersMenu (int padIndex) const
{
    return choiceMenu<LayerOrder> (firstLayerOrderItem, { { LayerOrder::inTurn, "In turn" }, { LayerOrder::random, "Random" } },
                                   drumMachine.padLayerOrder (padIndex));
}

// The pad's own entry takes its name from output bus padIndex + 1, so pad index 0 reads bus 1.
// That bus has to exist, which is why makePadMenu adds this menu for the multi-output edition
// alone.
juce::PopupMenu ZumbeloEditor::makeOutputMenu (int padIndex) const
{
    // The pad's own output is named as the host shows it.
    auto menu = choiceMenu<PadOutput> (firstOutputItem, { { PadOutput::automatic, "Auto" },
                                                          { PadOutput::main, "Main" },
                                                          { PadOutput::own, plugin.getBus (false, padIndex + 1)->getName() } },
                                       drumMachine.padOutputOf (padIndex));
    menu.addSeparator();
    menu.addItem (allPadsOwnItem, "All pads to their own outputs");
    menu.addItem (allPadsMainItem, "All pads to Main");
    return menu;
}

void ZumbeloEditor::outputChosen (int padIndex, int result)
{
    // Expects a result that noteMenuChosen has already placed among the output items. A choice for
    // one pad is cast back to PadOutput; the two "All pads" items go on to the line below and
    // leave padIndex unused.
    if (result != allPadsOwnItem && result != allPadsMainItem)
        return drumMachine.setPadOutput (padIndex, (PadOutput) (result - firstOutputItem));

    drumMachine.setEveryPadOutput (result == allPadsOwnItem ? PadOutput::own : PadOutput::main);
}

void ZumbeloEditor::noteMenuChosen (int padNumber, int result)
{
    // Adding 34 to an item gives its note: item 2 is note 36 and item 49 is note 83. These numbers
    // mirror those of makeNoteMenu.
    constexpr int defaultItem = 1, firstNoteItem = 2, lastNoteItem = 49, noteOfItem = 34;

    // Rejects a pad outside 1 to 8 before the calls below use padNumber - 1 as an index.
    if (! juce::isPositiveAndBelow (padNumber - 1, numPads))
        return;

    // The upper bound is included, since the last group's item is firstChokeItem + numChokeGroups.
    if (result >= firstChokeItem && result <= firstChokeItem + Pad::numChokeGroups)
    {
        drumMachine.setChokeGroup (padNumber - 1, result - firstChokeItem);
        return;
    }

    // Switches to the opposite of the pad's present state, read now and not when the menu was
    // opened.
    if (result == reverseItem)
        return drumMachine.setPadReversed (padNumber - 1, ! drumMachine.isPadReversed (padNumber - 1));

    // The difference is compared with the two real orders, so no other item number is cast to a
    // LayerOrder.
    if (const auto order = result - firstLayerOrderItem; order == (int) LayerOrder::inTurn || order == (int) LayerOrder::random)
        return drumMachine.setPadLayerOrder (padNumber - 1, (LayerOrder) order);

    if (plugin.edition == ZumbeloProcessor::Edition::multiOutput && result >= firstOutputItem && result <= allPadsMainItem)
        return outputChosen (padNumber - 1, result);

    if (result == loadSampleItem)
        return chooseSampleFor (padNumber);

    if (result == resetSoundItem)
        return drumMachine.resetPadToKit (padNumber - 1);

    if (result == generalMidiNotesItem)
        return drumMachine.useGeneralMidiNotes();

    if (result == kitNotesItem)
        return drumMachine.useKitNotes();

    // The list is fetched again, as the pad's sound may have changed while the menu was open. The
    // index is checked against the list as it is now.
    if (const auto instruments = drumMachine.padInstruments (padNumber - 1); result >= firstInstrumentItem
                                                                              && result - firstInstrumentItem < instruments.size())
        return drumMachine.choosePadInstrument (padNumber - 1, instruments[result - firstInstrumentItem]);

    // Item 1 returns this pad to its entry in the default table. A dismissed menu's 0 matches
    // neither branch and changes nothing.
    if (result == defaultItem)
        drumMachine.setPadNote (padNumber - 1, DrumMachine::defaultPadNote[(size_t) (padNumber - 1)]);
    else if (result >= firstNoteItem && result <= lastNoteItem)
        drumMachine.setPadNote (padNumber - 1, result + noteOfItem);
}

void ZumbeloEditor::chooseSampleFor (int padNumber)
{
    // Asynchronous: the host's message loop keeps running while the dialog is open.
    sampleChooser = std::make_unique<juce::FileChooser> ("Load a sample onto pad " + juce::String (padNumber), juce::File(),
                                                         "*.wav;*.aif;*.aiff;*.flac;*.ogg");
    // The chooser is a member because a FileChooser has to stay alive until its dialog is
    // finished; as a local it would be destroyed when this method returns.
    sampleChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::Component::SafePointer<Editor> (this), padNumber] (const juce::FileChooser& chooser)
                                {
                                    // A cancelled dialog returns an empty File, which is not
                                    // loaded.
                                    if (safe != nullptr && chooser.getResult() != juce::File())
                                        safe->drumMachine.loadPadSample (padNumber - 1, chooser.getResult());
                                });
}

//==============================================================================
// Files dropped from a file manager.

bool ZumbeloEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    // Files are not sorted by type at this point, and filesDropped passes the whole list to the
    // drum machine.
    return true;
}

void ZumbeloEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    // A drop that misses the pads, or one made while neither pad page is open, is ignored.
    if (const auto pad = padAt ({ x, y }); pad >= 0)
        drumMachine.loadPadSamples (pad, files);
}

int ZumbeloEditor::padAt (juce::Point<int> windowPoint) const
{
    // Takes the window's scale out again: at 200 % a drop at (300, 100) becomes (150, 50) in the
    // content, where the pages are laid out.
    const auto point = content.getLocalPoint (this, windowPoint);

    if (keymapPage.isVisible())
        return keymapPage.padAt (point);

    if (padsPage.isVisible())
        return padsPage.padAt (point);

    // No pad, which filesDropped tells from pad 0 by its sign.
    return -1;
}

//==============================================================================
// What the keys do when clicked.

void ZumbeloEditor::installClickActions()
{
    // The actions capture this and are stored in buttons that the editor owns. Most of them clear
    // the display, show a page and set the LEDs; KEYMAP and PADS each switch the other off, as
    // both use the display.
    const std::pair<juce::Button*, std::function<void()>> actions[] {
        { &machineMenuButton, [this] { openMachineMenu(); } },
        { &kitMenuButton,     [this] { openKitMenu(); } },
        { &kitUpButton,       [this] { stepKit (+1); } },
        { &kitDownButton,     [this] { stepKit (-1); } },

        { &displayPageButton, [this] { clearDisplay(); show (Page::kits); resetModeLeds(); markSection (displayLabel); } },
        { &kitsPageButton,    [this] { clearDisplay(); show (Page::kits); drumMachine.reloadKit(); markSection (kitsLabel); resetModeLeds(); } },
        { &pitchPageButton,   [this] { showNextView (pitchViews, pitchLabel); resetModeLeds(); } },
        { &filterPageButton,  [this] { clearDisplay(); markSection (filterLabel); show (Page::filter); resetModeLeds(); } },
        { &reverbPageButton,  [this] { clearDisplay(); markSection (reverbPageLabel); show (Page::reverb); resetModeLeds(); } },
        { &mixerPageButton,   [this] { showMixerPage(); } },

        // The toggles have already flipped (and set their parameters) when these run.
        { &highpassButton,    [this] { clearDisplay(); markSection (filterLabel); show (Page::filter); } },
        { &lowpassButton,     [this] { clearDisplay(); markSection (filterLabel); show (Page::filter); } },
        { &reverbButton,      [this] { clearDisplay(); markSection (reverbPageLabel); show (Page::reverb); } },

        { &keyboardOffLed,    [this] { showKeyboardStrip (true); grabKeyboardFocusForKeys(); } },
        { &keyboardOnLed,     [this] { showKeyboardStrip (false); } },
        { &stepsOffLed,       [this] { showStepsStrip (true); grabKeyboardFocusForKeys(); } },
        { &stepsOnLed,        [this] { showStepsStrip (false); grabKeyboardFocusForKeys(); } },

        { &keymapOffLed,      [this] { flip (keymapOffLed, keymapOnLed); flip (padsOnLed, padsOffLed);
                                       clearDisplay(); show (Page::keyMap); } },
        { &keymapOnLed,       [this] { flip (keymapOnLed, keymapOffLed); clearDisplay(); show (Page::kits); } },
        { &padsOffLed,        [this] { flip (padsOffLed, padsOnLed); flip (keymapOnLed, keymapOffLed);
                                       flip (drfxOnLed, drfxOffLed);   // the effect kit stays loaded
                                       clearDisplay(); show (Page::pads); } },
        { &padsOnLed,         [this] { flip (padsOnLed, padsOffLed); clearDisplay(); show (Page::kits); } },
        { &drfxOffLed,        [this] { switchEffectKit (true); } },
        { &drfxOnLed,         [this] { switchEffectKit (false); } },
    };

    // Copied into the buttons, since the table itself goes when this method returns.
    for (const auto& [button, action] : actions)
        button->onClick = action;
}

void ZumbeloEditor::stepKit (int step)
{
    const EditHistory::Group kitChange (drumMachine.history());
    // Taken before the step, so that showKitChange can tell whether the kit really changed.
    const auto previousKit = drumMachine.kitNumber();
    drumMachine.stepKit (step);
    showKitChange (previousKit);
}

// The order here is the order of the clicks, and the first caption is the one clearDisplay
// restores.
const ZumbeloEditor::Views ZumbeloEditor::pitchViews { { { Page::pitch, "PITCH" }, { Page::decay, "DECAY" }, { Page::tone, "TONE" } } };
const ZumbeloEditor::Views ZumbeloEditor::mixerViews { { { Page::mixer, "MIXER" }, { Page::pan, "PAN" }, { Page::velo, "VELO" } } };

bool ZumbeloEditor::isShown (Page page)
{
    // Asks the first component, which belongs to this page alone.
    return componentsOf (page).front()->isVisible();
}

void ZumbeloEditor::showNextView (const Views& views, juce::Label& section)
{
    // A key goes round its views: the first after any other page, then the next on each click.
    const auto showing = std::find_if (views.begin(), views.end(), [this] (const View& view) { return isShown (view.page); });
    // Repeated clicks on PITCH go pitch, decay, tone and back to pitch. From any other page the
    // search finds nothing, so the round starts at the front.
    const auto& next = (showing == views.end() || std::next (showing) == views.end()) ? views.front() : *std::next (showing);

    // Comes after the search, because hiding the pages would make it start over each time, and
    // before setText, because clearDisplay puts the first caption back.
    clearDisplay();
    markSection (section);
    show (next.page);
    section.setText (next.caption, juce::dontSendNotification);
}

void ZumbeloEditor::showMixerPage()
{
    showNextView (mixerViews, mixerLabel);

    // The fader pop-ups name the pad's sound.
    mixerPage.nameFaders (drumMachine.panelTexts());

    resetModeLeds();
}

void ZumbeloEditor::switchEffectKit (bool on)
{
    // The effect kit is a visit: the kit the user chose stays confirmed, and the mix is left alone.
    if (on)
        flip (drfxOffLed, drfxOnLed);
    else
        flip (drfxOnLed, drfxOffLed);

    // Called directly and not through showKitChange, so initMix does not run and the volumes and
    // effects stay as they are.
    drumMachine.playEffectKit (on);

    clearDisplay();
    markSection (displayLabel);
    show (Page::kits);
    flip (padsOnLed, padsOffLed);

    if (on)
        flip (keymapOnLed, keymapOffLed);
}

//==============================================================================
// The controls also write the mirrors themselves, so that the audio thread sees a change at once.

void ZumbeloEditor::sliderValueChanged (juce::Slider* slider)
{
    // Each callback writes the volumes, the level and the pitches afresh, whichever slider moved.
    // The three effect values below are written just for the slider that moved.
    for (size_t k = 0; k < numPads; ++k)
        controls.mirror (Param::vol ((int) k), mixerPage.fader[k].getValue());

    controls.mirror (Param::level, levelSlider.getValue());

    for (size_t k = 0; k < numPads; ++k)
        controls.mirror (Param::pitch ((int) k), pitchPage.knob[k].getValue());

    if (slider == &filterPage.highpassSlider)
        controls.mirror (Param::high, filterPage.highpassSlider.getValue());
    else if (slider == &filterPage.lowpassSlider)
        controls.mirror (Param::notch, filterPage.lowpassSlider.getValue());
    else if (slider == &reverbPage.reverbSlider)
        controls.mirror (Param::reverb, reverbPage.reverbSlider.getValue());
}

void ZumbeloEditor::buttonClicked (juce::Button* button)
{
    // Looks for the track button that was clicked and stores its state as 1.0 or 0.0; another
    // button matches nothing.
    for (size_t i = 0; i < numTracks; ++i)
        if (button == &effectTracks.fxButton[i])
            controls.mirror (Param::ef ((int) i), effectTracks.fxButton[i].getToggleState() ? 1.0 : 0.0);
}

//==============================================================================
juce::AudioProcessorEditor* ZumbeloProcessor::createEditor()
{
    // The caller, the host's side of JUCE, owns the editor and deletes it.
    return new ZumbeloEditor (*this);
}
