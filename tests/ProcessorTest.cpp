/*
 * Builds a complete processor in nearly every test and checks it from outside: its identity and
 * buses, the notes and names of its pads, its menus and its factory kits. A choice is made through
 * machine(), and its effect is then looked for in the kit, in the panel texts and in the engine's
 * pads and synthesisers, which have to agree. Each test makes its own processor, so none depends
 * on what another has chosen. Pads are counted from 0 in the code and from 1 in the failure
 * messages, while kits go by their menu item number.
 */
#include "ZumbeloProcessor.h"
#include "model/NoteName.h"
#include "editor/ZumbeloEditor.h"
#include "kits/FactoryKits.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Has no input bus. A count of 0 gives a layout without any bus, which serves as one of the
// refused cases.
Layout stereoOutputs (int count)
{
    Layout layout;

    for (int i = 0; i < count; ++i)
        layout.outputBuses.add (juce::AudioChannelSet::stereo());

    return layout;
}

/** Which notes a pad's synthesiser answers to, and with how many sounds each. */
std::vector<std::pair<int, int>> notesAnswered (juce::Synthesiser& synth)
{
    std::vector<std::pair<int, int>> answered;

    // Tries the whole MIDI range, so a sound that answers to a note too many shows up as an extra
    // entry.
    for (int note = 0; note < 128; ++note)
    {
        int sounds = 0;

        for (int i = 0; i < synth.getNumSounds(); ++i)
            sounds += synth.getSound (i)->appliesToNote (note) ? 1 : 0;

        // Notes that nothing answers to are left out, so a pad with a single note gives a list of
        // one pair.
        if (sounds > 0)
            answered.emplace_back (note, sounds);
    }

    return answered;
}
}

TEST (Processor, IdentityAndFlags)
{
    ZumbeloProcessor synth;

    EXPECT_EQ (synth.getName(), "Multi Out Synth PlugIn");
    EXPECT_FALSE (synth.producesMidi());
    EXPECT_FALSE (synth.isMidiEffect());
    EXPECT_EQ (synth.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (synth.hasEditor());
    EXPECT_EQ (synth.getNumPrograms(), 1);
    EXPECT_EQ (synth.getCurrentProgram(), 0);
    EXPECT_EQ (synth.getProgramName (0), "Default");
    // There is one program, so any index past 0 has an empty name.
    EXPECT_EQ (synth.getProgramName (1), "");

    EXPECT_EQ (synth.getBusCount (true), 0);
    ASSERT_EQ (synth.getBusCount (false), 1);
    EXPECT_EQ (synth.getBus (false, 0)->getName(), "Output #1");
    EXPECT_EQ (synth.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (synth.getBus (false, 0)->isEnabledByDefault());
}

TEST (Processor, BusLayoutNegotiation)
{
    ZumbeloProcessor synth;

    // A valid output layout with an input added, so that the input alone can be the reason for
    // refusing it.
    Layout withInput = stereoOutputs (1);
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());

    // The first bus is a stereo one, so this is accepted unless the later buses are checked as
    // well.
    Layout withMono = stereoOutputs (1);
    withMono.outputBuses.add (juce::AudioChannelSet::mono());

    const struct { const char* name; Layout layout; bool accepted; } cases[] {
        { "one stereo output",       stereoOutputs (1),  true },
        { "two stereo outputs",      stereoOutputs (2),  true },
        { "sixteen stereo outputs",  stereoOutputs (16), true },
        { "no output",               stereoOutputs (0),  false },
        { "a mono output",           withMono,           false },
        { "an input bus",            withInput,          false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (synth.isBusesLayoutSupported (c.layout), c.accepted) << c.name;

    EXPECT_FALSE (synth.canAddBus (true));
    // Only one output is left at this point, and that one has to stay. The same question gets the
    // opposite answer below, once there are 16.
    EXPECT_FALSE (synth.canRemoveBus (false));

    // The processor starts with one output, so fifteen additions reach 16.
    for (int count = 1; count < 16; ++count)
        ASSERT_TRUE (synth.addBus (false)) << "bus " << count + 1;

    EXPECT_EQ (synth.getBusCount (false), 16);
    EXPECT_TRUE (synth.setBusesLayout (stereoOutputs (16)));
    // Asked again with 16 buses in use, to see that the rule also holds when a layout is actually
    // set and not just queried.
    EXPECT_FALSE (synth.setBusesLayout (withMono));
    EXPECT_FALSE (synth.addBus (false)) << "a 17th bus";
    EXPECT_TRUE (synth.canRemoveBus (false));
    EXPECT_TRUE (synth.removeBus (false));
}

TEST (Processor, PadsAfterConstruction)
{
    ZumbeloProcessor synth;

    const std::array<int, 8> notes { 36, 38, 40, 41, 43, 45, 47, 48 };
    // The octave number goes up at A and not at C, so 45 is A2 while 48 is C2.
    const std::array<const char*, 8> noteTexts { "C1", "D1", "E1", "F1", "G1", "A2", "B2", "C2" };
    const std::array<const char*, 8> names { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };

    for (size_t k = 0; k < 8; ++k)
    {
        SCOPED_TRACE ("pad " + std::to_string (k + 1));
        // The note is held both by the engine and by the kit; both are read, since one could be
        // right without the other.
        EXPECT_EQ (synth.engine.livePads[k].note.load(), notes[k]);
        EXPECT_EQ (synth.machine().kit().pads[k].note, notes[k]);
        EXPECT_EQ (synth.machine().kit().pads[k].noteName, noteTexts[k]);
        EXPECT_EQ (synth.machine().kit().pads[k].name, names[k]);
        EXPECT_EQ (synth.machine().panelTexts().padNames[k], names[k]);
        EXPECT_EQ (synth.engine.livePads[k].appliedPitch.load(), 0);
    }

    EXPECT_EQ (synth.machine().panelTexts().kitName, "TR8 Kit1");
    EXPECT_EQ (synth.machine().panelTexts().machine, "TR8");
    EXPECT_EQ (synth.machine().panelTexts().kitIndex, "Kit-1");
    // Kit numbers are menu item numbers. Item 1 is the header, so the first kit is number 2
    // although its label says Kit-1.
    EXPECT_EQ (synth.machine().kitNumber(), 2);
    EXPECT_EQ (synth.machine().confirmedKitNumber(), 2);
}

TEST (Processor, NoteNamesStepTheOctaveAtA)
{
    // The names of notes 36 to 83 in order. G#1 is followed by A2, and C2 comes after B2.
    const juce::StringArray expected = juce::StringArray::fromTokens (
        "C1 C#1 D1 D#1 E1 F1 F#1 G1 G#1 A2 A#2 B2 C2 C#2 D2 D#2 E2 F2 F#2 G2 G#2 A3 A#3 B3 "
        "C3 C#3 D3 D#3 E3 F3 F#3 G3 G#3 A4 A#4 B4 C4 C#4 D4 D#4 E4 F4 F#4 G4 G#4 A5 A#5 B5", false);

    // Fatal, because the loop below takes its range from this list and would otherwise test too
    // few notes or too many.
    ASSERT_EQ (DrumMachine::highestPadNote - DrumMachine::lowestPadNote + 1, expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (juce::String (noteName (DrumMachine::lowestPadNote + i)), expected[i]) << "note " << i + 36;
}

TEST (Processor, MenusHoldTheirItems)
{
    // Flattens a menu into pairs of item number and text, in the order shown.
    const auto items = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> result;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.emplace_back (it.getItem().itemID, it.getItem().text);

        return result;
    };

    const auto notes = items (ZumbeloEditor::makeNoteMenu());
    // The Default item and the 48 notes. Item numbers start at 1, so note n has number n - 34: 36
    // is item 2, 45 is item 11 and 83 is item 49.
    ASSERT_EQ (notes.size(), 49u);
    EXPECT_EQ (notes.front(), std::make_pair (1, juce::String ("Default")));
    EXPECT_EQ (notes[1], std::make_pair (2, juce::String ("C1")));
    EXPECT_EQ (notes[10], std::make_pair (11, juce::String ("A2")));
    EXPECT_EQ (notes.back(), std::make_pair (49, juce::String ("B5")));

    const auto kitItems = items (ZumbeloEditor::makeFactoryKitMenu());
    // A header and 34 kits. The header takes number 1, which leaves 2 to 35 for the kits.
    ASSERT_EQ (kitItems.size(), 35u);
    EXPECT_EQ (kitItems[0], std::make_pair (1, juce::String ("Drum Kits:")));
    EXPECT_EQ (kitItems[1], std::make_pair (2, juce::String ("TR Kit1")));
    EXPECT_EQ (kitItems[15], std::make_pair (16, juce::String ("AL KitBasic")));
    EXPECT_EQ (kitItems[34], std::make_pair (35, juce::String ("FX Drums")));

    const auto machines = items (ZumbeloEditor::makeMachineMenu());
    ASSERT_EQ (machines.size(), 5u);
    EXPECT_EQ (machines[0], std::make_pair (29, juce::String ("Machines:")));
    EXPECT_EQ (machines[2], std::make_pair (3, juce::String ("Alesis H16-B")));
    // The second machine opens at kit 16, the same number that kitItems[15] carries in the kit
    // menu above.
    EXPECT_EQ (DrumMachine::machineFirstKit[1], 16);

    // Kept in a variable because the iterator refers to the menu and does not own it.
    const auto kitMenu = ZumbeloEditor::makeFactoryKitMenu();
    juce::PopupMenu::MenuItemIterator header (kitMenu);
    ASSERT_TRUE (header.next());
    EXPECT_EQ (header.getItem().colour, juce::Colours::orange);
}

TEST (Processor, EachPadAnswersToItsOwnNoteOnly)
{
    ZumbeloProcessor synth;

    for (size_t k = 0; k < 8; ++k)
    {
        const auto answered = notesAnswered (synth.engine.synth[k]);
        // Fatal, as the next lines read the first entry.
        ASSERT_EQ (answered.size(), 1u) << "pad " << k + 1;
        EXPECT_EQ (answered[0].first, DrumMachine::defaultPadNote[k]) << "pad " << k + 1;
        EXPECT_EQ (answered[0].second, 1) << "exactly one sound plays pad " << k + 1;
    }
}

TEST (Processor, ChangenoteRetargetsOnePad)
{
    ZumbeloProcessor synth;

    // The pad is zero-based, so this is the third pad, whose note was 40.
    synth.machine().setPadNote (2, 45);

    EXPECT_EQ (synth.engine.livePads[2].note.load(), 45);
    EXPECT_EQ (synth.machine().kit().pads[2].note, 45);
    EXPECT_EQ (synth.machine().kit().pads[2].noteName, "A2");
    EXPECT_EQ (synth.machine().panelTexts().noteNames[2], "A2");
    // The list holds 45 alone, so the sound no longer answers to the old note 40.
    EXPECT_EQ (notesAnswered (synth.engine.synth[2]), (std::vector<std::pair<int, int>> { { 45, 1 } }));
    // Two pads may share a note. Pad 6 had 45 from the start, and giving it to another pad takes
    // nothing away from it.
    EXPECT_EQ (notesAnswered (synth.engine.synth[5]), (std::vector<std::pair<int, int>> { { 45, 1 } })) << "pad 6 keeps note 45 too";
    EXPECT_EQ (synth.engine.livePads[1].note.load(), 38);
}

TEST (Processor, APadsNoteIgnoresWhatNoMenuCanAsk)
{
    // Pads are counted from 1 here and lowered by one in the call, so 0 and 9 lie just outside the
    // eight pads. Notes 35 and 84 lie just outside the range 36 to 83.
    const struct { int pad, note; } cases[] { { 0, 40 }, { 9, 40 }, { -1, 40 }, { 2, 35 }, { 2, 84 }, { 2, -100 }, { 2, 100000 } };

    for (const auto& c : cases)
    {
        // A new processor for each case, so a change let through by one case cannot be blamed on
        // the next.
        ZumbeloProcessor synth;
        synth.machine().setPadNote (c.pad - 1, c.note);

        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_EQ (synth.machine().kit().pads[k].note, DrumMachine::defaultPadNote[k]) << "pad " << c.pad << ", note " << c.note;
            EXPECT_EQ (synth.machine().kit().pads[k].noteName, juce::String (noteName (DrumMachine::defaultPadNote[k])));
        }
    }
}

TEST (Processor, AKitNumberOutsideTheMenuChangesNothing)
{
    ZumbeloProcessor synth;
    // A note other than the default, so that a refused kit which reset the notes would be noticed.
    synth.machine().setPadNote (0, 50);

    std::vector<juce::SynthesiserSound*> before;

    // The addresses of the loaded sounds. Loading a kit puts new sounds in place, so an unchanged
    // address means that nothing was loaded.
    for (auto& s : synth.engine.synth)
        before.push_back (s.getSound (0).get());

    // 36 is one past the last kit and 1 is the menu's header; the others are far outside or not
    // positive.
    for (const auto kit : { 36, 1, 0, -3, 1000 })
    {
        synth.machine().chooseFactoryKit (kit);

        EXPECT_EQ (synth.machine().panelTexts().kitName, "TR8 Kit1") << "kit " << kit;
        EXPECT_EQ (synth.machine().panelTexts().machine, "TR8");
        EXPECT_EQ (synth.machine().panelTexts().kitIndex, "Kit-1");
        EXPECT_EQ (synth.engine.livePads[0].note.load(), 50);

        for (size_t k = 0; k < 8; ++k)
            EXPECT_EQ (synth.engine.synth[k].getSound (0).get(), before[k]) << "kit " << kit << " pad " << k + 1;
    }

    synth.machine().chooseFactoryKit (2);
    // Shows that comparing addresses does reveal a load, even of the kit that was already chosen;
    // without it the checks in the loop would prove little.
    EXPECT_NE (synth.engine.synth[0].getSound (0).get(), before[0]) << "kit 2 reloads";
    EXPECT_EQ (synth.engine.livePads[0].note.load(), 50) << "the chosen note survives a reload";
}

TEST (Processor, EveryKitOfTheMenuLoadsItsLabelsPadNamesAndEightSounds)
{
    ZumbeloProcessor synth;
    // Sets the rate before any kit is chosen. The layers are expected to carry this same 48000
    // below.
    synth.prepareToPlay (48000.0, 512);

    for (int number = ZumbeloProcessor::firstKit; number <= ZumbeloProcessor::lastKit; ++number)
    {
        SCOPED_TRACE ("kit " + std::to_string (number));
        const auto* kit = FactoryKit::find (number);
        // Fatal, since the labels and pad names are read through this pointer.
        ASSERT_NE (kit, nullptr);

        synth.machine().chooseFactoryKit (number);

        EXPECT_EQ (synth.machine().panelTexts().kitName, kit->name);
        EXPECT_EQ (synth.machine().panelTexts().machine, kit->machine);
        EXPECT_EQ (synth.machine().panelTexts().kitIndex, kit->index);

        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_EQ (synth.machine().panelTexts().padNames[k], kit->padNames[k]);
            // getSound returns the base class, and layerFor belongs to PadSound, hence the cast.
            const auto* layer = static_cast<PadSound*> (synth.engine.synth[k].getSound (0).get())->layerFor (100);
            ASSERT_NE (layer, nullptr) << "pad " << k + 1;
            EXPECT_EQ (layer->sampleRate, 48000.0);
            // Takes the peak over the whole layer, so a sound that loaded but is silent or very
            // faint fails too.
            EXPECT_GT (layer->audio.getMagnitude (0, layer->audio.getNumSamples()), 0.5f) << "pad " << k + 1;
        }
    }
}
