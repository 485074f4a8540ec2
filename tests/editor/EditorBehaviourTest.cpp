// What the window does when used: display pages, the two-state switches, the kit arrows, the
// mixer reset on kit changes, and the controls' direct writes into the parameter mirrors.

#include "EditorTestHelpers.h"
#include "SavedState.h"

#include <map>
#include <tuple>
#include <set>
#include <string>

namespace
{
using namespace editor_testing;

// The views the display can show, one at a time. From the table below: the PITCH key walks pitch,
// decay, tone and round again, the MIXER key walks mixer, pan, velo, and arriving from another
// page starts the walk at pitch or mixer. DISPLAY and KITS both lead to kits and differ only in
// which caption turns white.
enum class Page { kits, keyMap, pads, pitch, decay, tone, filter, reverb, mixer, pan, velo };
// expectOutcome gathers from this list the components that may have to be hidden. A view missing
// here would have its own components checked neither as shown nor as hidden, so a new enumerator
// belongs in both places.
const Page allPages[] { Page::kits, Page::keyMap, Page::pads, Page::pitch, Page::decay, Page::tone, Page::filter,
                        Page::reverb, Page::mixer, Page::pan, Page::velo };

// The rows fill this by position, so the order of the members is part of the table: { false, true
// } means KEYMAP, { true, false, false, false, true } means KEYBOARD with STEPS. Inserting a
// member in the middle would silently change what existing rows expect.
struct Leds     { bool keyboard = false, keymap = false, pads = false, drfx = false, steps = false; };   // true: the "on" key shows
// Filled by position as well. An fx of 0b0010 has only bit 1 set, so fxButton[1], the key "fx1",
// is expected on and the other three off.
struct Toggles  { bool highpass = false, lowpass = false, reverb = false; int fx = 0; };  // fx: bit i is effectTracks.fxButton[i]

// One row of the table: clicks made in order on a newly opened window, then the whole state
// expected afterwards. The members with defaults stand last, so a row that leaves them out still
// expects something definite: no toggle on, no switch on, and the plain height.
struct Scenario
{
    const char* name;
    // An empty list checks the window as it opens. Page, toggle and switch keys must be showing at
    // the moment of their click, so a row has to open the right page first, as "filterPage" before
    // "fx1".
    std::vector<std::string> clicks;   // key names; "kit:N" / "machine:N" choose from a menu; "fader1=V" moves fader 1
    Page page;
    // Labels not named here must be black, so an empty set expects no white label. The names are
    // the fixed section names: the pans and velocity responses are still listed as "MIXER",
    // whatever the caption reads then.
    std::set<std::string> white;       // section labels shown white
    // The kit that is loaded and the kit that was last chosen. They part only while DRFX is on:
    // from kit 2 the effect kit gives 35 and 2, and switching DRFX off loads the confirmed kit
    // again.
    int kit, confirmedKit;
    // 0.8 is also the value at open, so only a row that first moves the fader, as with
    // "fader1=0.3", can tell a reset mix from one left alone.
    float fader1;                      // 0.8 after a mix reset
    Toggles toggles = {};
    Leds leds = {};
    // In the rows below, 159 is the closed window, 230 has the keyboard open and 334 has the steps
    // open under the keyboard. Pages do not change it.
    int height = 159;
};

// Rules the rows pin down: an arrow at either end (kit 2 or 35) changes no kit and so resets
// neither mix nor toggles. A real kit change puts the faders back to 0.8. If HIGHPASS or LOWPASS
// was on, it also clears the toggles, FX switches included, and ends on FILTER; with REVERB alone
// it ends on REVERB. FX switches by themselves survive it. DRFX leaves faders and toggles as they
// are. A dismissed menu ("kit:0") or a machine header leaves page and kit alone.
const Scenario scenarios[] {
    { "at open",                         {},                                       Page::kits,   {},                   2, 2, 0.8f },
    { "KEYBOARD grows the window",       { "keyboardOff" },                        Page::kits,   {},                   2, 2, 0.8f, {}, { true }, 230 },
    { "KEYBOARD and back",               { "keyboardOff", "keyboardOn" },          Page::kits,   {},                   2, 2, 0.8f },
    { "KEYBOARD stays open over pages",  { "keyboardOff", "mixerPage" },           Page::mixer,  { "MIXER" },          2, 2, 0.8f, {}, { true }, 230 },
    { "STEPS under KEYBOARD over pages", { "keyboardOff", "stepsOff", "pitchPage" }, Page::pitch, { "PITCH" },          2, 2, 0.8f, {},
                                                                                   { true, false, false, false, true }, 334 },
    { "STEPS and back",                  { "stepsOff", "stepsOn" },                Page::kits,   {},                   2, 2, 0.8f },
    { "KEYMAP",                          { "keymapOff" },                          Page::keyMap, {},                   2, 2, 0.8f, {}, { false, true } },
    { "KEYMAP and back",                 { "keymapOff", "keymapOn" },              Page::kits,   {},                   2, 2, 0.8f },
    { "PADS",                            { "padsOff" },                            Page::pads,   {},                   2, 2, 0.8f, {}, { false, false, true } },
    { "PADS after KEYMAP",               { "keymapOff", "padsOff" },               Page::pads,   {},                   2, 2, 0.8f, {}, { false, false, true } },
    { "KEYMAP after PADS",               { "padsOff", "keymapOff" },               Page::keyMap, {},                   2, 2, 0.8f, {}, { false, true } },
    { "PADS and back",                   { "padsOff", "padsOn" },                  Page::kits,   {},                   2, 2, 0.8f },
    { "PITCH page",                      { "pitchPage" },                          Page::pitch,  { "PITCH" },          2, 2, 0.8f },
    { "FILTER page",                     { "filterPage" },                         Page::filter, { "FILTER" },         2, 2, 0.8f },
    { "REVERB page",                     { "reverbPage" },                         Page::reverb, { "REVERB" },         2, 2, 0.8f },
    { "MIXER page",                      { "mixerPage" },                          Page::mixer,  { "MIXER" },          2, 2, 0.8f },
    { "MIXER again shows the pans",      { "mixerPage", "mixerPage" },             Page::pan,    { "MIXER" },          2, 2, 0.8f },
    { "MIXER a third time: the velocity responses",
                                         { "mixerPage", "mixerPage", "mixerPage" }, Page::velo, { "MIXER" },           2, 2, 0.8f },
    { "MIXER a fourth time: the faders", { "mixerPage", "mixerPage", "mixerPage", "mixerPage" },
                                                                                   Page::mixer,  { "MIXER" },          2, 2, 0.8f },
    { "PITCH again shows the decays",    { "pitchPage", "pitchPage" },             Page::decay,  { "PITCH" },          2, 2, 0.8f },
    { "PITCH a third time: the tones",   { "pitchPage", "pitchPage", "pitchPage" }, Page::tone,  { "PITCH" },          2, 2, 0.8f },
    { "PITCH a fourth time: the pitches", { "pitchPage", "pitchPage", "pitchPage", "pitchPage" },
                                                                                   Page::pitch,  { "PITCH" },          2, 2, 0.8f },
    { "PITCH after the tones and a page", { "pitchPage", "pitchPage", "pitchPage", "mixerPage", "pitchPage" },
                                                                                   Page::pitch,  { "PITCH" },          2, 2, 0.8f },
    { "PITCH after the pans",            { "mixerPage", "mixerPage", "pitchPage" }, Page::pitch, { "PITCH" },          2, 2, 0.8f },
    { "MIXER after the decays",          { "pitchPage", "pitchPage", "mixerPage" }, Page::mixer, { "MIXER" },          2, 2, 0.8f },
    { "KEYMAP ends the velocity responses", { "mixerPage", "mixerPage", "mixerPage", "keymapOff" },
                                                                                   Page::keyMap, {},                   2, 2, 0.8f, {}, { false, true } },
    { "MIXER after the pans and a page", { "mixerPage", "mixerPage", "pitchPage", "mixerPage" },
                                                                                   Page::mixer,  { "MIXER" },          2, 2, 0.8f },
    { "a kit change ends the pans",      { "mixerPage", "mixerPage", "kitUp" },    Page::kits,   { "DISPLAY", "KITS" }, 3, 3, 0.8f },
    { "a kit change ends the decays",    { "pitchPage", "pitchPage", "kitUp" },    Page::kits,   { "DISPLAY", "KITS" }, 3, 3, 0.8f },
    { "DISPLAY key",                     { "pitchPage", "displayPage" },           Page::kits,   { "DISPLAY" },        2, 2, 0.8f },
    { "KITS key",                        { "pitchPage", "kitsPage" },              Page::kits,   { "KITS" },           2, 2, 0.8f },
    { "a page key ends the pad views",   { "keymapOff", "padsOff", "filterPage" }, Page::filter, { "FILTER" },         2, 2, 0.8f },
    { "HIGHPASS toggle",                 { "highpass" },                           Page::filter, { "FILTER" },         2, 2, 0.8f, { true } },
    { "HIGHPASS twice",                  { "highpass", "highpass" },               Page::filter, { "FILTER" },         2, 2, 0.8f },
    { "LOWPASS toggle",                  { "lowpass" },                            Page::filter, { "FILTER" },         2, 2, 0.8f, { false, true } },
    { "REVERB toggle",                   { "reverb" },                             Page::reverb, { "REVERB" },         2, 2, 0.8f, { false, false, true } },
    { "FX switches flip",                { "filterPage", "fx1", "fx3", "fx3" },    Page::filter, { "FILTER" },         2, 2, 0.8f, { false, false, false, 0b0010 } },

    { "kit up",                          { "fader1=0.3", "kitUp" },                Page::kits,   { "DISPLAY", "KITS" }, 3, 3, 0.8f },
    { "kit down at the bottom end",      { "fader1=0.3", "kitDown" },              Page::kits,   { "DISPLAY", "KITS" }, 2, 2, 0.3f },
    { "kit up at the top end",           { "kit:35", "fader1=0.3", "kitUp" },      Page::kits,   { "DISPLAY", "KITS" }, 35, 35, 0.3f },
    { "kit down from the top end",       { "kit:35", "fader1=0.3", "kitDown" },    Page::kits,   { "DISPLAY", "KITS" }, 34, 34, 0.8f },
    { "kit menu",                        { "fader1=0.3", "kit:20" },               Page::kits,   { "DISPLAY", "KITS" }, 20, 20, 0.8f },
    { "kit menu dismissed",              { "pitchPage", "fader1=0.3", "kit:0" },   Page::pitch,  { "PITCH" },          2, 2, 0.3f },
    { "machine menu",                    { "padsOff", "fader1=0.3", "machine:4" }, Page::kits,   { "DISPLAY" },        24, 24, 0.8f },
    { "machine menu header",             { "fader1=0.3", "machine:29" },           Page::kits,   {},                   2, 2, 0.3f },

    { "kit change with HIGHPASS on ends on FILTER, all off",
                                         { "highpass", "filterPage", "fx0", "fx3", "kitUp" },
                                                                                   Page::filter, { "FILTER" },         3, 3, 0.8f },
    { "kit change with LOWPASS and REVERB on ends on FILTER",
                                         { "lowpass", "reverb", "kitUp" },         Page::filter, { "FILTER" },         3, 3, 0.8f },
    { "kit change with REVERB on ends on REVERB",
                                         { "reverb", "fx2", "machine:5" },         Page::reverb, { "REVERB" },         30, 30, 0.8f },
    { "kit change with only an FX switch on keeps it",
                                         { "filterPage", "fx1", "kitUp" },         Page::kits,   { "DISPLAY", "KITS" }, 3, 3, 0.8f, { false, false, false, 0b0010 } },
    { "arrow at the end with HIGHPASS on touches no toggle",
                                         { "highpass", "kitDown" },                Page::kits,   { "DISPLAY", "KITS" }, 2, 2, 0.8f, { true } },

    { "DRFX loads the effect kit",       { "fader1=0.3", "drfxOff" },              Page::kits,   { "DISPLAY" },        35, 2, 0.3f, {}, { false, false, false, true } },
    { "DRFX touches no toggle",          { "highpass", "drfxOff" },                Page::kits,   { "DISPLAY" },        35, 2, 0.8f, { true }, { false, false, false, true } },
    { "DRFX on and off returns to the confirmed kit",
                                         { "kitUp", "drfxOff", "drfxOn" },         Page::kits,   { "DISPLAY" },        3, 3, 0.8f },
    { "DRFX off returns even after the KITS key",
                                         { "kitUp", "drfxOff", "kitsPage", "drfxOn" },
                                                                                   Page::kits,   { "DISPLAY" },        3, 3, 0.8f },
    { "DRFX on ends KEYMAP",             { "keymapOff", "drfxOff" },               Page::kits,   { "DISPLAY" },        35, 2, 0.8f, {}, { false, false, false, true } },
    { "PADS while DRFX is on keeps the effect kit",
                                         { "drfxOff", "padsOff" },                 Page::pads,   {},                   35, 2, 0.8f, {}, { false, false, true, false } },
};

//==============================================================================
std::vector<juce::Component*> pageComponents (Editor& e, Page page)
{
    // Pointers into the editor's own members, valid as long as the editor is. FILTER and REVERB
    // share the FX buttons and the tracks label, so lists of different pages can overlap;
    // expectOutcome collects them in sets for that reason.
    std::vector<juce::Component*> list;
    // The page families hold different types (buttons, sliders, labels). The generic parameter
    // takes them all, and the references matter: the addresses must be those of the editor's
    // controls, not of copies.
    const auto add = [&list] (auto& family) { for (auto& c : family) list.push_back (&c); };

    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a new page. Without a case of its own a page would return an empty list, and expectOutcome
    // would then expect a blank display.
    switch (page)
    {
        case Page::kits:   list = { &e.kitsPage.kitNameLabel, &e.kitsPage.machineLabel, &e.kitsPage.kitIndexLabel,
                                    &e.kitsPage.drumCaptionLabel, &e.kitsPage.machineCaptionLabel }; break;
        case Page::keyMap: add (e.keymapPage.nameButton); add (e.keymapPage.noteButton); break;
        case Page::pads:   add (e.padsPage.numberButton); break;
        case Page::pitch:  add (e.pitchPage.knob); add (e.pitchPage.number); break;
        case Page::decay:  add (e.decayPage.knob); add (e.decayPage.valueLabel); break;
        case Page::tone:   add (e.tonePage.knob); add (e.tonePage.valueLabel); break;
        // The FX row comes from effectTracks, not from filterPage, because the same buttons and
        // label serve the REVERB page too.
        case Page::filter: add (e.effectTracks.fxButton);
                           list.insert (list.end(), { &e.filterPage.highpassSlider, &e.filterPage.lowpassSlider, &e.effectTracks.tracksLabel,
                                                      &e.filterPage.highpassLabel, &e.filterPage.lowpassLabel }); break;
        case Page::reverb: add (e.effectTracks.fxButton);
                           list.insert (list.end(), { &e.effectTracks.tracksLabel, &e.reverbPage.reverbSlider }); break;
        case Page::mixer:  add (e.mixerPage.fader); add (e.mixerPage.number); break;
        case Page::pan:    add (e.panPage.knob); add (e.panPage.valueLabel); break;
        case Page::velo:   add (e.veloPage.knob); add (e.veloPage.valueLabel); break;
    }

    return list;
}

// The names the scenarios click by. In a switch pair the name tells the state in which the key
// shows: "keyboardOff" is visible while the keyboard is closed, and clicking it opens the
// keyboard. The map holds pointers into this editor, so perform builds it anew for the window it
// is given.
std::map<std::string, juce::Button*> keysByName (Editor& e)
{
    return {
        { "keyboardOff", &e.keyboardOffLed }, { "keyboardOn", &e.keyboardOnLed },
        { "keymapOff", &e.keymapOffLed },     { "keymapOn", &e.keymapOnLed },
        { "padsOff", &e.padsOffLed },         { "padsOn", &e.padsOnLed },
        { "drfxOff", &e.drfxOffLed },         { "drfxOn", &e.drfxOnLed },
        { "stepsOff", &e.stepsOffLed },       { "stepsOn", &e.stepsOnLed },
        { "kitUp", &e.kitUpButton },          { "kitDown", &e.kitDownButton },
        { "kitsPage", &e.kitsPageButton },    { "pitchPage", &e.pitchPageButton },
        { "filterPage", &e.filterPageButton }, { "reverbPage", &e.reverbPageButton },
        { "mixerPage", &e.mixerPageButton },  { "displayPage", &e.displayPageButton },
        { "highpass", &e.highpassButton },    { "lowpass", &e.lowpassButton }, { "reverb", &e.reverbButton },
        { "fx0", &e.effectTracks.fxButton[0] }, { "fx1", &e.effectTracks.fxButton[1] },
        { "fx2", &e.effectTracks.fxButton[2] }, { "fx3", &e.effectTracks.fxButton[3] },
    };
}

// Carries out one entry of Scenario::clicks. It returns void because the ASSERT macros need that.
// A failed ASSERT leaves this function only, so the caller has to ask for a fatal failure itself.
void perform (OpenEditor& open, const std::string& click)
{
    auto& e = *open.editor;
    // Kept as a lambda so that it runs only for entries with a colon: "kit:35" gives 35. For
    // "kitUp" find returns npos, npos + 1 wraps to 0, and stoi would throw on the whole word.
    const auto value = [&click] { return std::stoi (click.substr (click.find (':') + 1)); };

    // rfind from position 0 is a test for a prefix. The colon belongs to it, otherwise "kitUp" and
    // "kitsPage" would be taken for menu choices. The menu entries call the handler with the
    // chosen number instead of opening a menu. "fader1=" is seven characters long, hence substr
    // (7), and moves fader[0] whether or not the mixer page is showing.
    if (click.rfind ("kit:", 0) == 0)
        e.kitMenuChosen (value());
    else if (click.rfind ("machine:", 0) == 0)
        e.machineMenuChosen (value());
    else if (click.rfind ("fader1=", 0) == 0)
        e.mixerPage.fader[0].setValue (std::stod (click.substr (7)), juce::sendNotificationSync);
    else
    {
        const auto keys = keysByName (e);
        // Checked before at(), which would throw on a misspelt name and hide which row was wrong.
        ASSERT_EQ (keys.count (click), 1u) << "no key " << click;
        auto* key = keys.at (click);
        // A user cannot press a hidden key. Without this a row could click "fx1" on the KITS page,
        // or "drfxOn" while DRFX is off, and pass through a state the window never offers.
        ASSERT_TRUE (shownOnPanel (e, *key)) << click << " is not showing, so it cannot be clicked";
        OpenEditor::click (*key);
    }

    // Part of a click's effect arrives through the message loop, such as the parameters after a
    // mix reset. Draining it here lets the next click, and finally expectOutcome, meet a settled
    // window.
    runMessages();
}

// Compares the window, the machine and the parameters with one row. It uses EXPECT throughout, so
// one run reports each mismatch of a row instead of the first alone.
void expectOutcome (OpenEditor& open, const Scenario& s)
{
    auto& e = *open.editor;
    auto& p = open.synth;

    // The display shows exactly the page's components.
    std::set<juce::Component*> display { &e.amountLabel }, shown;
    // The union over all pages, plus amountLabel, which belongs to no page and is therefore
    // expected hidden in each scenario.
    for (auto page : allPages)
        for (auto* c : pageComponents (e, page))
            display.insert (c);
    for (auto* c : pageComponents (e, s.page))
        shown.insert (c);
    // The comparison works both ways: a component of the page that is hidden fails, and so does
    // one left over from another page.
    for (auto* c : display)
        EXPECT_EQ (shownOnPanel (e, *c), shown.count (c) == 1) << "display component at " << boundsOnPanel (e, *c).toString();

    // Outside the display only the switch pairs change.
    for (juce::Component* c : { (juce::Component*) &e.levelSlider, (juce::Component*) &e.volumeLabel,
                                (juce::Component*) &e.kitMenuButton, (juce::Component*) &e.machineMenuButton,
                                (juce::Component*) &e.kitUpButton, (juce::Component*) &e.kitDownButton,
                                (juce::Component*) &e.highpassButton, (juce::Component*) &e.lowpassButton,
                                (juce::Component*) &e.reverbButton, (juce::Component*) &e.padsLabel,
                                (juce::Component*) &e.kitsPageButton, (juce::Component*) &e.displayPageButton })
        EXPECT_TRUE (c->isVisible());

    // Looked up by these names and not by the labels' text, since the PITCH and MIXER captions
    // change their text with the view.
    const std::pair<const char*, juce::Label*> sections[] { { "DISPLAY", &e.displayLabel }, { "KITS", &e.kitsLabel },
                                                            { "PITCH", &e.pitchLabel }, { "FILTER", &e.filterLabel },
                                                            { "REVERB", &e.reverbPageLabel }, { "MIXER", &e.mixerLabel } };
    for (const auto& [name, label] : sections)
        EXPECT_EQ (label->findColour (juce::Label::textColourId),
                   s.white.count (name) == 1 ? juce::Colours::white : juce::Colours::black) << name;

    // The PITCH and MIXER captions name the view they show.
    EXPECT_EQ (e.pitchLabel.getText(), s.page == Page::decay ? "DECAY" : s.page == Page::tone ? "TONE" : "PITCH");
    // On other pages the captions must have gone back to their first names: after the pans and
    // then the PITCH key, this label reads "MIXER" again.
    EXPECT_EQ (e.mixerLabel.getText(), s.page == Page::pan ? "PAN" : s.page == Page::velo ? "VELO" : "MIXER");

    EXPECT_EQ (e.getHeight(), s.height);
    EXPECT_EQ (e.getWidth(), 997);
    // Both numbers are checked because DRFX moves only the first. A row expecting 35 and 2 would
    // not notice a lost confirmed kit from the loaded number alone.
    EXPECT_EQ (p.machine().kitNumber(), s.kit);
    EXPECT_EQ (p.machine().confirmedKitNumber(), s.confirmedKit);

    // Each switch shows exactly one of its two keys.
    const std::tuple<const char*, juce::Component*, juce::Component*, bool> pairs[] {
        { "KEYBOARD", &e.keyboardOffLed, &e.keyboardOnLed, s.leds.keyboard },
        { "KEYMAP",   &e.keymapOffLed,   &e.keymapOnLed,   s.leds.keymap },
        { "PADS",     &e.padsOffLed,     &e.padsOnLed,     s.leds.pads },
        { "DRFX",     &e.drfxOffLed,     &e.drfxOnLed,     s.leds.drfx },
        { "STEPS",    &e.stepsOffLed,    &e.stepsOnLed,    s.leds.steps },
    };
    for (const auto& [name, off, on, isOn] : pairs)
    {
        EXPECT_EQ (on->isVisible(), isOn) << name;
        EXPECT_EQ (off->isVisible(), ! isOn) << name;
    }

    // Toggles, their parameters and the mirrors the audio thread reads.
    const auto& m = p.parameters;
    // The mirrors are loaded while this array is built, so it is a snapshot: the messages must
    // have run before. The FX bits are masked out one by one: with 0b0010, & 2 gives true for fx1
    // and & 1, & 4, & 8 give false.
    const std::tuple<const char*, juce::Button*, int, bool, bool> toggles[] {
        { "highpass", &e.highpassButton, Param::hpf, s.toggles.highpass, m.isHi.load() },
        { "lowpass",  &e.lowpassButton,  Param::lpf, s.toggles.lowpass,  m.isNo.load() },
        { "reverb",   &e.reverbButton,   Param::rev, s.toggles.reverb,   m.isRev.load() },
        { "fx0", &e.effectTracks.fxButton[0], Param::ef (0), (s.toggles.fx & 1) != 0, m.eff[0].load() },
        { "fx1", &e.effectTracks.fxButton[1], Param::ef (1), (s.toggles.fx & 2) != 0, m.eff[1].load() },
        { "fx2", &e.effectTracks.fxButton[2], Param::ef (2), (s.toggles.fx & 4) != 0, m.eff[2].load() },
        { "fx3", &e.effectTracks.fxButton[3], Param::ef (3), (s.toggles.fx & 8) != 0, m.eff[3].load() },
    };
    // Each toggle lives in three places: the button, the host's parameter and the atomic the audio
    // thread reads. They are checked apart because a handler can reach one and miss another.
    for (const auto& [name, button, parameter, isOn, mirror] : toggles)
    {
        EXPECT_EQ (button->getToggleState(), isOn) << name;
        // The parameter is a float, so on and off are told apart at the middle of its range.
        EXPECT_EQ (open.parameter (parameter) >= 0.5f, isOn) << name << " parameter";
        EXPECT_EQ (mirror, isOn) << name << " mirror";
    }

    // The slider holds a double and gets a tight tolerance; the parameter and its mirror are
    // floats, hence the wider 1.0e-4 for the same number.
    EXPECT_NEAR (e.mixerPage.fader[0].getValue(), s.fader1, 1.0e-6) << "fader 1";
    EXPECT_NEAR (open.parameter (Param::vol (0)), s.fader1, 1.0e-4f) << "vol1";
    EXPECT_NEAR (m.vol[0].load(), s.fader1, 1.0e-4f) << "vol1 mirror";

    // Starts at 1 because fader 1 was checked above. No scenario moves the others, so they stand
    // at 0.8 whether or not the mix was reset.
    for (size_t k = 1; k < 8; ++k)
        EXPECT_NEAR (open.parameter (Param::vol ((int) k)), 0.8f, 1.0e-4f) << "vol" << k + 1;
}

// Each row opens its own window, so its clicks start from the state that the row "at open"
// describes: kit 2, the KITS page, faders at 0.8.
TEST (EditorBehaviour, ClickSequencesLeaveTheWindowInItsState)
{
    for (const auto& s : scenarios)
    {
        // Puts the row's name into each failure message, including those raised inside perform and
        // expectOutcome.
        SCOPED_TRACE (s.name);
        OpenEditor open;
        runMessages();

        for (const auto& click : s.clicks)
        {
            perform (open, click);
            if (testing::Test::HasFatalFailure())
                break;
        }

        expectOutcome (open, s);
    }
}

// Looks at the moment between the click and the message loop. The reset moves the faders at once
// but tells their listeners later, so for a while fader and parameter disagree.
TEST (EditorBehaviour, TheMixResetReachesTheParametersFromTheMessageLoop)
{
    OpenEditor open;
    auto& e = *open.editor;
    // 0.1 is well away from the 0.8 of a reset, and the synchronous notification carries it into
    // the parameter at once. The check for 0.1 after the click relies on that.
    e.mixerPage.fader[3].setValue (0.1, juce::sendNotificationSync);

    // Calls the handler directly, with no message loop behind it. Going through perform would
    // drain the messages and hide the gap this test is about.
    e.kitUpButton.onClick();
    EXPECT_NEAR (e.mixerPage.fader[3].getValue(), 0.8, 1.0e-6) << "the fader moves at once";
    EXPECT_NEAR (open.parameter (Param::vol (3)), 0.1f, 1.0e-4f) << "its listeners hear of it later";

    runMessages();
    EXPECT_NEAR (open.parameter (Param::vol (3)), 0.8f, 1.0e-4f);
    EXPECT_NEAR (open.synth.parameters.vol[3].load(), 0.8f, 1.0e-4f);
}

// Choosing a kit changes the kit, the faders and the toggles together. The test sets up a moved
// fader and a lit HIGHPASS first, so that an undo which brought back only the kit would be caught.
TEST (EditorBehaviour, AKitChoiceAndTheMixItResetIsOneStepThePanelMenuNames)
{
    OpenEditor open;
    auto& e = *open.editor;
    e.mixerPage.fader[3].setValue (0.1, juce::sendNotificationSync);
    OpenEditor::click (e.highpassButton);
    runMessages();

    // Builds the menu afresh on each call, so text and enabled state are those of the moment. A
    // disabled item gets a prefix and a missing one gives "(none)", so comparing with a plain
    // "Undo kit ..." also proves that the item is there and can be chosen.
    const auto itemText = [&e] (int id)
    {
        // Held in a variable because the iterator refers to the menu while it walks it.
        const auto menu = e.makePanelMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isEnabled ? it.getItem().text : "(disabled) " + it.getItem().text;

        return juce::String ("(none)");
    };

    // Taken after the messages have run, so the fader at 0.1 and the switch are already in the
    // saved state that the undo is compared with.
    const auto before = saved_state::save (open.synth);
    e.kitMenuChosen (16);
    runMessages();
    const auto after = saved_state::save (open.synth);
    // Read while the new kit is loaded. After the undo the machine shows the old kit again, yet
    // the redo item must still name this one.
    const auto kitName = open.synth.machine().panelTexts().kitName;

    EXPECT_NEAR (open.parameter (Param::vol (3)), 0.8f, 1.0e-4f);
    EXPECT_EQ (itemText (Editor::undoItem), "Undo kit " + kitName);
    // Nothing has been undone yet, so Redo stands there without a kit name and cannot be chosen.
    EXPECT_EQ (itemText (Editor::redoItem), "(disabled) Redo");

    e.panelMenuChosen (Editor::undoItem);
    runMessages();
    EXPECT_EQ (saved_state::save (open.synth), before) << "the kit, the fader and the switch come back together";
    // The saved state comes from the synth, so equality there does not show that the controls
    // followed. The fader and the button are asked separately.
    EXPECT_NEAR (e.mixerPage.fader[3].getValue(), 0.1, 1.0e-6);
    EXPECT_TRUE (e.highpassButton.getToggleState());
    EXPECT_EQ (itemText (Editor::redoItem), "Redo kit " + kitName);

    e.panelMenuChosen (Editor::redoItem);
    runMessages();
    // Redo has to bring back the reset mix and the cleared switch with the kit, not the kit alone.
    EXPECT_EQ (saved_state::save (open.synth), after);
}

TEST (EditorBehaviour, TheMixerPageNamesEachFaderAfterItsSound)
{
    OpenEditor open;
    auto& e = *open.editor;
    OpenEditor::click (e.mixerPageButton);

    const char* names[] { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };
    // A slider's suffix is appended to its value text, hence the leading space before the sound's
    // name.
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (e.mixerPage.fader[k].getTextValueSuffix(), juce::String (" ") + names[k]) << "fader " << k + 1;
}

// The sign gives the side and the magnitude times 100 the number: -0.5 reads "L50", 0.3 reads
// "R30", and 0 reads "C".
TEST (EditorBehaviour, PanKnobsSpeakThePadsBalanceBothWays)
{
    OpenEditor open;
    auto& e = *open.editor;
    runMessages();

    // The user turns a knob: the parameter, the audio thread's mirror and the words follow.
    e.panPage.knob[2].setValue (-0.5, juce::sendNotificationSync);
    // Read without running messages: the user's direction is synchronous. Parameter and mirror
    // carry the knob's own number here, unlike the shaping knobs below, whose mirrors are scaled.
    EXPECT_NEAR (open.parameter (Param::pan (2)), -0.5f, 1.0e-4f);
    EXPECT_NEAR (open.synth.parameters.pan[2].load(), -0.5f, 1.0e-4f);
    EXPECT_EQ (e.panPage.valueLabel[2].getText(), "L50");

    // The host automates one: the knob and its words follow.
    open.setParameter (Param::pan (6), 0.3f);
    // The host's direction reaches the knob through the message loop, so the knob may be read only
    // after this.
    runMessages();
    EXPECT_NEAR (e.panPage.knob[6].getValue(), 0.3, 1.0e-4);
    EXPECT_EQ (e.panPage.valueLabel[6].getText(), "R30");

    // A double-click centres it.
    EXPECT_TRUE (e.panPage.knob[2].isDoubleClickReturnEnabled());
    EXPECT_EQ (e.panPage.knob[2].getDoubleClickReturnValue(), 0.0);

    // Pads 1 and 8 were touched neither by the user's move (pad 3) nor by the host's (pad 7), so
    // they must still stand in the centre.
    for (size_t k : { 0u, 7u })
        EXPECT_EQ (e.panPage.valueLabel[k].getText(), "C");
}

/** A view of a knob per pad, and what its knobs do both ways: the user's value with its words and
    the mirror the audio thread reads, then the host's value with its words, then the default. */
struct KnobViewRow
{
    const char* name;
    // Pointers to members, not to objects: each row is applied to a newly opened editor and its
    // synth, which do not exist yet when the table is built.
    PadKnobsPage Editor::* page;
    int (*parameter) (int padIndex);
    std::array<std::atomic<float>, 8> PluginParameters::* mirror;
    // userValue is in the knob's and parameter's units, mirrored in those of the audio thread: 35
    // on the knob arrives as 0.35.
    float userValue;  const char* userText;  float mirrored;
    float hostValue;  const char* hostText;
    float defaultValue;  const char* defaultText;
};

TEST (EditorBehaviour, TheShapingKnobsSpeakTheirValuesBothWaysAndReturnToTheirDefaults)
{
    // In the three rows the mirror is the knob's value divided by 100: tone -20 reads "Dark 20"
    // and is mirrored as -0.2. Each host value differs from both the user's value and the default,
    // so a step that did nothing cannot pass as the next one's result.
    const KnobViewRow rows[] {
        { "decay", &Editor::decayPage, Param::decay, &PluginParameters::decay, 35.0f,  "35 %",    0.35f, 150.0f, "150 %",     100.0f, "100 %" },
        { "tone",  &Editor::tonePage,  Param::tone,  &PluginParameters::tone,  -20.0f, "Dark 20", -0.2f, 20.0f,  "Bright 20", 0.0f,   "0" },
        { "velo",  &Editor::veloPage,  Param::vsens, &PluginParameters::vsens, 35.0f,  "35 %",    0.35f, 0.0f,   "0 %",       100.0f, "100 %" },
    };

    for (const auto& row : rows)
    {
        // The first and the last pad, where an index that is off by one shows up. Each also serves
        // as the untouched neighbour of the other.
        for (const int pad : { 0, 7 })
        {
            SCOPED_TRACE (std::string (row.name) + ", pad " + std::to_string (pad + 1));
            OpenEditor open;
            auto& page = (*open.editor).*row.page;
            auto& knob = page.knob[(size_t) pad];
            auto& words = page.valueLabel[(size_t) pad];
            const auto parameter = row.parameter (pad);
            runMessages();
            EXPECT_EQ (words.getText(), row.defaultText) << "at open";

            // The user turns the knob: the parameter, the audio thread's mirror and the words follow.
            knob.setValue (row.userValue, juce::sendNotificationSync);
            // No messages are run between the turn and these checks, so the parameter, the mirror
            // and the words must follow within setValue itself.
            EXPECT_NEAR (open.parameter (parameter), row.userValue, 1.0e-4f);
            EXPECT_NEAR ((open.synth.parameters.*row.mirror)[(size_t) pad].load(), row.mirrored, 1.0e-4f);
            EXPECT_EQ (words.getText(), row.userText);

            // The host automates it: the knob and its words follow.
            open.setParameter (parameter, row.hostValue);
            runMessages();
            EXPECT_NEAR (knob.getValue(), row.hostValue, 1.0e-4);
            EXPECT_EQ (words.getText(), row.hostText);

            // A double-click returns it to its default, and the parameter with it.
            knob.mouseDoubleClick (mouseEventAt (knob, knob.getLocalBounds().getCentre().toFloat()));
            // The double-click goes through the knob's mouse handler, and the parameter must
            // follow without the message loop. For decay this takes the host's 150 back to 100.
            EXPECT_NEAR (knob.getValue(), row.defaultValue, 1.0e-4);
            EXPECT_NEAR (open.parameter (parameter), row.defaultValue, 1.0e-4f);
            EXPECT_EQ (words.getText(), row.defaultText);

            // The other pads' knobs stayed where they were.
            const auto other = (size_t) (7 - pad);
            // 7 - pad is 7 for pad 0 and 0 for pad 7. The window is new for each pad, so the other
            // knob is still at its default unless this one's moves leaked into it.
            EXPECT_NEAR (page.knob[other].getValue(), row.defaultValue, 1.0e-4);
        }
    }
}

//==============================================================================
// The sliders' own writes into the mirrors: every move rewrites the volumes, the level and the
// pitches from the sliders; a filter or reverb knob writes only its own mirror besides.

struct SliderRow
{
    const char* name;
    // Points into the open editor, so the rows can be built only once it exists and must not
    // outlive it.
    juce::Slider* slider;
    double newValue;
    // Which of the three single mirrors this slider may write. Volumes, level and pitches need no
    // flag because they are expected rewritten in each row.
    bool writesHigh, writesNotch, writesRev;
};

TEST (EditorBehaviour, EachSliderRewritesItsMirrorsAndNoOthers)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& m = open.synth.parameters;
    runMessages();

    const SliderRow rows[] {
        { "levelSlider",     &e.levelSlider,     1.3,    false, false, false },
        { "highpassSlider",  &e.filterPage.highpassSlider,  5000.0, true,  false, false },
        { "lowpassSlider",   &e.filterPage.lowpassSlider,   300.0,  false, true,  false },
        { "reverbSlider",    &e.reverbPage.reverbSlider,    0.22,   false, false, true },
        { "pitchPage.knob[3]",  &e.pitchPage.knob[3],  -5.0,   false, false, false },
        { "mixerPage.fader[6]", &e.mixerPage.fader[6], 0.45,   false, false, false },
    };

    constexpr float stale = -99.0f;   // a mirror value no slider can produce

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        // Spoiled again for each row; otherwise values written by the previous slider would pass
        // as this one's work.
        for (size_t k = 0; k < 8; ++k)
        {
            m.vol[k] = stale;
            m.pit[k] = (int) stale;
        }
        // Assigning to an atomic returns the plain value, so the chain stores -99 in each of the
        // four, from right to left.
        m.level = m.high = m.notch = m.rev = stale;

        // A slider notifies only when its value changes, so newValue must differ from where the
        // slider stands. If it did not, the mirrors would keep -99 and the row would fail.
        row.slider->setValue (row.newValue, juce::sendNotificationSync);

        // Whichever slider moved, all eight volumes and pitches must now match the controls.
        // Moving levelSlider alone has to replace the -99 in vol[0] with fader 1's value. The
        // pitch mirror is an int, hence the cast.
        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_FLOAT_EQ (m.vol[k].load(), (float) e.mixerPage.fader[k].getValue()) << "vol" << k + 1;
            EXPECT_EQ (m.pit[k].load(), (int) e.pitchPage.knob[k].getValue()) << "pit" << k + 1;
        }

        EXPECT_FLOAT_EQ (m.level.load(), (float) e.levelSlider.getValue());
        // Anything but -99 counts as written. The highpass row must leave notch and rev at -99,
        // the lowpass row writes notch, and the other three kinds of slider leave high and notch
        // alone.
        EXPECT_EQ (m.high.load() != stale, row.writesHigh) << "high";
        EXPECT_EQ (m.notch.load() != stale, row.writesNotch) << "notch";
        EXPECT_EQ (m.rev.load() != stale, row.writesRev) << "rev";
        // Shows that the slider took the number as given; a value outside its range or off its
        // step would have been altered.
        EXPECT_NEAR (row.slider->getValue(), row.newValue, 1.0e-6);
    }
}
} // namespace
