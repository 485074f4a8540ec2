#pragma once

// The window: the panel, its pages, menus, keyboard strip and look. Message thread only; it binds
// its controls to the parameters (ParameterControls) and changes the kit, pads and patterns
// through the controller (machine/DrumMachine).

#include "PanelLookAndFeel.h"
#include "ParameterControls.h"
#include "WindowScaling.h"
#include "kits/KitLibrary.h"
#include "pages/EffectTracks.h"
#include "pages/FilterPage.h"
#include "pages/KeyboardStrip.h"
#include "pages/KeymapPage.h"
#include "pages/KitsPage.h"
#include "pages/MixerPage.h"
#include "pages/PadsPage.h"
#include "pages/PadKnobsPage.h"
#include "pages/PitchPage.h"
#include "pages/ReverbPage.h"
#include "pages/StepsStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class ZumbeloProcessor;
class PluginParameters;
class DrumMachine;

//==============================================================================
/** Everything the window shows, laid out once at 100 % and scaled as a whole by its transform,
    so that at 100 % every pixel is drawn as it is without scaling. It paints the panel's
    background: the 2x picture where a window pixel covers more than one device pixel.
*/
class PanelContent : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};

//==============================================================================
/** The plug-in's window: a 997 x 159 rack panel of bitmap keys, knobs and a small multi-page
    display, with the processor's on-screen keyboard in a strip below it that the KEYBOARD switch
    uncovers by making the window 230 pixels high, and the pattern sequencer's STEPS strip, which
    the panel's STEPS switch, or its right-click menu, opens under the panel (under the keyboard
    strip while that is open too).

    The window scales from 75 % to 200 % in steps (UserSettings::scaleSteps), chosen from the menu
    of a right-click on the panel or by dragging the bottom-right corner; the last choice is the
    user's preference for every new window. All components sit in one PanelContent laid out at
    100 %, which a transform scales; a host's own scale (setScaleFactor) scales the whole editor
    on top of that.

    Each page of the display is a component of its own (pages/), shown and hidden as one; the
    positions of the five two-state switches are the visibility of their keys; the kit lives in
    the drumMachine. Everything is placed from one table, PanelLayout.h. The message line and the
    pages' labels and pad keys show the controller's texts (DrumMachine::panelTexts), read
    again whenever the controller says they changed.

    Everything here runs on the message thread.
*/
class ZumbeloEditor : public juce::AudioProcessorEditor,
                                        public juce::FileDragAndDropTarget,
                                        private juce::Button::Listener,
                                        private juce::Slider::Listener,
                                        private juce::ChangeListener,
                                        private juce::AsyncUpdater
{
public:
    static constexpr int panelWidth = 997, panelHeight = 159, keyboardWindowHeight = 230;
    static constexpr int stepsStripHeight = panel_layout::steps::height;

    explicit ZumbeloEditor (ZumbeloProcessor&);
    ~ZumbeloEditor() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The window's scale in percent: one of UserSettings::scaleSteps. */
    int getScalePercent() const { return scalePercent; }

    /** Scales the window to the step nearest to percent and keeps it as the user's preference. */
    void setScalePercent (int percent);

    /** Hides every page of the display, turns the six section labels black and gives the
        on-screen keyboard the keyboard focus, so that the computer keys play after a page change. */
    void clearDisplay();

    /** After a kit change: faders back to 0.8; if a high-pass, low-pass or reverb toggle was on,
        every effect toggle goes off (which leaves the FILTER or REVERB page showing). */
    void initMix();

    // What a menu's choice does; the asynchronous menus call these, and so can tests.
    // A result of 0 means the menu was dismissed.
    void kitMenuChosen (int result);
    void machineMenuChosen (int result);
    void noteMenuChosen (int padNumber, int result);

    /** The note menu's "Choke" items: this one for none, the next four for groups 1 to 4. */
    static constexpr int firstChokeItem = 101;

    /** The note menu's "Reverse" item, which plays the pad backwards or forwards again, and its
        "Layers" items, from firstLayerOrderItem on (plus the LayerOrder). */
    static constexpr int reverseItem = 140, firstLayerOrderItem = 141;

    /** Zumbelo Multi's "Output" items in the note menu: the pad to Auto, Main or its own output
        (firstOutputItem plus the PadOutput), then every pad to its own output, or to Main. */
    static constexpr int firstOutputItem = 110, allPadsOwnItem = 113, allPadsMainItem = 114;

    /** The note menu's items for every pad at once: the General MIDI drum notes of their sounds,
        and the kit's own notes again. */
    static constexpr int generalMidiNotesItem = 130, kitNotesItem = 131;

    /** The pad's own sound, in the note menu: a file, the kit's sound again, and the other
        instruments of the pad's Hydrogen kit (one item each, from firstInstrumentItem on). */
    static constexpr int loadSampleItem = 120, resetSoundItem = 121, firstInstrumentItem = 200;

    /** The kit menu's user and Hydrogen kits (one item each, from firstLibraryKitItem on), and
        "Save kit...". */
    static constexpr int saveKitItem = 999, firstLibraryKitItem = 1000;

    /** Files dropped from a file manager: onto the pad button under them, in the KEYMAP or PADS
        view; several fill the pads after it. */
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The pad (0 to 7) whose visible button lies under a point of the window, or -1. */
    int padAt (juce::Point<int> windowPoint) const;
    void scaleMenuChosen (int result);

    /** The scale steps, the current one ticked. */
    juce::PopupMenu makeScaleMenu() const;

    /** The right-click menu of the panel: the scale steps, then "STEPS", ticked while the STEPS
        strip is open, which opens or closes it, then "Undo ..." and "Redo ...", naming the edit
        they take back or do again. */
    juce::PopupMenu makePanelMenu() const;
    void panelMenuChosen (int result);
    static constexpr int stepsStripItem = 1, undoItem = 2, redoItem = 3;

    /** Ctrl+Z undoes the last edit, Ctrl+Shift+Z and Ctrl+Y redo it. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Opens or closes the STEPS strip, which makes the window taller by its height, and lights
        the panel's STEPS switch while it is open. */
    void showStepsStrip (bool open);
    bool isStepsStripOpen() const   { return stepsStripOpen; }

    /** The kit menu: the factory kits, then the user's and Hydrogen's as the last scan found
        them, under their headings, and "Save kit...". */
    juce::PopupMenu makeKitMenu();

    /** A pad's menu (1 to 8): the notes, every pad's notes at once, its choke group, whether it
        plays backwards, the order of its layers and, in Zumbelo Multi, its output, each ticked
        where the pad stands, and its sound. */
    juce::PopupMenu makePadMenu (int padNumber) const;

    /** The note menu ("Default", then C1 to B5), the factory kits under their heading, and the
        machines under theirs. */
    static juce::PopupMenu makeNoteMenu();
    static juce::PopupMenu makeFactoryKitMenu();
    static juce::PopupMenu makeMachineMenu();

    //==============================================================================
    // The components, in the order they are constructed.
    PanelLookAndFeel panelLookAndFeel;
    PanelContent content;
    ScaleStepConstrainer scaleConstrainer;
    ScaleCorner scaleCorner { *this, scaleConstrainer };
    juce::Slider levelSlider;

    ParameterControls controls;   // before the pages, which attach their controls as they are made
    ZumbeloProcessor& plugin;   // the processor: AudioProcessorEditor::processor, with its own type
    DrumMachine& drumMachine;   // its controller, which the window changes the kit, pads and patterns through

    // The panel's captions, the display's message line over every page (its text is the
    // controller's), and a caption that never shows.
    juce::Label volumeLabel, keyboardLabel, keymapLabel, padsLabel, drfxLabel, stepsLabel,
                highpassTitleLabel, lowpassTitleLabel, reverbTitleLabel,
                kitsLabel, pitchLabel, filterLabel, reverbPageLabel, mixerLabel, displayLabel,
                amountLabel, messageLabel;

    juce::ImageButton kitDownButton, kitUpButton, kitsPageButton, mixerPageButton, displayPageButton,
                      filterPageButton, reverbPageButton, pitchPageButton, keyboardOffLed, keyboardOnLed,
                      highpassButton, lowpassButton, keymapOffLed, keymapOnLed, reverbButton,
                      padsOffLed, padsOnLed, drfxOffLed, drfxOnLed, stepsOffLed, stepsOnLed,
                      machineMenuButton, kitMenuButton;

    // The keyboard strip and the display's pages: each holds its own controls.
    KeyboardStrip keyboardStrip;
    KitsPage kitsPage;
    PitchPage pitchPage;
    PadKnobsPage decayPage, tonePage;   // the PITCH key's other views
    FilterPage filterPage;
    ReverbPage reverbPage;
    EffectTracks effectTracks;
    MixerPage mixerPage;
    PadKnobsPage panPage, veloPage;     // the MIXER key's other views
    KeymapPage keymapPage;
    PadsPage padsPage;
    StepsStrip stepsStrip;

private:
    enum class Page { kits, keyMap, pads, pitch, decay, tone, filter, reverb, mixer, pan, velo };

    /** A view of a page key, and what the key's section caption says while it shows. */
    struct View
    {
        Page page;
        const char* caption;
    };

    using Views = std::array<View, 3>;

    /** The views the PITCH and MIXER keys go round, a view a click. */
    static const Views pitchViews, mixerViews;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Shows the controller's texts: the message line, the KITS page and the KEYMAP view. */
    void showPanelTexts();

    juce::PopupMenu noteMenu = makeNoteMenu(), kitMenu = makeFactoryKitMenu(), machineMenu = makeMachineMenu();

    // Scaling.
    juce::Point<int> getBaseSize() const;   // the window at 100 %: the panel, and the strips that are open
    void layOutPanel();
    void placeStepsStrip();
    void applyScale (int percent);
    void showKeyboardStrip (bool open);
    void handleAsyncUpdate() override;
    void openScaleMenu();

    int scalePercent;
    bool keyboardStripOpen = false, stepsStripOpen = false;

    // Construction: the panel's own controls, then the pages over them.
    void attachPanelControls();
    void setUpLevelSlider();
    void setUpImageKeys();
    void setUpLabels();
    void setUpPages();
    void listenToControls();
    void installClickActions();

    /** The sliders whose moves write the parameter mirrors (sliderValueChanged). */
    std::vector<juce::Slider*> mirroredSliders();

    // Display pages and switches.
    std::vector<juce::Component*> componentsOf (Page);
    void show (Page);
    void showKitChange (int previousKit);
    void resetModeLeds();
    void grabKeyboardFocusForKeys();
    static void flip (juce::Component& hide, juce::Component& show);
    static void setSwitch (juce::Component& offKey, juce::Component& onKey, bool on);   // shows the key of its position
    static void markSection (juce::Label&);

    // Click actions.
    void playPad (int pad);
    void stepKit (int step);
    void showMenu (juce::PopupMenu&, std::function<void (ZumbeloEditor&, int)> chosen);
    void openKitMenu();
    void openMachineMenu();
    void openNoteMenu (int padNumber);
    juce::PopupMenu makeLayersMenu (int padIndex) const;
    juce::PopupMenu makeOutputMenu (int padIndex) const;
    void outputChosen (int padIndex, int result);
    void chooseSampleFor (int padNumber);
    void askForKitName();

    std::unique_ptr<juce::FileChooser> sampleChooser;
    std::vector<KitLibrary::Entry> listedKits;   // what the kit menu listed when it opened
    void showNextView (const Views&, juce::Label& section);
    bool isShown (Page);
    void showMixerPage();
    void switchEffectKit (bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZumbeloEditor)
};
