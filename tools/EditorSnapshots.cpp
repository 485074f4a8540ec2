// Renders the editor window, without a display, once per display page and mode view, once
// with the keyboard strip open and once with the STEPS strip open, to PNG files: for the README and for reviewing the layout. Each
// is rendered at 100 % (NAME.png) and at 200 % (NAME@2x.png). The pattern menu is drawn too, open
// on a style of "Factory beats" (beats-menu.png).
//
//   zumbelo-snapshots <output directory>

#include "ZumbeloProcessor.h"
#include "editor/ZumbeloEditor.h"
#include "editor/pages/ChainView.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>

namespace juce
{
// JUCE's message pump on Linux: dispatches one message, or returns false when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Editor = ZumbeloEditor;

struct Shot
{
    const char* name;
    std::function<void (Editor&, ZumbeloProcessor&)> clicks;
};

void click (juce::Button& button, int times = 1)
{
    for (int i = 0; i < times; ++i)
        button.onClick();
}

/** A beat in pattern 1, its hi-hat row shown, the sequencer's own clock run to its eleventh step. */
void playABeat (Editor& e, ZumbeloProcessor& p)
{
    Pattern beat;
    beat.swing = 58;

    for (int step : { 0, 6, 8, 11 })
        beat.rows[0].steps[(size_t) step] = { step == 0 ? 127 : 100 };

    for (int step : { 4, 12 })
        beat.rows[1].steps[(size_t) step] = { 110 };

    for (int step = 0; step < 16; step += 2)
        beat.rows[6].steps[(size_t) step] = { 40 + 5 * step };

    beat.rows[6].steps[14].ratchets = 3;
    beat.rows[6].steps[10].probability = 50;
    beat.rows[6].steps[5] = { 127 };
    p.machine().patterns().edit (0, beat, "pattern");
    p.machine().patterns().setTempo (96.0);

    constexpr int rate = 48000, block = 500;
    p.prepareToPlay (rate, block);
    p.machine().playClock (true);
    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;

    // Ten and a half sixteenths at 96 BPM, the swing's pairs included: into step 11.
    for (int done = 0; done < rate * 60 / 96 * 21 / 8; done += block)
        p.processBlock (audio, midi);

    e.showStepsStrip (true);
    e.stepsStrip.padKeys[6].onClick();
    e.stepsStrip.refresh();
}

/** The STEPS strip's CHAIN view: a chain of three entries, the second shown, switched on. */
void showAChain (Editor& e, ZumbeloProcessor& p)
{
    playABeat (e, p);
    p.machine().patterns().edit (1, p.machine().patterns().pattern (0), "pattern");

    Chain chain;
    for (const auto& entry : { Chain::Entry { 0, 4 }, Chain::Entry { 1, 2 }, Chain::Entry { 0, 1 } })
        chain.entries[(size_t) chain.size++] = entry;

    p.machine().patterns().editChain (chain, "chain");
    p.treeState.getParameter ("chain")->setValueNotifyingHost (1.0f);
    e.stepsStrip.showChain (true);
    e.stepsStrip.chainView->fields[ChainView::entryValue].setValue (2, juce::sendNotificationSync);
}

const Shot shots[] {
    { "kits",       [] (Editor&, ZumbeloProcessor&) {} },
    { "pitch",      [] (Editor& e, ZumbeloProcessor&) { e.pitchPage.knob[2].setValue (-3.0); e.pitchPage.knob[5].setValue (4.0); click (e.pitchPageButton); } },
    { "decay",      [] (Editor& e, ZumbeloProcessor&) { e.decayPage.knob[0].setValue (140.0); e.decayPage.knob[5].setValue (35.0);
                                                 e.decayPage.knob[7].setValue (200.0);
                                                 click (e.pitchPageButton, 2); } },
    { "tone",       [] (Editor& e, ZumbeloProcessor&) { e.tonePage.knob[1].setValue (20.0); e.tonePage.knob[3].setValue (-100.0);
                                                 e.tonePage.knob[6].setValue (100.0); e.tonePage.knob[7].setValue (-20.0);
                                                 click (e.pitchPageButton, 3); } },
    { "filter",     [] (Editor& e, ZumbeloProcessor&) { e.effectTracks.fxButton[1].setToggleState (true, juce::sendNotification);
                                                 e.highpassButton.setToggleState (true, juce::dontSendNotification);
                                                 click (e.filterPageButton); } },
    { "reverb",     [] (Editor& e, ZumbeloProcessor&) { e.reverbButton.setToggleState (true, juce::dontSendNotification); click (e.reverbPageButton); } },
    { "mixer",      [] (Editor& e, ZumbeloProcessor&) { e.mixerPage.fader[1].setValue (0.45); e.mixerPage.fader[6].setValue (1.0); click (e.mixerPageButton); } },
    { "pan",        [] (Editor& e, ZumbeloProcessor&) { e.panPage.knob[0].setValue (-0.3); e.panPage.knob[5].setValue (-0.6);
                                                 e.panPage.knob[6].setValue (0.5); e.panPage.knob[7].setValue (1.0);
                                                 click (e.mixerPageButton); click (e.mixerPageButton); } },
    { "velo",       [] (Editor& e, ZumbeloProcessor&) { e.veloPage.knob[1].setValue (60.0); e.veloPage.knob[4].setValue (0.0);
                                                 e.veloPage.knob[6].setValue (35.0);
                                                 click (e.mixerPageButton, 3); } },
    { "keymap",     [] (Editor& e, ZumbeloProcessor&) { click (e.keymapOffLed); } },
    { "pads",       [] (Editor& e, ZumbeloProcessor&) { click (e.padsOffLed); } },
    { "drfx",       [] (Editor& e, ZumbeloProcessor&) { click (e.drfxOffLed); } },
    { "keyboard",   [] (Editor& e, ZumbeloProcessor& p) { click (e.keyboardOffLed); e.padsPage.numberButton[0].onClick();
                                                   p.keyboardState.noteOn (1, 43, 1.0f); } },
    { "steps",      playABeat },
    { "chain",      showAChain },
};

void runMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

//==============================================================================
/** A menu's items as the look draws them, one under another, the items of highlighted (its
    index among the items, or -1 for none) lit as the mouse lights them. */
juce::Image menuPane (const juce::PopupMenu& menu, int highlighted, juce::LookAndFeel& look, float scale)
{
    struct Placed { const juce::PopupMenu::Item* item; int height; };
    std::vector<Placed> items;
    int width = 0, height = 0;
    const auto border = look.getPopupMenuBorderSize();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        int w = 0, h = 0;
        const auto& item = it.getItem();
        look.getIdealPopupMenuItemSize (item.text, item.isSeparator, -1, w, h);
        items.push_back ({ &item, h });
        width = std::max (width, w + (item.subMenu != nullptr ? 16 : 0));
        height += h;
    }

    width += 2 * border;
    height += 2 * border;

    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    look.drawPopupMenuBackground (g, width, height);

    auto y = border;

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = *items[i].item;
        const juce::Rectangle<int> area (border, y, width - 2 * border, items[i].height);
        look.drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, (int) i == highlighted, item.isTicked,
                                item.subMenu != nullptr, item.text, item.shortcutKeyDescription, item.image.get(),
                                item.colour != juce::Colour() ? &item.colour : nullptr);
        y += items[i].height;
    }

    return image;
}

/** The index of the item of a menu named text, and its submenu. */
std::pair<int, const juce::PopupMenu*> itemNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    int index = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
        if (it.getItem().text == text)
            return { index, it.getItem().subMenu.get() };

    return { -1, nullptr };
}

/** The pattern name's menu with "Factory beats" open on its House beats, the panes side by
    side as they open, each a little below the item that opened it. */
juce::Image renderBeatsMenu (int percent)
{
    ZumbeloProcessor synth;
    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (synth.createEditor()));
    auto& look = editor->stepsStrip.getLookAndFeel();
    const auto scale = (float) percent / 100.0f;

    const auto patternMenu = editor->stepsStrip.makePatternMenu();
    const auto [beatsIndex, beatsMenu] = itemNamed (patternMenu, "Factory beats");
    const auto [styleIndex, styleMenu] = itemNamed (*beatsMenu, "House");

    const juce::Image panes[] { menuPane (patternMenu, beatsIndex, look, scale), menuPane (*beatsMenu, styleIndex, look, scale),
                                menuPane (*styleMenu, 0, look, scale) };
    const int offsets[] { 0, beatsIndex, beatsIndex + styleIndex };
    const auto itemHeight = juce::roundToInt (22.0f * scale);

    int width = 0, height = 0;

    for (size_t i = 0; i < std::size (panes); ++i)
    {
        width += panes[i].getWidth();
        height = std::max (height, offsets[i] * itemHeight + panes[i].getHeight());
    }

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    int x = 0;

    for (size_t i = 0; i < std::size (panes); ++i)
    {
        g.drawImageAt (panes[i], x, offsets[i] * itemHeight);
        x += panes[i].getWidth();
    }

    editor.reset();
    runMessages();
    return image;
}

const struct { int percent; const char* suffix; } scales[] { { 100, ".png" }, { 200, "@2x.png" } };

juce::Image render (const Shot& shot, int percent)
{
    ZumbeloProcessor synth;
    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (synth.createEditor()));
    editor->setScalePercent (percent);
    shot.clicks (*editor, synth);
    runMessages();

    auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    editor.reset();
    runMessages();
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zumbelo-snapshots <output directory>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    directory.createDirectory();

    // The windows' scale preference goes to a folder of our own: the user's saved scale neither
    // changes these pictures nor is changed by them.
    const auto settingsHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("zumbelo-snapshot-settings", {}, false);
    settingsHome.createDirectory();
    setenv ("XDG_CONFIG_HOME", settingsHome.getFullPathName().toRawUTF8(), 1);

    for (const auto& shot : shots)
    {
        for (const auto& scale : scales)
        {
            const auto image = render (shot, scale.percent);
            const auto file = directory.getChildFile (juce::String (shot.name) + scale.suffix);

            if (! writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }

            std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        }
    }

    for (const auto& scale : scales)
    {
        const auto file = directory.getChildFile (juce::String ("beats-menu") + scale.suffix);

        if (! writePng (renderBeatsMenu (scale.percent), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    settingsHome.deleteRecursively();
    return 0;
}
