// The window as it opens: every component's place, look and visibility, and the parameter each
// control is bound to.

#include "EditorTestHelpers.h"
#include "editor/Pictures.h"
#include "editor/pages/ChainView.h"

#include <functional>
#include <ostream>
#include <string>

namespace
{
using namespace editor_testing;
using R = juce::Rectangle<int>;

// Stands in rows that are not labels. A label's height is compared whatever its row says, so a
// label row has to give a real one.
constexpr float noFont = 0.0f;
const juce::Colour black = juce::Colours::black, white = juce::Colours::white, darkBlue (0xff00008b);
// Same rule as for the height: expectAsInventory compares the text colour of each label in the
// table, so only rows for other controls may leave this default.
const juce::Colour anyColour = juce::Colours::transparentWhite;   // not checked

// One row of the expected layout. The last three fields have defaults, so a row for a knob or
// switch stops after visible, while a label's row goes on to text, height and colour.
struct Item
{
    std::string name;
    // Points into the live editor, so a row must not outlive the editor it was built from.
    juce::Component* component;
    juce::Component* parent;          // the content, or the page that holds it
    // Measured from the panel's corner even when the parent is a page, so the numbers come
    // straight from panel_layout and are compared through boundsOnPanel.
    R bounds;                         // on the panel
    bool visible;                     // shown on the panel
    juce::String text = {};           // label or button text; empty: not checked
    float fontHeight = noFont;        // labels only
    juce::Colour colour = anyColour;  // label text colour
};

// Label and Button are separate JUCE classes with no common text getter, hence the two casts.
// Another kind of component gives an empty string, so a row that expects text from a slider would
// fail.
juce::String textOf (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText();

    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getButtonText();

    return {};
}

/** The views of a knob per pad, and what each knob's words say as the window opens. */
struct KnobView
{
    const char* name;
    PadKnobsPage* page;
    const char* valueAtOpen;
};

// Lets the pad knob pages be checked by one loop instead of one per page. The name becomes part of
// each item's name: pad 0 of the first row gives "pan[0].knob" and "pan[0].value". The page
// pointers are good only while the editor lives.
std::vector<KnobView> knobViews (Editor& e)
{
    return { { "pan", &e.panPage, "C" }, { "velo", &e.veloPage, "100 %" }, { "decay", &e.decayPage, "100 %" }, { "tone", &e.tonePage, "0" } };
}

// Builds the expected table for one editor. It is built afresh for each check because the rows
// hold that editor's own addresses. The single components are listed first, then loops add the
// ones that repeat per pad or per effect track. A component added to the panel is checked only
// once it has a row here.
std::vector<Item> inventory (Editor& e)
{
    namespace at = panel_layout;
    constexpr bool shown = true, hidden = false;
    auto* const panel = &e.content;

    // The Off and On pictures of a switch share one box and differ in visibility: at open the Off
    // one shows and the On one is hidden. The message line's empty text turns off its text check,
    // but its height of 9 and white colour are still compared.
    std::vector<Item> items {
        { "volumeLabel",         &e.volumeLabel,         panel, at::volumeCaption,   shown,  "Volume",   12, black },
        { "levelSlider",         &e.levelSlider,         panel, at::levelKnob,       shown },
        { "keyboardLabel",       &e.keyboardLabel,       panel, at::keyboardCaption, shown,  "KEYBOARD", 10, black },
        { "keymapLabel",         &e.keymapLabel,         panel, at::keymapCaption,   shown,  "KEYMAP",   10, black },
        { "padsLabel",           &e.padsLabel,           panel, at::padsCaption,     shown,  "PADS",     10, black },
        { "drfxLabel",           &e.drfxLabel,           panel, at::drfxCaption,     shown,  "DRFX",     10, black },
        { "stepsLabel",          &e.stepsLabel,          panel, at::stepsCaption,    shown,  "STEPS",    10, black },
        { "keyboardOffLed",      &e.keyboardOffLed,      panel, at::keyboardSwitch,  shown },
        { "keyboardOnLed",       &e.keyboardOnLed,       panel, at::keyboardSwitch,  hidden },
        { "keymapOffLed",        &e.keymapOffLed,        panel, at::keymapSwitch,    shown },
        { "keymapOnLed",         &e.keymapOnLed,         panel, at::keymapSwitch,    hidden },
        { "padsOffLed",          &e.padsOffLed,          panel, at::padsSwitch,      shown },
        { "padsOnLed",           &e.padsOnLed,           panel, at::padsSwitch,      hidden },
        { "drfxOffLed",          &e.drfxOffLed,          panel, at::drfxSwitch,      shown },
        { "drfxOnLed",           &e.drfxOnLed,           panel, at::drfxSwitch,      hidden },
        { "stepsOffLed",         &e.stepsOffLed,         panel, at::stepsSwitch,     shown },
        { "stepsOnLed",          &e.stepsOnLed,          panel, at::stepsSwitch,     hidden },
        { "highpassTitleLabel",  &e.highpassTitleLabel,  panel, at::highpassTitle,   shown,  "HIGHPASS", 10, darkBlue },
        { "lowpassTitleLabel",   &e.lowpassTitleLabel,   panel, at::lowpassTitle,    shown,  "LOWPASS",  10, darkBlue },
        { "reverbTitleLabel",    &e.reverbTitleLabel,    panel, at::reverbTitle,     shown,  "REVERB",   10, darkBlue },
        { "highpassButton",      &e.highpassButton,      panel, at::highpassKey,     shown },
        { "lowpassButton",       &e.lowpassButton,       panel, at::lowpassKey,      shown },
        { "reverbButton",        &e.reverbButton,        panel, at::reverbKey,       shown },
        { "machineMenuButton",   &e.machineMenuButton,   panel, at::machineMenuKey,  shown },
        { "kitMenuButton",       &e.kitMenuButton,       panel, at::kitMenuKey,      shown },
        { "kitUpButton",         &e.kitUpButton,         panel, at::kitUpKey,        shown },
        { "kitDownButton",       &e.kitDownButton,       panel, at::kitDownKey,      shown },
        { "kitsPageButton",      &e.kitsPageButton,      panel, at::kitsKey,         shown },
        { "pitchPageButton",     &e.pitchPageButton,     panel, at::pitchKey,        shown },
        { "filterPageButton",    &e.filterPageButton,    panel, at::filterKey,       shown },
        { "reverbPageButton",    &e.reverbPageButton,    panel, at::reverbPageKey,   shown },
        { "mixerPageButton",     &e.mixerPageButton,     panel, at::mixerKey,        shown },
        { "displayPageButton",   &e.displayPageButton,   panel, at::displayKey,      shown },
        { "kitsLabel",           &e.kitsLabel,           panel, at::kitsSection,     shown,  "KITS",     8, black },
        { "pitchLabel",          &e.pitchLabel,          panel, at::pitchSection,    shown,  "PITCH",    8, black },
        { "filterLabel",         &e.filterLabel,         panel, at::filterSection,   shown,  "FILTER",   8, black },
        { "reverbPageLabel",     &e.reverbPageLabel,     panel, at::reverbSection,   shown,  "REVERB",   8, black },
        { "mixerLabel",          &e.mixerLabel,          panel, at::mixerSection,    shown,  "MIXER",    8, black },
        { "displayLabel",        &e.displayLabel,        panel, at::displaySection,  shown,  "DISPLAY",  8, black },
        { "amountLabel",         &e.amountLabel,         panel, at::amountCaption,   hidden, "amount",   10, black },
        { "messageLabel",        &e.messageLabel,        panel, at::messageLine,     shown,  "",         9, white },

        { "drumCaptionLabel",    &e.kitsPage.drumCaptionLabel,    &e.kitsPage, at::drumCaption,    shown, "Drum:",    10, black },
        { "machineCaptionLabel", &e.kitsPage.machineCaptionLabel, &e.kitsPage, at::machineCaption, shown, "Mach:",    10, black },
        { "kitIndexLabel",       &e.kitsPage.kitIndexLabel,       &e.kitsPage, at::kitIndex,       shown, "Kit-1",    10, white },
        { "machineLabel",        &e.kitsPage.machineLabel,        &e.kitsPage, at::machineName,    shown, "TR8",      10, white },
        { "kitNameLabel",        &e.kitsPage.kitNameLabel,        &e.kitsPage, at::kitName,        shown, "TR8 Kit1", 32, black },

        { "highpassSlider", &e.filterPage.highpassSlider, &e.filterPage, at::highpassKnob,    hidden },
        { "lowpassSlider",  &e.filterPage.lowpassSlider,  &e.filterPage, at::lowpassKnob,     hidden },
        { "highpassLabel",  &e.filterPage.highpassLabel,  &e.filterPage, at::highpassCaption, hidden, "highpass", 10, white },
        { "lowpassLabel",   &e.filterPage.lowpassLabel,   &e.filterPage, at::lowpassCaption,  hidden, "lowpass",  10, white },
        { "reverbSlider",   &e.reverbPage.reverbSlider,   &e.reverbPage, at::reverbKnob,      hidden },
        { "tracksLabel",    &e.effectTracks.tracksLabel,  &e.effectTracks, at::tracksCaption, hidden, "Tracks",   10, black },

        { "keyboardComponent", &e.keyboardStrip.keyboard, &e.keyboardStrip, at::keyboardStrip, shown },
    };

    const char* padNames[] { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };
    const char* noteNames[] { "C1", "D1", "E1", "F1", "G1", "A2", "B2", "C2" };

    // The counter is an int for the names and numbers, and k is the same value as an array index.
    // With n = 2 the rows are named "pitchKnob[2]" and so on, while the number shown to the user
    // is "3".
    for (int n = 0; n < 8; ++n)
    {
        const auto k = (size_t) n;
        const auto number = juce::String (n + 1);
        // Puts the zero-based index after a family name, so a failure names the array element:
        // "fader" with n = 2 gives "fader[2]".
        const auto tag = [n] (const char* family) { return std::string (family) + "[" + std::to_string (n) + "]"; };

        items.push_back ({ tag ("pitchKnob"),    &e.pitchPage.knob[k],         &e.pitchPage,  at::pitchKnobs[k],   hidden });
        items.push_back ({ tag ("pitchNumber"),  &e.pitchPage.number[k],       &e.pitchPage,  at::pitchNumbers[k], hidden, number, 8, white });
        items.push_back ({ tag ("fader"),        &e.mixerPage.fader[k],        &e.mixerPage,  at::faders[k],       hidden });
        items.push_back ({ tag ("mixerNumber"),  &e.mixerPage.number[k],       &e.mixerPage,  at::mixerNumbers[k], hidden, number, 8, white });
        // The pad knob pages lie on top of each other: knob k has the same box in each of them,
        // and so have its words. They can share the space because they are hidden at open and a
        // page key brings one up.
        for (const auto& [family, page, valueAtOpen] : knobViews (e))
        {
            items.push_back ({ tag (family) + ".knob",  &page->knob[k],       page, at::padKnobs[k],      hidden });
            items.push_back ({ tag (family) + ".value", &page->valueLabel[k], page, at::padKnobValues[k], hidden, valueAtOpen, 9, white });
        }

        items.push_back ({ tag ("numberButton"), &e.padsPage.numberButton[k],  &e.padsPage,   at::padNumbers[k],   hidden, number });
        items.push_back ({ tag ("nameButton"),   &e.keymapPage.nameButton[k],  &e.keymapPage, at::padNames[k],     hidden, padNames[n] });
        items.push_back ({ tag ("noteButton"),   &e.keymapPage.noteButton[k],  &e.keymapPage, at::padNotes[k],     hidden, noteNames[n] });
    }

    // The effect switches are numbered from 2, not 1: indexes 0 to 3 carry the texts "2" to "5".
    for (size_t i = 0; i < 4; ++i)
        items.push_back ({ "fxButton[" + std::to_string (i) + "]", &e.effectTracks.fxButton[i], &e.effectTracks,
                           at::trackSwitches[i], hidden, juce::String ((int) i + 2) });

    return items;
}

// Compares a live editor with the table. The checks are EXPECTs, so one misplaced component does
// not hide the next, and the trace gives the name of the row that failed.
void expectAsInventory (Editor& editor)
{
    for (const auto& item : inventory (editor))
    {
        SCOPED_TRACE (item.name);
        auto& c = *item.component;
        // Compared by address: a control moved to another page fails here even if it lands on the
        // same spot of the panel.
        EXPECT_EQ (c.getParentComponent(), item.parent);
        EXPECT_EQ (boundsOnPanel (editor, c), item.bounds);
        // Component::isVisible() would not do here: it reports a component's own flag, which can
        // stay true while the page holding it is hidden.
        EXPECT_EQ (shownOnPanel (editor, c), item.visible);

        if (item.text.isNotEmpty())
        {
            EXPECT_EQ (textOf (c), item.text);
        }

        // Runs for each label in the table, also when its text was skipped above, which is why
        // label rows may not leave out height or colour.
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
    EXPECT_EQ (open.editor->kitsPage.kitNameLabel.getFont().getTypefaceName(), PanelLookAndFeel::getWackyFont().getTypefaceName());
    EXPECT_EQ (e.volumeLabel.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    // Compared by address. JUCE looks for a look-and-feel up through the parents, so this holds
    // whether it was set on the slider itself or on something that contains it.
    EXPECT_EQ (&e.levelSlider.getLookAndFeel(), &e.panelLookAndFeel);
}

// Goes through a taller window and one smaller both ways, then back to the opening size. The table
// is compared after the return, so a component that an intermediate size moved for good is caught.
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
    // The old editor is destroyed before the next one is made. With the reset below alone,
    // createEditor() would run while the first editor still existed, and the two would overlap.
    open.editor.reset();

    // The same processor makes the second editor, so anything the first one left behind in the
    // processor is still there when this one opens.
    open.editor.reset (dynamic_cast<Editor*> (open.synth.createEditor()));
    expectAsInventory (*open.editor);
}

TEST (EditorLayout, EachKnobsWordsFitUnderItUnsqueezedAtEitherEndOfItsTravel)
{
    OpenEditor open;
    // The distance between neighbouring pads' words, taken from the first two boxes and used for
    // the others, which relies on the boxes being evenly spaced.
    const auto step = panel_layout::padKnobValues[1].getX() - panel_layout::padKnobValues[0].getX();

    for (const auto& [name, page, valueAtOpen] : knobViews (*open.editor))
    {
        // The first and the last pad stand for the row.
        for (size_t k : { 0u, 7u })
        {
            auto& knob = page->knob[k];
            auto& words = page->valueLabel[k];

            for (const auto end : { knob.getMinimum(), knob.getMaximum() })
            {
                // The synchronous notification makes the slider's listeners run before setValue
                // returns, so the words already belong to the new value when they are read below.
                // An asynchronous one would leave the old words to be measured.
                knob.setValue (end, juce::sendNotificationSync);
                SCOPED_TRACE (std::string (name) + " " + std::to_string (k + 1) + ": " + words.getText().toStdString());

                // Measured from the font rather than from the label, because a JUCE label may
                // squeeze its text to fit and would then hide the overflow this test looks for.
                const auto width = words.getFont().getStringWidthFloat (words.getText());
                // The room for text is the label's box less its border, so words can be too wide
                // although they are narrower than the box.
                EXPECT_LE (width, (float) words.getBorderSize().subtractedFrom (words.getLocalBounds()).getWidth()) << "squeezed";
                // A separate limit from the one above: a box may be wider than the distance
                // between pads, and then words that fit their own box could still run into the
                // neighbour's.
                EXPECT_LE (width, (float) step) << "touching the next pad's words";
            }
        }
    }
}

//==============================================================================
// The pages and the strip: each a component over the panel, at its row of the layout table.

struct PageRow
{
    const char* name;
    PanelPage* page;
    // In the panel's coordinates. The pages are direct children of the content, so this can be
    // compared with getBounds() without conversion.
    R area;
};

// The effect tracks and the keyboard strip count as pages here, although they are not reached by a
// page key of their own name. A new page has to be added to this list to get the checks of its
// place and its clicks.
std::vector<PageRow> pageRows (Editor& e)
{
    namespace at = panel_layout;

    return {
        { "keyboard strip", &e.keyboardStrip, at::keyboardStrip },
        { "KITS",           &e.kitsPage,      at::kitsPage },
        { "PITCH",          &e.pitchPage,     at::pitchPage },
        { "FILTER",         &e.filterPage,    at::filterPage },
        { "REVERB",         &e.reverbPage,    at::reverbPage },
        { "effect tracks",  &e.effectTracks,  at::effectTracks },
        { "MIXER",          &e.mixerPage,     at::mixerPage },
        { "PAN",            &e.panPage,       at::panPage },
        { "VELO",           &e.veloPage,      at::veloPage },
        { "DECAY",          &e.decayPage,     at::decayPage },
        { "TONE",           &e.tonePage,      at::tonePage },
        { "KEYMAP",         &e.keymapPage,    at::keymapPage },
        { "PADS",           &e.padsPage,      at::padsPage },
    };
}

TEST (EditorLayout, EachPageLiesAtItsRowHoldsItsControlsWholeAndLetsOtherClicksThrough)
{
    OpenEditor open;
    auto& e = *open.editor;

    for (const auto& row : pageRows (e))
    {
        SCOPED_TRACE (row.name);
        auto& page = *row.page;
        EXPECT_EQ (page.getParentComponent(), &e.content);
        EXPECT_EQ (page.getBounds(), row.area);

        // Both start at the opposite of what is expected, so the test cannot pass on values the
        // call below failed to write.
        bool clicksOnPage = true, clicksOnControls = false;
        page.getInterceptsMouseClicks (clicksOnPage, clicksOnControls);
        EXPECT_FALSE (clicksOnPage) << "a click that misses the page's controls goes under it";
        EXPECT_TRUE (clicksOnControls);

        // A page without children would pass the loop below without checking anything, so that
        // case stops the test here.
        ASSERT_GT (page.getNumChildComponents(), 0);

        // A child's bounds and its page's local bounds use the same origin, the page's corner.
        // JUCE clips children to their parent, so a control reaching over the edge would be drawn
        // cut off and lose clicks on that part.
        for (auto* control : page.getChildren())
            EXPECT_TRUE (page.getLocalBounds().contains (control->getBounds()))
                << "clipped by its page: " << boundsOnPanel (e, *control).toString();
    }
}

// The rows are written before any editor exists, and each one is tried on a new editor. The key is
// therefore a pointer to a member and the expected component a function, both resolved once the
// editor is there.
struct ClickRow
{
    const char* name;
    juce::ImageButton Editor::* pageKey;   // the key that shows the page, or nullptr: KITS, as at open
    juce::Point<int> at;               // on the panel
    std::function<juce::Component* (Editor&)> hits;
};

// Pages lie over the panel and over its captions, so a page that caught clicks itself would block
// what is under it. The rows pair controls on a page with things that must stay reachable through
// it. The point 200, 60 serves twice: with PITCH up it hits the first pitch knob, with MIXER up it
// falls between the faders and reaches the bare panel.
TEST (EditorLayout, AClickReachesTheControlUnderItThroughThePages)
{
    const auto centreOf = [] (R box) { return box.getCentre(); };
    const auto kits = nullptr;
    const auto pitch = &Editor::pitchPageButton, mixer = &Editor::mixerPageButton, filter = &Editor::filterPageButton;

    const ClickRow rows[] {
        { "the message line over the KITS page", kits,   { 400, 38 },
          [] (Editor& e) { return &e.messageLabel; } },
        { "the kit's name",                      kits,   centreOf (panel_layout::kitName),
          [] (Editor& e) { return &e.kitsPage.kitNameLabel; } },
        { "a section caption under PITCH",       pitch,  { 250, 110 },
          [] (Editor& e) { return &e.pitchLabel; } },
        { "a pitch knob",                        pitch,  { 200, 60 },
          [] (Editor& e) { return &e.pitchPage.knob[0]; } },
        { "the panel between MIXER's faders",    mixer,  { 200, 60 },
          [] (Editor& e) { return &e.content; } },
        { "a fader",                             mixer,  centreOf (panel_layout::faders[3]),
          [] (Editor& e) { return &e.mixerPage.fader[3]; } },
        { "an effect track's switch",            filter, centreOf (panel_layout::trackSwitches[2]),
          [] (Editor& e) { return &e.effectTracks.fxButton[2]; } },
        { "the low-pass knob over the captions", filter, { 490, 90 },
          [] (Editor& e) { return &e.filterPage.lowpassSlider; } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new editor for each row: the page a former row brought up would otherwise still be
        // showing, and the KITS rows press no key to get back.
        OpenEditor open;
        auto& e = *open.editor;

        if (row.pageKey != nullptr)
            OpenEditor::click (e.*row.pageKey);

        // getComponentAt follows the rules a real click does: it skips hidden components and those
        // that let clicks through, and gives the innermost one hit. When no child takes the point
        // the answer is the content itself, which is what the row between the faders expects.
        EXPECT_EQ (e.content.getComponentAt (row.at), row.hits (e));
    }
}

TEST (EditorLayout, TheBackgroundIsDrawnUnscaledFromItsTopRows)
{
    OpenEditor open;
    auto& e = *open.editor;

    // Cleared to transparent first, so a spot that paint() leaves untouched does not hold leftover
    // pixels.
    juce::Image drawn (juce::Image::ARGB, 997, 159, true);
    {
        // The inner block ends the Graphics before any pixel is read, since drawing may not have
        // reached the image until its context is gone.
        juce::Graphics g (drawn);
        // Called directly, so only the content's own painting lands in the image. Its child
        // components would otherwise cover some of the points compared below.
        e.content.paint (g);
    }

    const auto picture = pictures::background.load();
    // The picture is 3 pixels wider and 3 taller than the 997 by 159 panel. Drawn unscaled from
    // the top left corner, it loses its last three columns and rows.
    ASSERT_EQ (picture.getWidth(), 1000);
    ASSERT_EQ (picture.getHeight(), 162);

    // The far corner tells the most: unscaled, panel pixel 996, 158 is the same pixel of the
    // picture, while a picture shrunk to fit would have its own last corner, 999, 161, there. Only
    // the first pair names its type, and the list takes it for the others.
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
    // For a button this has to be 1: setByUser clicks it and does not look at the value.
    float userValue;       // what the user sets on the control
    float hostValue;       // what the host sets on the parameter
};

// Lists a row for each parameter that has a control on the panel: 10 single ones, 6 for each of 8
// pads and 4 effect switches, 62 in all. The test compares that count with panelParameters, so a
// new panel parameter needs a row here too. Note that lowpassSlider goes with Param::notch, while
// Param::lpf belongs to the button.
std::vector<Binding> bindings (Editor& e)
{
    std::vector<Binding> rows {
        { "levelSlider",    Param::level,  &e.levelSlider,    1.2f,   0.3f },
        { "highpassSlider", Param::high,   &e.filterPage.highpassSlider, 3000.0f, 120.0f },
        { "lowpassSlider",  Param::notch,  &e.filterPage.lowpassSlider,  500.0f, 7000.0f },
        { "reverbSlider",   Param::reverb, &e.reverbPage.reverbSlider,   0.25f,  0.05f },
        { "highpassButton", Param::hpf,    &e.highpassButton, 1.0f,   0.0f },
        { "lowpassButton",  Param::lpf,    &e.lowpassButton,  1.0f,   0.0f },
        { "reverbButton",   Param::rev,    &e.reverbButton,   1.0f,   0.0f },
        { "stepsStrip.patternField", Param::pattern, &e.stepsStrip.patternField(), 5.0f, 12.0f },
        { "stepsStrip.seqSwitch",    Param::seq,     &e.stepsStrip.seqSwitch,      1.0f, 0.0f },
        { "chainView.chainSwitch",   Param::chain,   &e.stepsStrip.chainView->chainSwitch(), 1.0f, 0.0f },
    };

    for (int k = 0; k < 8; ++k)
    {
        // Whole steps that run in opposite directions: pad 0 gets -4 from the user and 3 from the
        // host, pad 7 gets 3 and -4. The two would be equal only at k = 3.5, so the host's value
        // always moves the knob.
        rows.push_back ({ "pitchPage.knob[" + std::to_string (k) + "]", Param::pitch (k), &e.pitchPage.knob[(size_t) k],
                          (float) (k - 4), (float) (3 - k) });
        rows.push_back ({ "mixerPage.fader[" + std::to_string (k) + "]", Param::vol (k), &e.mixerPage.fader[(size_t) k],
                          0.1f * (float) k, 0.95f - 0.1f * (float) k });
        rows.push_back ({ "panPage.knob[" + std::to_string (k) + "]", Param::pan (k), &e.panPage.knob[(size_t) k],
                          0.25f * (float) k - 1.0f, 0.5f - 0.2f * (float) k });
        rows.push_back ({ "decayPage.knob[" + std::to_string (k) + "]", Param::decay (k), &e.decayPage.knob[(size_t) k],
                          25.0f * (float) k, 200.0f - 25.0f * (float) k });
        // The extra 5 keeps the two values apart in the middle: at k = 4 the user sets 0 and the
        // host -5. Without it both would be 0, and the host's change would have nothing to show.
        rows.push_back ({ "tonePage.knob[" + std::to_string (k) + "]", Param::tone (k), &e.tonePage.knob[(size_t) k],
                          25.0f * (float) k - 100.0f, 100.0f - 25.0f * (float) k - 5.0f });
        rows.push_back ({ "veloPage.knob[" + std::to_string (k) + "]", Param::vsens (k), &e.veloPage.knob[(size_t) k],
                          10.0f * (float) k, 100.0f - 10.0f * (float) k });
    }

    for (int i = 0; i < 4; ++i)
        rows.push_back ({ "effectTracks.fxButton[" + std::to_string (i) + "]", Param::ef (i), &e.effectTracks.fxButton[(size_t) i], 1.0f, 0.0f });

    return rows;
}

// Reads a control on the parameter's scale, with a button as 1 or 0. The cast to a reference
// throws if the control is neither a slider nor a button, so a wrong row fails loudly.
float valueOf (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return (float) slider->getValue();

    return dynamic_cast<juce::Button&> (control).getToggleState() ? 1.0f : 0.0f;
}

// A slider takes the value with a synchronous notification, so its listeners have run by the time
// the parameter is read. A button is toggled by a click, which means on only if it was off before.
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
    // Lets messages posted while the editor was being built arrive now, so that none of them turns
    // up in the middle of the checks.
    runMessages();

    const auto rows = bindings (e);
    // An ASSERT, since a table that misses a parameter, or has one too many, makes the rest
    // incomplete. The next line holds the editor to the same number of attachments.
    ASSERT_EQ (rows.size(), (size_t) panelParameters);
    EXPECT_EQ (open.editor->controls.numAttachments(), panelParameters);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The user goes first and the host second. A switch is thus clicked on from its off state
        // and then put back to 0 by the host.
        setByUser (*row.control, row.userValue);
        EXPECT_NEAR (open.parameter (row.parameter), row.userValue, 1.0e-3f) << "the parameter follows the control";

        open.setParameter (row.parameter, row.hostValue);
        EXPECT_NEAR (valueOf (*row.control), row.hostValue, 1.0e-3f) << "the control follows the parameter";
    }
}

TEST (EditorLayout, ControlsOpenAtTheStoredValues)
{
    // Made without OpenEditor because the values have to be in the processor before an editor
    // exists. Otherwise this would test controls following a change, not how they open.
    ZumbeloProcessor synth;
    auto set = [&synth] (int index, float value)
    {
        auto* p = synth.treeState.getParameter (PluginParameters::idOf (index));
        // The host-facing call takes a value from 0 to 1, so the plain value, such as 4000 Hz, is
        // converted through the parameter's own range first.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    set (Param::level, 1.1f);
    set (Param::pitch (2), -4.0f);
    set (Param::vol (5), 0.35f);
    set (Param::ef (1), 1.0f);
    set (Param::notch, 4000.0f);
    set (Param::decay (3), 50.0f);
    set (Param::tone (7), -40.0f);
    set (Param::vsens (0), 20.0f);

    // Declared after the processor, so it is destroyed before it, and the editor never outlives
    // the processor it is attached to.
    std::unique_ptr<Editor> e (dynamic_cast<Editor*> (synth.createEditor()));
    runMessages();

    EXPECT_NEAR (e->levelSlider.getValue(), 1.1, 1.0e-6);
    EXPECT_NEAR (e->pitchPage.knob[2].getValue(), -4.0, 1.0e-6);
    EXPECT_NEAR (e->mixerPage.fader[5].getValue(), 0.35, 1.0e-6);
    EXPECT_TRUE (e->effectTracks.fxButton[1].getToggleState());
    // A wider tolerance than for the small values: near 4000 neighbouring floats are about 0.00024
    // apart, so 1.0e-6 would ask for more than a float can hold.
    EXPECT_NEAR (e->filterPage.lowpassSlider.getValue(), 4000.0, 1.0e-2);

    // The shaping knobs, with the words under them.
    EXPECT_NEAR (e->decayPage.knob[3].getValue(), 50.0, 1.0e-6);
    EXPECT_EQ (e->decayPage.valueLabel[3].getText(), "50 %");
    EXPECT_NEAR (e->tonePage.knob[7].getValue(), -40.0, 1.0e-6);
    // The words drop the minus sign and say the direction instead: -40 reads "Dark 40", whereas
    // the middle position reads plain "0".
    EXPECT_EQ (e->tonePage.valueLabel[7].getText(), "Dark 40");
    EXPECT_NEAR (e->veloPage.knob[0].getValue(), 20.0, 1.0e-6);
    EXPECT_EQ (e->veloPage.valueLabel[0].getText(), "20 %");

    // The knobs' travel: the default master level stands straight up; the filter knobs have 1000 Hz at the middle.
    EXPECT_NEAR (e->levelSlider.valueToProportionOfLength (0.75), 0.5, 1.0e-9);
    // This needs a skewed travel. The low-pass test value alone reaches 7000 Hz, and on an even
    // scale up to there the middle would lie at 3500 Hz or more, not at 1000.
    EXPECT_NEAR (e->filterPage.highpassSlider.valueToProportionOfLength (1000.0), 0.5, 1.0e-6);
    EXPECT_NEAR (e->filterPage.lowpassSlider.valueToProportionOfLength (1000.0), 0.5, 1.0e-6);
}

TEST (EditorLayout, FaderPopupsShowTheParameterTextAndTheirSuffix)
{
    OpenEditor open;
    auto& e = *open.editor;

    // Compared to the letter, leading space included. The wording is not regular, so it is listed
    // rather than built from the number: the first fader has its own form and the second shows the
    // bare value.
    const char* suffixes[] { " VolumeTrack1", "", " Volume3", " Volume4", " Volume5", " Volume6", " Volume7", " Volume8" };

    for (size_t k = 0; k < 8; ++k)
    {
        SCOPED_TRACE ("fader " + std::to_string (k + 1));
        // The expected text is put together the way the popup shows it, the parameter's own text
        // for 0.5 and then the suffix, so the third fader must end in " Volume3".
        EXPECT_EQ (e.mixerPage.fader[k].getTextFromValue (0.5), PluginParameters::valueToText (PluginParameters::TextKind::number, 0.5f) + suffixes[k]);
        EXPECT_EQ (e.mixerPage.fader[k].getSliderStyle(), juce::Slider::LinearVertical);
    }
}
} // namespace
