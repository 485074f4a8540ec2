// The window as it opens: every component's place, look and visibility, and the parameter each
// control is bound to.

#include "EditorTestHelpers.h"
#include "editor/Pictures.h"

#include <ostream>
#include <string>

namespace
{
using namespace editor_testing;
using R = juce::Rectangle<int>;

constexpr float noFont = 0.0f;
const juce::Colour black = juce::Colours::black, white = juce::Colours::white, darkBlue (0xff00008b);
const juce::Colour anyColour = juce::Colours::transparentWhite;   // not checked

struct Item
{
    std::string name;
    juce::Component* component;
    R bounds;
    bool visible;
    juce::String text = {};           // label or button text; empty: not checked
    float fontHeight = noFont;        // labels only
    juce::Colour colour = anyColour;  // label text colour
};

juce::String textOf (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText();

    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getButtonText();

    return {};
}

std::vector<Item> inventory (Editor& e)
{
    constexpr bool shown = true, hidden = false;

    std::vector<Item> items {
        { "volumeLabel",         &e.volumeLabel,         { 663, 12, 70, 20 },  shown,  "Volume",   12, black },
        { "levelSlider",         &e.levelSlider,         { 655, 34, 64, 64 },  shown },
        { "keyboardLabel",       &e.keyboardLabel,       { 754, 5, 70, 20 },   shown,  "KEYBOARD", 10, black },
        { "keymapLabel",         &e.keymapLabel,         { 812, 5, 70, 20 },   shown,  "KEYMAP",   10, black },
        { "padsLabel",           &e.padsLabel,           { 871, 5, 70, 20 },   shown,  "PADS",     10, black },
        { "drfxLabel",           &e.drfxLabel,           { 922, 5, 70, 20 },   shown,  "DRFX",     10, black },
        { "keyboardOffLed",      &e.keyboardOffLed,      { 763, 23, 40, 23 },  shown },
        { "keyboardOnLed",       &e.keyboardOnLed,       { 763, 23, 40, 23 },  hidden },
        { "keymapOffLed",        &e.keymapOffLed,        { 815, 23, 40, 23 },  shown },
        { "keymapOnLed",         &e.keymapOnLed,         { 815, 23, 40, 23 },  hidden },
        { "padsOffLed",          &e.padsOffLed,          { 867, 23, 40, 23 },  shown },
        { "padsOnLed",           &e.padsOnLed,           { 867, 23, 40, 23 },  hidden },
        { "drfxOffLed",          &e.drfxOffLed,          { 920, 23, 40, 23 },  shown },
        { "drfxOnLed",           &e.drfxOnLed,           { 920, 23, 40, 23 },  hidden },
        { "highpassTitleLabel",  &e.highpassTitleLabel,  { 781, 70, 70, 20 },  shown,  "HIGHPASS", 10, darkBlue },
        { "lowpassTitleLabel",   &e.lowpassTitleLabel,   { 837, 70, 70, 20 },  shown,  "LOWPASS",  10, darkBlue },
        { "reverbTitleLabel",    &e.reverbTitleLabel,    { 892, 70, 70, 20 },  shown,  "REVERB",   10, darkBlue },
        { "highpassButton",      &e.highpassButton,      { 799, 88, 27, 28 },  shown },
        { "lowpassButton",       &e.lowpassButton,       { 851, 88, 27, 28 },  shown },
        { "reverbButton",        &e.reverbButton,        { 902, 88, 27, 28 },  shown },
        { "machineMenuButton",   &e.machineMenuButton,   { 34, 55, 40, 22 },   shown },
        { "kitMenuButton",       &e.kitMenuButton,       { 34, 88, 40, 22 },   shown },
        { "kitUpButton",         &e.kitUpButton,         { 561, 56, 40, 22 },  shown },
        { "kitDownButton",       &e.kitDownButton,       { 561, 90, 40, 22 },  shown },
        { "kitsPageButton",      &e.kitsPageButton,      { 174, 131, 40, 22 }, shown },
        { "pitchPageButton",     &e.pitchPageButton,     { 240, 131, 40, 22 }, shown },
        { "filterPageButton",    &e.filterPageButton,    { 305, 131, 40, 22 }, shown },
        { "reverbPageButton",    &e.reverbPageButton,    { 371, 131, 40, 22 }, shown },
        { "mixerPageButton",     &e.mixerPageButton,     { 436, 131, 40, 22 }, shown },
        { "displayPageButton",   &e.displayPageButton,   { 502, 131, 40, 22 }, shown },
        { "kitsLabel",           &e.kitsLabel,           { 178, 96, 50, 20 },  shown,  "KITS",     8, black },
        { "pitchLabel",          &e.pitchLabel,          { 239, 96, 50, 20 },  shown,  "PITCH",    8, black },
        { "filterLabel",         &e.filterLabel,         { 303, 96, 50, 20 },  shown,  "FILTER",   8, black },
        { "reverbPageLabel",     &e.reverbPageLabel,     { 365, 96, 50, 20 },  shown,  "REVERB",   8, black },
        { "mixerLabel",          &e.mixerLabel,          { 436, 96, 50, 20 },  shown,  "MIXER",    8, black },
        { "displayLabel",        &e.displayLabel,        { 496, 96, 50, 20 },  shown,  "DISPLAY",  8, black },
        { "drumCaptionLabel",    &e.drumCaptionLabel,    { 183, 46, 50, 20 },  shown,  "Drum:",    10, black },
        { "machineCaptionLabel", &e.machineCaptionLabel, { 154, 75, 100, 20 }, shown,  "Mach:",    10, black },
        { "kitIndexLabel",       &e.kitIndexLabel,       { 223, 46, 100, 20 }, shown,  "Kit-1",    10, white },
        { "machineLabel",        &e.machineLabel,        { 223, 75, 100, 20 }, shown,  "TR8",      10, white },
        { "kitNameLabel",        &e.kitNameLabel,        { 290, 46, 250, 60 }, shown,  "TR8 Kit1", 32, black },
        { "highpassSlider",      &e.highpassSlider,      { 430, 35, 60, 60 },  hidden },
        { "lowpassSlider",       &e.lowpassSlider,       { 485, 35, 60, 60 },  hidden },
        { "reverbSlider",        &e.reverbSlider,        { 450, 37, 65, 65 },  hidden },
        { "highpassLabel",       &e.highpassLabel,       { 437, 82, 70, 20 },  hidden, "highpass", 10, white },
        { "lowpassLabel",        &e.lowpassLabel,        { 495, 82, 70, 20 },  hidden, "lowpass",  10, white },
        { "tracksLabel",         &e.tracksLabel,         { 284, 40, 70, 20 },  hidden, "Tracks",   10, black },
        { "amountLabel",         &e.amountLabel,         { 506, 50, 70, 20 },  hidden, "amount",   10, black },
        { "keyboardComponent",   &e.keyboard,   { 220, 159, 560, 70 }, shown },
    };

    const int pitchNumberX[] { 180, 225, 270, 315, 362, 410, 454, 502 };
    const char* padNames[] { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };
    const char* noteNames[] { "C1", "D1", "E1", "F1", "G1", "A2", "B2", "C2" };

    for (int n = 0; n < 8; ++n)
    {
        const auto k = (size_t) n;
        const auto number = juce::String (n + 1);
        const auto tag = [n] (const char* family) { return std::string (family) + "[" + std::to_string (n) + "]"; };

        items.push_back ({ tag ("pitchSlider"),      &e.pitchSlider[k],      { 173 + 46 * n, 38, 60, 60 },  hidden });
        items.push_back ({ tag ("pitchNumberLabel"), &e.pitchNumberLabel[k], { pitchNumberX[n], 80, 70, 20 }, hidden, number, 8, white });
        items.push_back ({ tag ("volumeSlider"),     &e.volumeSlider[k],     { 248 + 30 * n, 40, 15, 60 },  hidden });
        items.push_back ({ tag ("mixerNumberLabel"), &e.mixerNumberLabel[k], { 238 + 30 * n, 80, 70, 20 },  hidden, number, 8, white });
        items.push_back ({ tag ("panSlider"),        &e.panSlider[k],        { 181 + 46 * n, 36, 44, 44 },  hidden });
        items.push_back ({ tag ("panValueLabel"),    &e.panValueLabel[k],    { 178 + 46 * n, 78, 50, 16 },  hidden, "C", 9, white });
        items.push_back ({ tag ("padNumberButton"),  &e.padNumberButton[k],  { 173 + 46 * n, 47, 45, 45 },  hidden, number });
        items.push_back ({ tag ("padNameButton"),    &e.padNameButton[k],    { 173 + 46 * n, 70, 45, 20 },  hidden, padNames[n] });
        items.push_back ({ tag ("padNoteButton"),    &e.padNoteButton[k],    { 180 + 46 * n, 46, 30, 20 },  hidden, noteNames[n] });
    }

    for (int i = 0; i < 4; ++i)
        items.push_back ({ "fxButton[" + std::to_string (i) + "]", &e.fxButton[(size_t) i], { 200 + 60 * i, 60, 24, 20 },
                           hidden, juce::String (i + 2) });

    return items;
}

void expectAsInventory (Editor& editor)
{
    for (const auto& item : inventory (editor))
    {
        SCOPED_TRACE (item.name);
        auto& c = *item.component;
        EXPECT_EQ (c.getParentComponent(), &editor.content);
        EXPECT_EQ (c.getBounds(), item.bounds);
        EXPECT_EQ (c.isVisible(), item.visible);

        if (item.text.isNotEmpty())
        {
            EXPECT_EQ (textOf (c), item.text);
        }

        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), item.fontHeight);
            EXPECT_EQ (label->findColour (juce::Label::textColourId), item.colour);
        }
    }
}

//==============================================================================
TEST (EditorLayout, EveryComponentOpensInItsPlaceWithItsLookAndVisibility)
{
    OpenEditor open;
    auto& e = *open.editor;

    EXPECT_EQ (e.getWidth(), 997);
    EXPECT_EQ (e.getHeight(), 159);
    EXPECT_TRUE (e.isResizable()) << "between the scale steps";

    expectAsInventory (e);

    // The two faces of the window: captions in the small face, the kit name in the large one.
    EXPECT_EQ (e.kitsLabel.getFont().getTypefaceName(), PanelLookAndFeel::getBeaFont().getTypefaceName());
    EXPECT_EQ (open.editor->kitNameLabel.getFont().getTypefaceName(), PanelLookAndFeel::getWackyFont().getTypefaceName());
    EXPECT_EQ (e.volumeLabel.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (&e.levelSlider.getLookAndFeel(), &e.panelLookAndFeel);
}

TEST (EditorLayout, LayoutDoesNotDependOnTheWindowSize)
{
    OpenEditor open;
    auto& e = *open.editor;

    e.setSize (997, 230);
    e.setSize (400, 100);
    e.setSize (997, 159);

    expectAsInventory (e);
}

TEST (EditorLayout, EveryEditorOpensAsTheInventorySaysWhateverTheLastOneShowed)
{
    OpenEditor open;

    // A window left on another page, with the keyboard strip open.
    OpenEditor::click (open.editor->padsOffLed);
    OpenEditor::click (open.editor->keyboardOffLed);
    open.editor.reset();

    open.editor.reset (dynamic_cast<Editor*> (open.synth.createEditor()));
    expectAsInventory (*open.editor);
}

TEST (EditorLayout, TheBackgroundIsDrawnUnscaledFromItsTopRows)
{
    OpenEditor open;
    auto& e = *open.editor;

    juce::Image drawn (juce::Image::ARGB, 997, 159, true);
    {
        juce::Graphics g (drawn);
        e.content.paint (g);
    }

    const auto picture = pictures::background.load();
    ASSERT_EQ (picture.getWidth(), 1000);
    ASSERT_EQ (picture.getHeight(), 162);

    for (auto [x, y] : { std::pair { 0, 0 }, { 996, 158 }, { 10, 150 }, { 500, 80 }, { 700, 5 } })
        EXPECT_EQ (drawn.getPixelAt (x, y), picture.getPixelAt (x, y)) << "at " << x << ", " << y;
}

//==============================================================================
// Each control against its parameter, both ways.

struct Binding
{
    std::string name;
    int parameter;
    juce::Component* control;
    float userValue;       // what the user sets on the control
    float hostValue;       // what the host sets on the parameter
};

std::vector<Binding> bindings (Editor& e)
{
    std::vector<Binding> rows {
        { "levelSlider",    Param::level,  &e.levelSlider,    1.2f,   0.3f },
        { "highpassSlider", Param::high,   &e.highpassSlider, 3000.0f, 120.0f },
        { "lowpassSlider",  Param::notch,  &e.lowpassSlider,  500.0f, 7000.0f },
        { "reverbSlider",   Param::reverb, &e.reverbSlider,   0.25f,  0.05f },
        { "highpassButton", Param::hpf,    &e.highpassButton, 1.0f,   0.0f },
        { "lowpassButton",  Param::lpf,    &e.lowpassButton,  1.0f,   0.0f },
        { "reverbButton",   Param::rev,    &e.reverbButton,   1.0f,   0.0f },
    };

    for (int k = 0; k < 8; ++k)
    {
        rows.push_back ({ "pitchSlider[" + std::to_string (k) + "]", Param::pitch (k), &e.pitchSlider[(size_t) k],
                          (float) (k - 4), (float) (3 - k) });
        rows.push_back ({ "volumeSlider[" + std::to_string (k) + "]", Param::vol (k), &e.volumeSlider[(size_t) k],
                          0.1f * (float) k, 0.95f - 0.1f * (float) k });
        rows.push_back ({ "panSlider[" + std::to_string (k) + "]", Param::pan (k), &e.panSlider[(size_t) k],
                          0.25f * (float) k - 1.0f, 0.5f - 0.2f * (float) k });
    }

    for (int i = 0; i < 4; ++i)
        rows.push_back ({ "fxButton[" + std::to_string (i) + "]", Param::ef (i), &e.fxButton[(size_t) i], 1.0f, 0.0f });

    return rows;
}

float valueOf (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return (float) slider->getValue();

    return dynamic_cast<juce::Button&> (control).getToggleState() ? 1.0f : 0.0f;
}

void setByUser (juce::Component& control, float value)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        slider->setValue (value, juce::sendNotificationSync);
    else
        OpenEditor::click (dynamic_cast<juce::Button&> (control));   // the toggles start off
}

TEST (EditorLayout, EachControlIsBoundToItsParameterBothWays)
{
    OpenEditor open;
    auto& e = *open.editor;
    runMessages();

    const auto rows = bindings (e);
    ASSERT_EQ (rows.size(), 35u);
    EXPECT_EQ (open.synth.parameters.numAttachments(), PluginParameters::numParameters);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        setByUser (*row.control, row.userValue);
        EXPECT_NEAR (open.parameter (row.parameter), row.userValue, 1.0e-3f) << "the parameter follows the control";

        open.setParameter (row.parameter, row.hostValue);
        EXPECT_NEAR (valueOf (*row.control), row.hostValue, 1.0e-3f) << "the control follows the parameter";
    }
}

TEST (EditorLayout, ControlsOpenAtTheStoredValues)
{
    ZumbeloProcessor synth;
    auto set = [&synth] (int index, float value)
    {
        auto* p = synth.treeState.getParameter (PluginParameters::idOf (index));
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    set (Param::level, 1.1f);
    set (Param::pitch (2), -4.0f);
    set (Param::vol (5), 0.35f);
    set (Param::ef (1), 1.0f);
    set (Param::notch, 4000.0f);

    std::unique_ptr<Editor> e (dynamic_cast<Editor*> (synth.createEditor()));
    runMessages();

    EXPECT_NEAR (e->levelSlider.getValue(), 1.1, 1.0e-6);
    EXPECT_NEAR (e->pitchSlider[2].getValue(), -4.0, 1.0e-6);
    EXPECT_NEAR (e->volumeSlider[5].getValue(), 0.35, 1.0e-6);
    EXPECT_TRUE (e->fxButton[1].getToggleState());
    EXPECT_NEAR (e->lowpassSlider.getValue(), 4000.0, 1.0e-2);

    // The knobs' travel: the default master level stands straight up; the filter knobs have 1000 Hz at the middle.
    EXPECT_NEAR (e->levelSlider.valueToProportionOfLength (0.75), 0.5, 1.0e-9);
    EXPECT_NEAR (e->highpassSlider.valueToProportionOfLength (1000.0), 0.5, 1.0e-6);
    EXPECT_NEAR (e->lowpassSlider.valueToProportionOfLength (1000.0), 0.5, 1.0e-6);
}

TEST (EditorLayout, FaderPopupsShowTheParameterTextAndTheirSuffix)
{
    OpenEditor open;
    auto& e = *open.editor;

    const char* suffixes[] { " VolumeTrack1", "", " Volume3", " Volume4", " Volume5", " Volume6", " Volume7", " Volume8" };

    for (size_t k = 0; k < 8; ++k)
    {
        SCOPED_TRACE ("fader " + std::to_string (k + 1));
        EXPECT_EQ (e.volumeSlider[k].getTextFromValue (0.5), PluginParameters::valueToText (PluginParameters::TextKind::number, 0.5f) + suffixes[k]);
        EXPECT_EQ (e.volumeSlider[k].getSliderStyle(), juce::Slider::LinearVertical);
    }
}
} // namespace
