#include "ZumbeloEditor.h"
#include "ZumbeloProcessor.h"
#include "kits/FactoryKits.h"
#include "Pictures.h"
#include "UserSettings.h"

#include <Images.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace
{
// The fonts are made once, on first use, from the embedded TrueType files; JUCE falls back to its
// default typeface if the bytes cannot be read.
juce::Font makeEmbeddedFont (const char* data, int size)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)));
}

/** The two faces, released when JUCE shuts down, while its leak counters still exist: as plain
    statics they outlived those counters, and every glyph they had drawn was reported as leaked. */
struct EmbeddedFonts : public juce::DeletedAtShutdown
{
    ~EmbeddedFonts() override   { clearSingletonInstance(); }

    const juce::Font bea = makeEmbeddedFont (resource_Images_orbitronmedium_ttf, resource_Images_orbitronmedium_ttfSize);
    const juce::Font wacky = makeEmbeddedFont (resource_Images_arcade_ttf, resource_Images_arcade_ttfSize);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedFonts)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedFonts)
} // namespace

//==============================================================================
void PanelLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider&)
{
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The cache decodes each picture once; later paints only look it up.
    const auto oneX = pictures::knob.load();
    const auto knob = pictures::knob.forDensity (Picture::densityOf (g));

    if (! oneX.isValid() || ! knob.isValid())
        return;

    // Both pictures land on the 1x picture's square, turned about its centre.
    const auto size = static_cast<float> (oneX.getWidth());
    const auto toWindow = juce::AffineTransform::scale (size / static_cast<float> (knob.getWidth()));
    g.drawImageTransformed (knob, toWindow.rotated (angle, size * 0.5f, size * 0.5f), false);
}

void PanelLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                        const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    // The button keeps its 1x pictures (its size and hit area come from them); only the drawing
    // swaps in the 2x twin, stretched into the same rectangle.
    auto drawn = *image;
    const auto density = Picture::densityOf (g);

    if (const auto* picture = density > 1.0f ? pictures::findKey (*image) : nullptr)
        drawn = picture->forDensity (density);

    LookAndFeel_V4::drawImageButton (g, &drawn, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}

void PanKnobLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (8.0f);
    const auto centre = bounds.getCentre();
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto lineWidth = juce::jmin (6.0f, radius * 0.5f);
    const auto arcRadius = radius - lineWidth * 0.5f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto middle = (rotaryStartAngle + rotaryEndAngle) * 0.5f;
    const juce::PathStrokeType stroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto strokeArc = [&] (float from, float to, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, stroke);
    };

    strokeArc (rotaryStartAngle, rotaryEndAngle, slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    strokeArc (juce::jmin (middle, angle), juce::jmax (middle, angle), slider.findColour (juce::Slider::rotarySliderFillColourId));

    const auto thumb = centre.getPointOnCircumference (arcRadius, angle);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (lineWidth * 2.0f, lineWidth * 2.0f).withCentre (thumb));
}

const juce::Font& PanelLookAndFeel::getBeaFont()
{
    return EmbeddedFonts::getInstance()->bea;
}

const juce::Font& PanelLookAndFeel::getWackyFont()
{
    return EmbeddedFonts::getInstance()->wacky;
}

//==============================================================================

namespace
{
using Editor = ZumbeloEditor;
using Param = PluginParameters::Param;
using R = juce::Rectangle<int>;

constexpr int numPads = ZumbeloProcessor::numPads;
constexpr int numTracks = ZumbeloProcessor::numTracks;
constexpr float padVelocity = 0.2f;
constexpr double freshVolume = 0.8;

enum class Face { plain, bea, wacky };

juce::Font fontOf (Face face, float height)
{
    switch (face)
    {
        case Face::bea:   return PanelLookAndFeel::getBeaFont().withHeight (height);
        case Face::wacky: return PanelLookAndFeel::getWackyFont().withHeight (height);
        case Face::plain: break;
    }

    return juce::Font (height, juce::Font::plain);
}

using pictures::butup, pictures::butdown, pictures::ledoff, pictures::ledofon, pictures::ledon, pictures::ledonon,
      pictures::butof, pictures::buton, pictures::butonc, pictures::butonb;

struct LabelRow
{
    juce::Label* label;
    const char* text;           // nullptr: the processor writes it
    Face face;
    float height;
    juce::Colour colour;
    R bounds;
    juce::Justification justification = juce::Justification::centredLeft;
};

struct KeyRow
{
    juce::ImageButton* button;
    const Picture& normal;
    const Picture& down;
    R bounds;
    bool togglesOnClick = false;
};

// Family layouts: x of the n-th member of a row.
int pitchKnobX (int n)    { return 173 + 46 * n; }
int faderX (int n)        { return 248 + 30 * n; }
int mixerNumberX (int n)  { return 238 + 30 * n; }
int padButtonX (int n)    { return 173 + 46 * n; }
int noteButtonX (int n)   { return 180 + 46 * n; }
int fxButtonX (int i)     { return 200 + 60 * i; }
int panKnobX (int n)      { return 181 + 46 * n; }   // under the pitch knobs' centres
constexpr std::array<int, numPads> pitchNumberX { 180, 225, 270, 315, 362, 410, 454, 502 };

const std::array<const char*, numPads> faderSuffix { " VolumeTrack1", "", " Volume3", " Volume4",
                                                     " Volume5", " Volume6", " Volume7", " Volume8" };

const juce::Colour black = juce::Colours::black, white = juce::Colours::white, darkBlue = juce::Colours::darkblue;

void setTextColour (juce::Label& label, juce::Colour colour) { label.setColour (juce::Label::textColourId, colour); }

void setRotary (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setColour (juce::Slider::thumbColourId, juce::Colours::lightgrey);
}

void makePadButton (juce::TextButton& button, const juce::String& text, bool triggersOnMouseDown)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);

    if (triggersOnMouseDown)
        button.setColour (juce::TextButton::textColourOffId, black);

    button.setButtonText (text);
    button.setTriggeredOnMouseDown (triggersOnMouseDown);
}
} // namespace

//==============================================================================
// The inventory: what each label and key is, where it sits and how it looks.

static std::vector<LabelRow> labelTable (Editor& e)
{
    const auto centred = juce::Justification::centred;

    return {
        { &e.volumeLabel,         "Volume",   Face::plain, 12, black,    { 663, 12, 70, 20 } },
        { &e.padsLabel,           "PADS",     Face::plain, 10, black,    { 871, 5, 70, 20 } },
        { &e.drfxLabel,           "DRFX",     Face::plain, 10, black,    { 922, 5, 70, 20 } },
        { &e.keyboardLabel,       "KEYBOARD", Face::plain, 10, black,    { 754, 5, 70, 20 } },
        { &e.keymapLabel,         "KEYMAP",   Face::plain, 10, black,    { 812, 5, 70, 20 } },
        { &e.highpassTitleLabel,  "HIGHPASS", Face::plain, 10, darkBlue, { 781, 70, 70, 20 } },
        { &e.lowpassTitleLabel,   "LOWPASS",  Face::plain, 10, darkBlue, { 837, 70, 70, 20 } },
        { &e.reverbTitleLabel,    "REVERB",   Face::plain, 10, darkBlue, { 892, 70, 70, 20 } },
        { &e.drumCaptionLabel,    "Drum:",    Face::bea,   10, black,    { 183, 46, 50, 20 } },
        { &e.machineCaptionLabel, "Mach:",    Face::bea,   10, black,    { 154, 75, 100, 20 }, centred },
        { &e.mixerLabel,          "MIXER",    Face::bea,    8, black,    { 436, 96, 50, 20 } },
        { &e.displayLabel,        "DISPLAY",  Face::bea,    8, black,    { 496, 96, 50, 20 } },
        { &e.kitsLabel,           "KITS",     Face::bea,    8, black,    { 178, 96, 50, 20 } },
        { &e.reverbPageLabel,     "REVERB",   Face::bea,    8, black,    { 365, 96, 50, 20 } },
        { &e.filterLabel,         "FILTER",   Face::bea,    8, black,    { 303, 96, 50, 20 } },
        { &e.pitchLabel,          "PITCH",    Face::bea,    8, black,    { 239, 96, 50, 20 } },
        { &e.highpassLabel,       "highpass", Face::plain, 10, white,    { 437, 82, 70, 20 } },
        { &e.lowpassLabel,        "lowpass",  Face::plain, 10, white,    { 495, 82, 70, 20 } },
        { &e.amountLabel,         "amount",   Face::plain, 10, black,    { 506, 50, 70, 20 } },
        { &e.tracksLabel,         "Tracks",   Face::plain, 10, black,    { 284, 40, 70, 20 } },
        // The kit labels and the message line: their texts are the processor's (showPanelTexts).
        { &e.messageLabel,        nullptr,    Face::plain,  9, white,    { 172, 33, 380, 13 } },
        { &e.kitIndexLabel,       nullptr,    Face::bea,   10, white,    { 223, 46, 100, 20 } },
        { &e.machineLabel,        nullptr,    Face::bea,   10, white,    { 223, 75, 100, 20 } },
        { &e.kitNameLabel,        nullptr,    Face::wacky, 32, black,    { 290, 46, 250, 60 } },
    };
}

static std::vector<KeyRow> keyTable (Editor& e)
{
    return {
        { &e.machineMenuButton, butup,  butdown, { 34, 55, 40, 22 } },
        { &e.kitMenuButton,     butup,  butdown, { 34, 88, 40, 22 } },
        { &e.highpassButton,    butof,  buton,   { 799, 88, 27, 28 }, true },
        { &e.lowpassButton,     butof,  butonc,  { 851, 88, 27, 28 }, true },
        { &e.reverbButton,      butof,  butonb,  { 902, 88, 27, 28 }, true },
        { &e.keymapOffLed,      ledoff, ledofon, { 815, 23, 40, 23 } },
        { &e.keymapOnLed,       ledon,  ledonon, { 815, 23, 40, 23 } },
        { &e.keyboardOffLed,    ledoff, ledofon, { 763, 23, 40, 23 } },
        { &e.keyboardOnLed,     ledon,  ledonon, { 763, 23, 40, 23 } },
        { &e.kitDownButton,     butup,  butdown, { 561, 90, 40, 22 } },
        { &e.kitUpButton,       butup,  butdown, { 561, 56, 40, 22 } },
        { &e.padsOffLed,        ledoff, ledonon, { 867, 23, 40, 23 } },
        { &e.padsOnLed,         ledon,  ledonon, { 867, 23, 40, 23 } },
        { &e.drfxOffLed,        ledoff, ledonon, { 920, 23, 40, 23 } },
        { &e.drfxOnLed,         ledon,  ledonon, { 920, 23, 40, 23 } },
        { &e.displayPageButton, butup,  butdown, { 502, 131, 40, 22 } },
        { &e.mixerPageButton,   butup,  butdown, { 436, 131, 40, 22 } },
        { &e.reverbPageButton,  butup,  butdown, { 371, 131, 40, 22 } },
        { &e.filterPageButton,  butup,  butdown, { 305, 131, 40, 22 } },
        { &e.pitchPageButton,   butup,  butdown, { 240, 131, 40, 22 } },
        { &e.kitsPageButton,    butup,  butdown, { 174, 131, 40, 22 } },
    };
}

//==============================================================================
void PanelContent::paint (juce::Graphics& g)
{
    // The picture is 1000 x 162 window pixels: its bottom rows and right columns fall outside the window.
    const auto picture = pictures::background.forDensity (Picture::densityOf (g));
    const auto density = picture.getWidth() / 1000;
    g.drawImage (picture, 0, 0, 1000, ZumbeloEditor::panelHeight,
                 0, 0, 1000 * density, ZumbeloEditor::panelHeight * density, false);
}

//==============================================================================
ZumbeloEditor::ZumbeloEditor (ZumbeloProcessor& p)
    : AudioProcessorEditor (p),
      parameters (&p.parameters),
      drumMachine (p),
      keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    addAndMakeVisible (content);
    addAndMakeVisible (scaleCorner);
    scaleCorner.setAlwaysOnTop (true);
    content.addMouseListener (this, true);

    scalePercent = UserSettings::loadScale();
    scaleConstrainer.setBaseSize (getBaseSize());
    setConstrainer (&scaleConstrainer);
    setResizable (true, false);
    applyScale (scalePercent);

    attachControls();
    keyboard.setAvailableRange (24, 83);
    keyboard.setKeyPressBaseOctave (3);
    keyboard.setSize (560, 70);
    content.addAndMakeVisible (keyboard);
    setUpLevelSlider();
    setUpImageKeys();
    setUpLabels();
    setUpProcessorLabels();
    setUpPadTriggers();
    setUpKnobs();
    setUpFaders();
    setUpPanKnobs();
    setUpNumberLabels();
    setUpFxButtons();
    setUpNoteButtons();
    hideAtOpen();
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
    drumMachine.textsChanged.removeChangeListener (this);
    cancelPendingUpdate();
    content.removeMouseListener (this);
    setLookAndFeel (nullptr);

    // The attachments go while the controls they hold still exist.
    parameters->detachControls();

    for (auto* slider : { &levelSlider, &highpassSlider, &lowpassSlider, &reverbSlider })
        slider->removeListener (this);

    for (size_t k = 0; k < numPads; ++k)
    {
        pitchSlider[k].removeListener (this);
        volumeSlider[k].removeListener (this);
        padNumberButton[k].removeListener (this);
        padNameButton[k].removeListener (this);
        padNoteButton[k].removeListener (this);
    }

    for (auto& button : fxButton)
        button.removeListener (this);
}

void ZumbeloEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showPanelTexts();
}

void ZumbeloEditor::showPanelTexts()
{
    const auto texts = drumMachine.panelTexts();
    kitNameLabel.setText (texts.kitName, juce::dontSendNotification);
    machineLabel.setText (texts.machine, juce::dontSendNotification);
    kitIndexLabel.setText (texts.kitIndex, juce::dontSendNotification);
    messageLabel.setText (texts.message, juce::dontSendNotification);

    for (size_t k = 0; k < numPads; ++k)
    {
        padNameButton[k].setButtonText (texts.padNames[k]);
        padNoteButton[k].setButtonText (texts.noteNames[k]);
    }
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

    for (int note = ZumbeloProcessor::lowestPadNote; note <= ZumbeloProcessor::highestPadNote; ++note)
        menu.addItem (note - ZumbeloProcessor::lowestPadNote + 2, ZumbeloProcessor::noteName (note));

    return menu;
}

/** A menu of a coloured heading, then the names from item 2 on. */
template <typename Names>
static juce::PopupMenu headedMenu (int headingItem, const char* heading, const Names& names)
{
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
void ZumbeloEditor::attachControls()
{
    parameters->detachControls();

    parameters->attach (Param::level, levelSlider);

    for (int k = 0; k < numPads; ++k)
        parameters->attach (Param::pitch (k), pitchSlider[(size_t) k]);

    parameters->attach (Param::high, highpassSlider);
    parameters->attach (Param::notch, lowpassSlider);
    parameters->attach (Param::reverb, reverbSlider);

    for (int i = 0; i < numTracks; ++i)
        parameters->attach (Param::ef (i), fxButton[(size_t) i]);

    parameters->attach (Param::hpf, highpassButton);
    parameters->attach (Param::lpf, lowpassButton);
    parameters->attach (Param::rev, reverbButton);

    for (int k = 0; k < numPads; ++k)
        parameters->attach (Param::vol (k), volumeSlider[(size_t) k]);

    for (int k = 0; k < numPads; ++k)
        parameters->attach (Param::pan (k), panSlider[(size_t) k]);
}

void ZumbeloEditor::setUpLevelSlider()
{
    levelSlider.setLookAndFeel (&panelLookAndFeel);
    levelSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    levelSlider.setMouseDragSensitivity (120);
    content.addAndMakeVisible (levelSlider);
    levelSlider.setRange (0.0, 1.5, 0.01);
    levelSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    levelSlider.setValue (parameters->level.load(), juce::sendNotificationAsync);
    levelSlider.addListener (this);
}

void ZumbeloEditor::setUpImageKeys()
{
    const auto clear = juce::Colours::transparentBlack;

    for (const auto& row : keyTable (*this))
    {
        const auto normal = row.normal.load(), down = row.down.load();
        row.button->setImages (true, true, true, normal, 1.0f, clear, normal, 1.0f, clear, down, 1.0f, clear, 0.0f);
        row.button->setLookAndFeel (&panelLookAndFeel);
        row.button->setClickingTogglesState (row.togglesOnClick);
        content.addAndMakeVisible (row.button);
    }
}

void ZumbeloEditor::setUpLabels()
{
    for (const auto& row : labelTable (*this))
    {
        if (row.text == nullptr)
            continue;

        content.addAndMakeVisible (row.label);
        row.label->setFont (fontOf (row.face, row.height));
        row.label->setText (row.text, juce::dontSendNotification);
        row.label->setJustificationType (row.justification);
        setTextColour (*row.label, row.colour);
    }
}

void ZumbeloEditor::setUpProcessorLabels()
{
    for (const auto& row : labelTable (*this))
    {
        if (row.text != nullptr)
            continue;

        setTextColour (*row.label, row.colour);
        row.label->setFont (fontOf (row.face, row.height));
        content.addAndMakeVisible (row.label);
    }
}

void ZumbeloEditor::setUpPadTriggers()
{
    auto& p = drumMachine;

    for (auto* row : { &padNumberButton, &padNameButton })
    {
        for (size_t k = 0; k < numPads; ++k)
        {
            auto& button = (*row)[k];
            makePadButton (button, row == &padNumberButton ? juce::String ((int) k + 1) : juce::String(), true);

            // Only a note-on: the pad's sample plays to its end, and its key stays drawn down.
            button.onClick = [&p, k] { p.keyboardState.noteOn (1, p.engine.livePads[k].note.load(), padVelocity); };
            content.addAndMakeVisible (button);
            button.addListener (this);
        }
    }
}

void ZumbeloEditor::setUpKnobs()
{
    for (size_t k = 0; k < numPads; ++k)
    {
        auto& knob = pitchSlider[k];
        content.addAndMakeVisible (knob);
        knob.addListener (this);
        setRotary (knob);
        knob.setRange (ZumbeloProcessor::minPitch, ZumbeloProcessor::maxPitch, 1.0);
        knob.setValue (parameters->pit[k].load(), juce::sendNotificationAsync);
        knob.setVisible (false);
    }

    const struct { juce::Slider& knob; double minimum, maximum; std::atomic<float>& mirror; bool skewed; } knobs[] {
        { highpassSlider, 50.0, 22000.0, parameters->high,  true },
        { lowpassSlider,  10.0, 10000.0, parameters->notch, true },
        { reverbSlider,   0.0,  0.3,     parameters->rev,   false },
    };

    for (const auto& k : knobs)
    {
        content.addAndMakeVisible (k.knob);
        k.knob.addListener (this);
        k.knob.setRange (k.minimum, k.maximum);
        k.knob.setValue (k.mirror.load(), juce::sendNotificationAsync);
        setRotary (k.knob);

        if (k.skewed)
            k.knob.setSkewFactorFromMidPoint (1000.0);
    }
}

void ZumbeloEditor::setUpFaders()
{
    for (size_t k = 0; k < numPads; ++k)
    {
        auto& fader = volumeSlider[k];
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setColour (juce::Slider::thumbColourId, juce::Colours::wheat);
        fader.setRange (0.0, 1.0, 0.01);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setPopupDisplayEnabled (true, false, &content, 2000);
        fader.setTextValueSuffix (faderSuffix[k]);
        fader.setValue (parameters->vol[k].load(), juce::sendNotificationAsync);
        content.addAndMakeVisible (fader);
    }
}

void ZumbeloEditor::setUpPanKnobs()
{
    for (size_t k = 0; k < numPads; ++k)
    {
        auto& knob = panSlider[k];
        auto& label = panValueLabel[k];
        setRotary (knob);
        knob.setLookAndFeel (&panKnobLook);
        knob.setColour (juce::Slider::rotarySliderFillColourId, white);   // the way from the centre, in the display's white
        knob.setDoubleClickReturnValue (true, 0.0);

        // The attachment gives the knob the parameter's range and texts; the label follows the
        // knob, whether the user or the host moved it.
        knob.onValueChange = [&knob, &label] { label.setText (knob.getTextFromValue (knob.getValue()), juce::dontSendNotification); };
        knob.onValueChange();

        label.setFont (fontOf (Face::plain, 9));
        label.setJustificationType (juce::Justification::centred);
        setTextColour (label, white);

        content.addChildComponent (knob);
        content.addChildComponent (label);
    }
}

void ZumbeloEditor::setUpNumberLabels()
{
    for (auto* row : { &pitchNumberLabel, &mixerNumberLabel })
    {
        for (size_t k = 0; k < numPads; ++k)
        {
            auto& label = (*row)[k];
            content.addAndMakeVisible (label);
            label.setFont (fontOf (Face::plain, 8));
            label.setText (juce::String ((int) k + 1), juce::dontSendNotification);
            setTextColour (label, white);
        }

        for (auto& label : *row)
            label.setVisible (false);
    }

    for (auto& fader : volumeSlider)
    {
        fader.setVisible (false);
        fader.addListener (this);
    }
}

void ZumbeloEditor::setUpFxButtons()
{
    for (size_t i = 0; i < numTracks; ++i)
    {
        auto& button = fxButton[i];
        button.setButtonText (juce::String ((int) i + 2));
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::buttonOnColourId, white);
        button.setColour (juce::TextButton::textColourOffId, black);
        button.setColour (juce::TextButton::textColourOnId, black);
        button.setClickingTogglesState (true);
        button.setToggleState (parameters->eff[i].load(), juce::sendNotification);
        content.addAndMakeVisible (button);
        button.addListener (this);
    }
}

void ZumbeloEditor::setUpNoteButtons()
{
    for (size_t k = 0; k < numPads; ++k)
    {
        auto& button = padNoteButton[k];
        makePadButton (button, {}, false);
        button.onClick = [this, k] { openNoteMenu ((int) k + 1); };
        content.addAndMakeVisible (button);
        button.addListener (this);
    }
}

void ZumbeloEditor::hideAtOpen()
{
    for (auto* c : std::initializer_list<juce::Component*> { &reverbSlider, &highpassSlider, &lowpassSlider, &amountLabel,
                                                             &tracksLabel, &highpassLabel, &lowpassLabel,
                                                             &keymapOnLed, &keyboardOnLed, &padsOnLed, &drfxOnLed })
        c->setVisible (false);

    for (auto& button : fxButton)
        button.setVisible (false);

    for (auto* row : { &padNumberButton, &padNameButton, &padNoteButton })
        for (auto& button : *row)
            button.setVisible (false);
}

//==============================================================================
// Scaling: the content keeps its 100 % layout; the window's size and the content's transform follow the step.

juce::Point<int> ZumbeloEditor::getBaseSize() const
{
    return { panelWidth, keyboardStripOpen ? keyboardWindowHeight : panelHeight };
}

void ZumbeloEditor::applyScale (int percent)
{
    scalePercent = percent;
    content.setTransform (juce::AffineTransform::scale ((float) percent / 100.0f));
    scaleConstrainer.setBaseSize (getBaseSize());

    const auto size = scale_steps::sizeAt (getBaseSize(), percent);
    setSize (size.x, size.y);
}

void ZumbeloEditor::setScalePercent (int percent)
{
    const auto step = UserSettings::nearestStep (percent);
    applyScale (step);
    UserSettings::saveScale (step);
}

void ZumbeloEditor::showKeyboardStrip (bool open)
{
    keyboardStripOpen = open;
    applyScale (scalePercent);
}

void ZumbeloEditor::resized()
{
    const auto base = getBaseSize();
    content.setBounds (0, 0, base.x, base.y);
    scaleCorner.setBounds (getWidth() - ScaleCorner::size, getHeight() - ScaleCorner::size, ScaleCorner::size, ScaleCorner::size);

    // The corner, the window manager and LV2 hosts resize through the constrainer, so the size is
    // a step's; a VST3 host sets any size of the right aspect ratio, and the nearest step's size
    // follows once the host's call has returned (the wrapper ignores a resize during it).
    if (const auto step = scale_steps::stepOfSize (base, { getWidth(), getHeight() }))
    {
        if (*step != scalePercent)
            setScalePercent (*step);
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ZumbeloEditor::handleAsyncUpdate()
{
    const auto base = getBaseSize();

    if (! scale_steps::stepOfSize (base, { getWidth(), getHeight() }))
        setScalePercent (scale_steps::nearestStepToSize (base, { getWidth(), getHeight() }));
}

void ZumbeloEditor::mouseDown (const juce::MouseEvent& e)
{
    // A right-click on the panel itself or on a caption; the controls keep their own clicks.
    const auto onBackground = e.eventComponent == &content || dynamic_cast<juce::Label*> (e.eventComponent) != nullptr;

    if (e.mods.isPopupMenu() && onBackground)
        openScaleMenu();
}

juce::PopupMenu ZumbeloEditor::makeScaleMenu() const
{
    juce::PopupMenu menu;

    for (auto step : UserSettings::scaleSteps)
        menu.addItem (step, juce::String (step) + " %", true, step == scalePercent);

    return menu;
}

void ZumbeloEditor::openScaleMenu()
{
    auto menu = makeScaleMenu();
    showMenu (menu, [] (Editor& e, int result) { e.scaleMenuChosen (result); });
}

void ZumbeloEditor::scaleMenuChosen (int result)
{
    const auto& steps = UserSettings::scaleSteps;

    if (std::find (steps.begin(), steps.end(), result) != steps.end())
        setScalePercent (result);
}

//==============================================================================
void ZumbeloEditor::layOutPanel()
{
    // Fixed places at 100 %: the keyboard strip grows the window, not the panel.
    for (const auto& row : labelTable (*this))
        row.label->setBounds (row.bounds);

    for (const auto& row : keyTable (*this))
        row.button->setBounds (row.bounds);

    levelSlider.setBounds (655, 34, 64, 64);
    highpassSlider.setBounds (430, 35, 60, 60);
    lowpassSlider.setBounds (485, 35, 60, 60);
    reverbSlider.setBounds (450, 37, 65, 65);
    keyboard.setBounds (220, panelHeight, 560, 70);

    for (int n = 0; n < numPads; ++n)
    {
        const auto k = (size_t) n;
        pitchSlider[k].setBounds (pitchKnobX (n), 38, 60, 60);
        pitchNumberLabel[k].setBounds (pitchNumberX[k], 80, 70, 20);
        volumeSlider[k].setBounds (faderX (n), 40, 15, 60);
        panSlider[k].setBounds (panKnobX (n), 36, 44, 44);
        panValueLabel[k].setBounds (panKnobX (n) - 3, 78, 50, 16);
        mixerNumberLabel[k].setBounds (mixerNumberX (n), 80, 70, 20);
        padNumberButton[k].setBounds (padButtonX (n), 47, 45, 45);
        padNameButton[k].setBounds (padButtonX (n), 70, 45, 20);
        padNoteButton[k].setBounds (noteButtonX (n), 46, 30, 20);
    }

    for (int i = 0; i < numTracks; ++i)
        fxButton[(size_t) i].setBounds (fxButtonX (i), 60, 24, 20);
}

//==============================================================================
// Display pages: each is a set of components shown after clearDisplay has hidden them all.

std::vector<juce::Component*> ZumbeloEditor::componentsOf (Page page)
{
    std::vector<juce::Component*> list;
    const auto add = [&list] (auto& family) { for (auto& c : family) list.push_back (&c); };

    switch (page)
    {
        case Page::kits:    list = { &kitNameLabel, &machineLabel, &kitIndexLabel, &drumCaptionLabel, &machineCaptionLabel }; break;
        case Page::keyMap:  add (padNameButton); add (padNoteButton); break;
        case Page::pads:    add (padNumberButton); break;
        case Page::pitch:   add (pitchSlider); add (pitchNumberLabel); break;
        case Page::filter:  add (fxButton); list.insert (list.end(), { &highpassSlider, &lowpassSlider, &tracksLabel, &highpassLabel, &lowpassLabel }); break;
        case Page::reverb:  add (fxButton); list.insert (list.end(), { &tracksLabel, &reverbSlider }); break;
        case Page::mixer:   add (volumeSlider); add (mixerNumberLabel); break;
        case Page::pan:     add (panSlider); add (panValueLabel); break;
    }

    return list;
}

void ZumbeloEditor::show (Page page)
{
    for (auto* c : componentsOf (page))
        c->setVisible (true);
}

void ZumbeloEditor::clearDisplay()
{
    for (auto page : { Page::pads, Page::pitch })
        for (auto* c : componentsOf (page))
            c->setVisible (false);

    // After every page change the computer keys play the pads again.
    grabKeyboardFocusForKeys();

    for (auto* label : { &displayLabel, &reverbPageLabel, &mixerLabel, &filterLabel, &pitchLabel, &kitsLabel })
        setTextColour (*label, black);

    for (auto page : { Page::kits, Page::mixer, Page::pan, Page::filter, Page::reverb, Page::keyMap })
        for (auto* c : componentsOf (page))
            c->setVisible (false);

    mixerLabel.setText ("MIXER", juce::dontSendNotification);

    amountLabel.setVisible (false);
}

void ZumbeloEditor::grabKeyboardFocusForKeys()
{
    // Only a window on the screen can take the focus; off screen there is nothing to do.
    if (keyboard.isShowing())
        keyboard.grabKeyboardFocus();
}

void ZumbeloEditor::markSection (juce::Label& label)
{
    setTextColour (label, white);
}

void ZumbeloEditor::flip (juce::Component& hide, juce::Component& show)
{
    hide.setVisible (false);
    show.setVisible (true);
}

void ZumbeloEditor::resetModeLeds()
{
    flip (padsOnLed, padsOffLed);
    flip (keymapOnLed, keymapOffLed);
}

void ZumbeloEditor::initMix()
{
    // The attachments and sliderValueChanged hear of the new volumes from the message loop.
    for (auto& fader : volumeSlider)
        fader.setValue (freshVolume, juce::sendNotificationAsync);

    if (! (highpassButton.getToggleState() || lowpassButton.getToggleState() || reverbButton.getToggleState()))
        return;

    // Each toggle that really changes runs its click action, so the last one decides the page.
    for (auto* toggle : std::initializer_list<juce::Button*> { &reverbButton, &highpassButton, &lowpassButton,
                                                              &fxButton[0], &fxButton[1], &fxButton[2], &fxButton[3] })
        toggle->setToggleState (false, juce::sendNotification);
}

//==============================================================================
// Kits and menus.

void ZumbeloEditor::showKitChange (int previousKit)
{
    clearDisplay();
    markSection (displayLabel);
    show (Page::kits);
    flip (padsOnLed, padsOffLed);
    markSection (kitsLabel);

    // A kit action that loaded the same kit again leaves the user's mix alone.
    if (drumMachine.kit.number != previousKit)
        initMix();
}

void ZumbeloEditor::showMenu (juce::PopupMenu& menu, std::function<void (Editor&, int)> chosen)
{
    // The choice arrives later, on the message thread; by then the window may have closed.
    // The menu takes the panel's scale (and a host's) from its target; it opens at the mouse as before.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&content).withMousePosition(),
                        [safe = juce::Component::SafePointer<Editor> (this), chosen = std::move (chosen)] (int result)
                        {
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
    listedKits = drumMachine.kitLibrary.entries();
    auto kind = PadSource::Kind::kit;

    for (size_t i = 0; i < listedKits.size(); ++i)
    {
        if (listedKits[i].kind != kind)
        {
            kind = listedKits[i].kind;
            menu.addSeparator();
            menu.addSectionHeader (kind == PadSource::Kind::hydrogen ? "Hydrogen" : "User");
        }

        menu.addItem (firstLibraryKitItem + (int) i, listedKits[i].name);
    }

    drumMachine.kitLibrary.scan();   // for the next time
    menu.addSeparator();
    menu.addItem (saveKitItem, "Save kit...");
    return menu;
}

void ZumbeloEditor::askForKitName()
{
    auto* window = new juce::AlertWindow ("Save kit", "The kit's name:", juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", kitNameLabel.getText());
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<Editor> (this), window] (int result)
        {
            if (safe != nullptr && result == 1)
                safe->drumMachine.saveUserKit (window->getTextEditorContents ("name"));
        }), true);
}

void ZumbeloEditor::kitMenuChosen (int result)
{
    if (result == saveKitItem)
    {
        askForKitName();
        return;
    }

    if (const auto listed = (size_t) (result - firstLibraryKitItem); result >= firstLibraryKitItem && listed < listedKits.size())
    {
        drumMachine.loadLibraryKit (listedKits[listed]);
        showKitChange (drumMachine.kit.number);
        return;
    }

    // Dismissing the menu, or choosing its "Drum Kits:" header, is no choice of kit.
    if (result < ZumbeloProcessor::firstKit || result > ZumbeloProcessor::lastKit)
        return;

    const auto previousKit = drumMachine.kit.number;
    drumMachine.chooseFactoryKit (result);
    drumMachine.confirmedKitNumber = drumMachine.kit.number;
    showKitChange (previousKit);
}

void ZumbeloEditor::openMachineMenu()
{
    showMenu (machineMenu, [] (Editor& e, int result) { e.machineMenuChosen (result); });
}

void ZumbeloEditor::machineMenuChosen (int result)
{
    const auto machine = result - 2;   // items 2 to 5; 0 is dismissed, 29 the "Machines:" header

    if (! juce::isPositiveAndBelow (machine, (int) ZumbeloProcessor::machineFirstKit.size()))
        return;

    const auto previousKit = drumMachine.kit.number;
    drumMachine.chooseFactoryKit (ZumbeloProcessor::machineFirstKit[(size_t) machine]);
    drumMachine.confirmedKitNumber = drumMachine.kit.number;

    clearDisplay();
    markSection (displayLabel);
    show (Page::kits);
    flip (padsOnLed, padsOffLed);

    if (drumMachine.kit.number != previousKit)
        initMix();
}

void ZumbeloEditor::openNoteMenu (int padNumber)
{
    drumMachine.selectedPad = padNumber;

    // The notes, and below them the pad's choke group, ticked where it stands.
    juce::PopupMenu choke;
    const auto current = drumMachine.chokeGroupOf (juce::jlimit (0, numPads - 1, padNumber - 1));

    for (int group = DrumEngine::noChokeGroup; group <= DrumEngine::numChokeGroups; ++group)
        choke.addItem (firstChokeItem + group, group == DrumEngine::noChokeGroup ? "None" : "Group " + juce::String (group),
                       true, group == current);

    auto menu = noteMenu;
    menu.addSeparator();
    menu.addSubMenu ("Choke", choke);

    // The pad's own sound.
    const auto padIndex = juce::jlimit (0, numPads - 1, padNumber - 1);
    const auto source = drumMachine.padSourceOf (padIndex);
    menu.addSeparator();
    menu.addItem (loadSampleItem, "Load sample...");
    menu.addItem (resetSoundItem, "Reset to kit sound", ! source.isKit());

    if (const auto instruments = drumMachine.padInstruments (padIndex); ! instruments.isEmpty())
    {
        juce::PopupMenu instrumentMenu;

        for (int i = 0; i < instruments.size(); ++i)
            instrumentMenu.addItem (firstInstrumentItem + i, instruments[i], true, instruments[i] == source.part);

        menu.addSubMenu ("Instrument", instrumentMenu);
    }

    showMenu (menu, [padNumber] (Editor& e, int result) { e.noteMenuChosen (padNumber, result); });
}

void ZumbeloEditor::noteMenuChosen (int padNumber, int result)
{
    constexpr int defaultItem = 1, firstNoteItem = 2, lastNoteItem = 49, noteOfItem = 34;

    if (! juce::isPositiveAndBelow (padNumber - 1, numPads))
        return;

    if (result >= firstChokeItem && result <= firstChokeItem + DrumEngine::numChokeGroups)
    {
        drumMachine.setChokeGroup (padNumber - 1, result - firstChokeItem);
        return;
    }

    if (result == loadSampleItem)
        return chooseSampleFor (padNumber);

    if (result == resetSoundItem)
        return drumMachine.resetPadToKit (padNumber - 1);

    if (const auto instruments = drumMachine.padInstruments (padNumber - 1); result >= firstInstrumentItem
                                                                              && result - firstInstrumentItem < instruments.size())
        return drumMachine.choosePadInstrument (padNumber - 1, instruments[result - firstInstrumentItem]);

    if (result == defaultItem)
        drumMachine.menuNote = ZumbeloProcessor::defaultPadNote[(size_t) (padNumber - 1)];
    else if (result >= firstNoteItem && result <= lastNoteItem)
        drumMachine.menuNote = result + noteOfItem;
    else
        return;

    drumMachine.selectedPad = padNumber;
    drumMachine.changenote();
}

void ZumbeloEditor::chooseSampleFor (int padNumber)
{
    // Asynchronous: the host's message loop keeps running while the dialog is open.
    sampleChooser = std::make_unique<juce::FileChooser> ("Load a sample onto pad " + juce::String (padNumber), juce::File(),
                                                         "*.wav;*.aif;*.aiff;*.flac;*.ogg");
    sampleChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::Component::SafePointer<Editor> (this), padNumber] (const juce::FileChooser& chooser)
                                {
                                    if (safe != nullptr && chooser.getResult() != juce::File())
                                        safe->drumMachine.loadPadSample (padNumber - 1, chooser.getResult());
                                });
}

//==============================================================================
// Files dropped from a file manager.

bool ZumbeloEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void ZumbeloEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (const auto pad = padAt ({ x, y }); pad >= 0)
        drumMachine.loadPadSamples (pad, files);
}

int ZumbeloEditor::padAt (juce::Point<int> windowPoint) const
{
    const auto point = content.getLocalPoint (this, windowPoint);

    for (auto* row : { &padNameButton, &padNumberButton, &padNoteButton })
        for (size_t k = 0; k < numPads; ++k)
            if ((*row)[k].isVisible() && (*row)[k].getBounds().contains (point))
                return (int) k;

    return -1;
}

//==============================================================================
// What the keys do when clicked.

void ZumbeloEditor::installClickActions()
{
    const std::pair<juce::Button*, std::function<void()>> actions[] {
        { &machineMenuButton, [this] { openMachineMenu(); } },
        { &kitMenuButton,     [this] { openKitMenu(); } },
        { &kitUpButton,       [this] { stepKit (+1); } },
        { &kitDownButton,     [this] { stepKit (-1); } },

        { &displayPageButton, [this] { clearDisplay(); show (Page::kits); resetModeLeds(); markSection (displayLabel); } },
        { &kitsPageButton,    [this] { clearDisplay(); show (Page::kits); drumMachine.kits(); markSection (kitsLabel); resetModeLeds(); } },
        { &pitchPageButton,   [this] { clearDisplay(); show (Page::pitch); markSection (pitchLabel); resetModeLeds(); } },
        { &filterPageButton,  [this] { clearDisplay(); markSection (filterLabel); show (Page::filter); resetModeLeds(); } },
        { &reverbPageButton,  [this] { clearDisplay(); markSection (reverbPageLabel); show (Page::reverb); resetModeLeds(); } },
        { &mixerPageButton,   [this] { showMixerPage(); } },

        // The toggles have already flipped (and set their parameters) when these run.
        { &highpassButton,    [this] { clearDisplay(); markSection (filterLabel); show (Page::filter); } },
        { &lowpassButton,     [this] { clearDisplay(); markSection (filterLabel); show (Page::filter); } },
        { &reverbButton,      [this] { clearDisplay(); markSection (reverbPageLabel); show (Page::reverb); } },

        { &keyboardOffLed,    [this] { showKeyboardStrip (true);
                                       grabKeyboardFocusForKeys();
                                       flip (keyboardOffLed, keyboardOnLed); } },
        { &keyboardOnLed,     [this] { showKeyboardStrip (false); flip (keyboardOnLed, keyboardOffLed); } },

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

    for (const auto& [button, action] : actions)
        button->onClick = action;
}

void ZumbeloEditor::stepKit (int step)
{
    const auto previousKit = drumMachine.kit.number;
    drumMachine.chooseFactoryKit (juce::jlimit (ZumbeloProcessor::firstKit, ZumbeloProcessor::lastKit, previousKit + step));
    drumMachine.confirmedKitNumber = drumMachine.kit.number;
    showKitChange (previousKit);
}

void ZumbeloEditor::showMixerPage()
{
    // The key goes round its two views: the faders first, the pans on a second click.
    const auto showPans = volumeSlider.front().isVisible();

    clearDisplay();
    markSection (mixerLabel);
    show (showPans ? Page::pan : Page::mixer);

    if (showPans)
        mixerLabel.setText ("PAN", juce::dontSendNotification);

    // The fader pop-ups name the pad's sound.
    for (size_t k = 0; k < numPads; ++k)
        volumeSlider[k].setTextValueSuffix (" " + drumMachine.panelTexts().padNames[k]);

    resetModeLeds();
}

void ZumbeloEditor::switchEffectKit (bool on)
{
    // The effect kit is a visit: the kit the user chose stays confirmed, and the mix is left alone.
    if (on)
        flip (drfxOffLed, drfxOnLed);
    else
        flip (drfxOnLed, drfxOffLed);

    drumMachine.kit.number = on ? ZumbeloProcessor::effectKit : drumMachine.confirmedKitNumber;
    drumMachine.kits();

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
    for (size_t k = 0; k < numPads; ++k)
        parameters->vol[k] = (float) volumeSlider[k].getValue();

    parameters->level = (float) levelSlider.getValue();

    for (size_t k = 0; k < numPads; ++k)
        parameters->pit[k] = (int) pitchSlider[k].getValue();

    if (slider == &highpassSlider)
        parameters->high = (float) highpassSlider.getValue();
    else if (slider == &lowpassSlider)
        parameters->notch = (float) lowpassSlider.getValue();
    else if (slider == &reverbSlider)
        parameters->rev = (float) reverbSlider.getValue();
}

void ZumbeloEditor::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < numTracks; ++i)
        if (button == &fxButton[i])
            parameters->eff[i] = fxButton[i].getToggleState();
}
