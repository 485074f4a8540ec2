// Saving and restoring the processor's state: the exact block a fresh instance writes, a full
// round trip, every kind of malformed block and what it must leave behind, and the stored
// fuzz inputs.

#include "SavedState.h"
#include "fuzz/StateInvariants.h"
#include "state/StateBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// State blocks are built here as raw bytes, as text or by editing an XML document, restored into a
// ZumbeloProcessor, and judged by a printed description of its pads, kit and parameters. The
// expected result is a State taken from a second processor in the same starting condition and then
// changed by hand, so both sides are printed by the same code and a mismatch shows as differing
// lines. The table of malformed blocks serves twice: the restore test runs it, and the disabled
// seed writer stores its smaller blocks in the corpus directory that the last test reads. Beyond
// comparing state, the tests play notes, because a restore must also leave pads that answer and
// sound that stays finite.
constexpr size_t numPads = ZumbeloProcessor::numPads;
constexpr int numParameters = PluginParameters::numParameters;

//==============================================================================
using saved_state::save, saved_state::restore;

// The caller owns the document. The result is null when the header's magic does not match or the
// text does not parse, so callers that expect a document check it first or rely on a block the
// processor has just saved.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The inverse of documentOf: JUCE adds the header and the closing zero byte itself, so a block
// made this way has a correct frame and only the document can be at fault.
juce::MemoryBlock blockOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

/** A block with any header and any text. */
juce::MemoryBlock rawBlock (juce::uint32 magic, juce::uint32 length, const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // writeInt writes little-endian, so the bytes are the same on every machine: the magic
    // 0x21324356 starts the block as 56 43 32 21.
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.data(), text.size());
    // MemoryOutputStream lets its block grow beyond what has been written and trims it on flush.
    // Without this line the block would be returned before the stream's destructor trims it, and
    // cases that depend on the exact size would have spare bytes at the end.
    out.flush();
    return block;
}

constexpr juce::uint32 magic = 0x21324356;

/** A block whose header is right for the text that follows it, and its zero byte. */
juce::MemoryBlock textBlock (const std::string& text)
{
    // The length field counts the text without its zero byte, so a block is always 9 bytes longer
    // than its text: "hello there" has 11 characters, a length field of 11 and a block of 20
    // bytes.
    return rawBlock (magic, (juce::uint32) text.size(), text + '\0');
}

/** A block written out as hexadecimal digits, as a fuzz reproducer is quoted. */
juce::MemoryBlock hexBlock (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    return block;
}

// The value in the parameter's own units, such as semitones or hertz, not the host's 0 to 1. The
// index must be below numParameters, since the identifier is looked up and the pointer used
// without a check.
float parameterValue (ZumbeloProcessor& processor, int index)
{
    return processor.treeState.getRawParameterValue (PluginParameters::idOf (index))->load();
}

void setParameter (ZumbeloProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.treeState.getParameter (id);
    // A host sets parameters on a scale of 0 to 1, so the value is converted first. The conversion
    // also brings it into the parameter's range, which lets a test pass a number that is too large
    // and expect the range's end.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void choosePadNote (ZumbeloProcessor& processor, size_t pad, int note)
{
    processor.machine().setPadNote ((int) pad, note);
}

/** The loudest sample over 100 ms after a note-on; every voice is stopped again afterwards. */
float peakOfNote (ZumbeloProcessor& processor, int note)
{
    constexpr int blockSize = 441;
    // Ten blocks of 441 samples are 4410 samples, which at 44100 Hz is the 100 ms that are
    // measured. Both numbers have to change together if the span is to stay the same.
    processor.prepareToPlay (44100.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    float peak = 0.0f;

    for (int i = 0; i < 10; ++i)
    {
        processor.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, blockSize));
    }

    // Channel 0 stands for all channels, and false stops the voices at once instead of letting
    // them ring out. Otherwise a note from one call would still sound in the next and count
    // towards its peak, which would spoil the checks for silence.
    for (auto& synth : processor.engine.synth)
        synth.allNotesOff (0, false);

    return peak;
}

//==============================================================================
/** Everything a restore can change: the kit model, the kit's label and the parameters, which
    a test that expects a state sets on a processor of its own. */
struct State
{
    // The kit and its label are copied at this moment, but the processor is held by reference and
    // must outlive the State. Bring the processor to its starting condition before constructing
    // one: later changes to its kit are not seen, while later changes to its parameters are.
    explicit State (ZumbeloProcessor& p) : kit (p.machine().kit()), kitLabel (p.machine().panelTexts().kitName), processor (p) {}

    Kit kit;
    juce::String kitLabel;
    ZumbeloProcessor& processor;
};

/** A state in a form that prints and compares. */
std::string describe (const State& state)
{
    juce::String text;

    for (size_t k = 0; k < numPads; ++k)
        text << "pad " << (int) k + 1 << ": name '" << state.kit.pads[k].name << "' note "
             << state.kit.pads[k].note << " note name '" << state.kit.pads[k].noteName << "'\n";

    text << "kit label '" << state.kitLabel << "' kit " << state.kit.number << "\n";

    // Parameters are read from the live processor at the time of printing, with four decimals, so
    // a difference smaller than that does not fail a comparison. The pads and label above come
    // from the copies, which is why an expected state can edit them freely.
    for (int i = 0; i < numParameters; ++i)
        text << PluginParameters::idOf (i) << " " << juce::String (parameterValue (state.processor, i), 4) << "\n";

    return text.toStdString();
}

std::string describeState (ZumbeloProcessor& processor)
{
    return describe (State (processor));
}

// The pad names of kit 2, the kit a fresh instance starts with. They double as the sign of a
// reload: a case that restores names like "Saved0" and then loads kit 2 must show these instead.
const std::array<const char*, numPads> kitPadNames { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };

//==============================================================================
/** A fresh instance saves exactly this. */
TEST (State, FreshInstanceSavesTheFactoryBlock)
{
    ZumbeloProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();

    // The sizes below are computed as size - 9, for 8 header bytes and the closing zero. The sizes
    // are unsigned, so a shorter block would wrap round to a huge number; the assertion stops the
    // test before that.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::vector<int> (bytes, bytes + 4), (std::vector<int> { 0x56, 0x43, 0x32, 0x21 }));
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const std::string text (reinterpret_cast<const char*> (bytes + 8), size - 9);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos) << "the document is one line";
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // how the text begins.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Zumbelo ", 0), 0u) << text;

    const auto document = documentOf (block);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Zumbelo");

    // Compared as an ordered list, so a changed order fails as well as a changed value. The texts
    // are written out in full rather than taken from the kit tables, which pins the stored format
    // itself.
    const std::vector<std::pair<std::string, std::string>> attributes {
        { "inst0", "Kick1" }, { "note0", "36" }, { "tec0", "C1" },
        { "inst1", "Snare" }, { "note1", "38" }, { "tec1", "D1" },
        { "inst2", "Tom1" },  { "note2", "40" }, { "tec2", "E1" },
        { "inst3", "Tom2" },  { "note3", "41" }, { "tec3", "F1" },
        { "inst4", "Clap" },  { "note4", "43" }, { "tec4", "G1" },
        { "inst5", "OH" },    { "note5", "45" }, { "tec5", "A2" },
        { "inst6", "CH" },    { "note6", "47" }, { "tec6", "B2" },
        { "inst7", "Crash" }, { "note7", "48" }, { "tec7", "C2" },
        { "disKit", "TR8 Kit1" }, { "reskit", "2" },
    };

    std::vector<std::pair<std::string, std::string>> written;

    for (int i = 0; i < document->getNumAttributes(); ++i)
        written.emplace_back (document->getAttributeName (i).toStdString(), document->getAttributeValue (i).toStdString());

    EXPECT_EQ (written, attributes);

    // The identifiers are in alphabetical order, not in the order of the parameter table. The list
    // is also complete: a fresh instance writes no PARAM for seq or chain, for example, so a
    // parameter that starts to appear here changes the block that every new instance saves.
    const std::vector<std::string> identifierOrder {
        "ef3", "ef4", "ef5", "ef6", "high", "hpf", "level", "lpf", "notch",
        "pan1", "pan2", "pan3", "pan4", "pan5", "pan6", "pan7", "pan8",
        "pitch1", "pitch2", "pitch3", "pitch4", "pitch5", "pitch6", "pitch7", "pitch8",
        "rev", "reverb", "vol1", "vol2", "vol3", "vol4", "vol5", "vol6", "vol7", "vol8",
    };

    std::vector<std::string> ids;

    for (auto* child : document->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id").toStdString();
        ids.push_back (id);

        EXPECT_EQ (child->getTagName(), "PARAM") << id;
        ASSERT_EQ (child->getNumAttributes(), 2) << id;
        EXPECT_EQ (child->getAttributeName (0), "id") << id;
        EXPECT_EQ (child->getAttributeName (1), "value") << id;

        const auto* description = std::find_if (PluginParameters::descriptions.begin(), PluginParameters::descriptions.end(),
                                                [&] (const auto& d) { return id == d.id; });
        // The iterator is used on the next line, so an unknown identifier has to end the test here
        // rather than be read past the end of the table.
        ASSERT_NE (description, PluginParameters::descriptions.end()) << id;
        // The stored text comes from a float, so 0.8 may be written as 0.800000011920929; the
        // tolerance accepts that and nothing coarser.
        EXPECT_NEAR (child->getDoubleAttribute ("value"), description->defaultValue, 1.0e-6) << id;
    }

    EXPECT_EQ (ids, identifierOrder);
}

//==============================================================================
/** Two values per parameter: one that is saved, and one it is changed to before the restore. */
struct ParameterChange
{
    const char* id;       // a full identifier, or the prefix of a numbered family
    float saved, changed;
};

// In each row the saved and the changed value differ, so a restore that skips a parameter leaves
// it visibly wrong. A new parameter family needs a row here, or changeFor reports a failure.
const ParameterChange parameterChanges[] {
    { "level", 1.2f, 0.4f },   { "pitch", 2.0f, -3.0f },  { "high", 120.0f, 900.0f },
    { "notch", 6000.0f, 800.0f }, { "reverb", 0.2f, 0.05f }, { "ef", 1.0f, 0.0f },
    { "hpf", 1.0f, 0.0f },     { "lpf", 1.0f, 0.0f },     { "rev", 1.0f, 0.0f },
    { "vol", 0.7f, 0.3f },     { "pan", 0.5f, -0.25f },   { "pattern", 5.0f, 2.0f },
    { "seq", 1.0f, 0.0f },     { "decay", 40.0f, 150.0f }, { "tone", -30.0f, 60.0f },
    { "vsens", 50.0f, 20.0f },    { "chain", 1.0f, 0.0f },
};

const ParameterChange& changeFor (const juce::String& id)
{
    for (const auto& change : parameterChanges)
        if (id.trimCharactersAtEnd ("0123456789") == change.id)
            return change;

    ADD_FAILURE() << "no change listed for " << id;
    // A reference has to be returned even when nothing matches. The failure is already recorded,
    // so the first row merely lets the test run on and name any further missing identifiers.
    return parameterChanges[0];
}

void setAllParameters (ZumbeloProcessor& processor, bool saved)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& change = changeFor (PluginParameters::idOf (i));
        setParameter (processor, PluginParameters::idOf (i), saved ? change.saved : change.changed);
    }
}

/** The root's attribute names, then the identifiers of its children, in document order. */
std::vector<std::string> documentOrder (const juce::MemoryBlock& block)
{
    // The list stays empty when the block cannot be read. Values are left out on purpose of the
    // comparison: it concerns the order alone, and the values are checked through describeState.
    std::vector<std::string> names;

    if (const auto document = documentOf (block))
    {
        for (int i = 0; i < document->getNumAttributes(); ++i)
            names.push_back (document->getAttributeName (i).toStdString());

        for (auto* child : document->getChildIterator())
            names.push_back (child->getTagName().toStdString() + " " + child->getStringAttribute ("id").toStdString());
    }

    return names;
}

TEST (State, RestoreBringsBackWhatWasSavedAndThePadsAnswerToTheRestoredNotes)
{
    // No saved note is also a factory note or one of the changed notes. A pad left on its factory
    // note, or on the note it was changed to, therefore cannot pass as restored.
    const std::array<int, numPads> savedNotes { 37, 39, 42, 44, 46, 49, 51, 53 };
    const std::array<int, numPads> changedNotes { 60, 61, 62, 63, 64, 65, 66, 67 };

    ZumbeloProcessor processor;
    setAllParameters (processor, true);

    for (size_t k = 0; k < numPads; ++k)
        choosePadNote (processor, k, savedNotes[k]);

    const auto block = save (processor);
    const auto before = describeState (processor);

    setAllParameters (processor, false);

    processor.machine().chooseFactoryKit (16);   // other pad names

    for (size_t k = 0; k < numPads; ++k)
        choosePadNote (processor, k, changedNotes[k]);

    processor.machine().setKitName ("Another kit");
    // Proves that the changes above took effect. If they had not, the comparison after the restore
    // would succeed without the restore having done anything.
    ASSERT_NE (describeState (processor), before);

    restore (processor, block);

    EXPECT_EQ (describeState (processor), before);

    for (size_t k = 0; k < numPads; ++k)
    {
        // The note names are not derived from the notes when a block is read but stored beside
        // them, so the two could drift apart; here each must be the name of its saved note.
        EXPECT_EQ (processor.machine().kit().pads[k].noteName, juce::String (noteName (savedNotes[k]))) << "pad " << k + 1;
        EXPECT_EQ (processor.machine().kit().pads[k].name, kitPadNames[k]) << "pad " << k + 1;
    }

    for (int i = 0; i < numParameters; ++i)
        EXPECT_NEAR (parameterValue (processor, i), changeFor (PluginParameters::idOf (i)).saved, 1.0e-4)
            << PluginParameters::idOf (i);

    for (size_t k = 0; k < numPads; ++k)
    {
        // These are the values the sound engine reads, a different place from the parameter tree
        // checked above. The numbers 2 and 0.7 are the saved values of the pitch and vol rows in
        // parameterChanges.
        EXPECT_EQ (processor.parameters.pit[k].load(), 2) << "pad " << k + 1;
        EXPECT_FLOAT_EQ (processor.parameters.vol[k].load(), 0.7f) << "pad " << k + 1;
    }

    // Silence is checked first, before any sound leaves a reverb tail behind.
    for (size_t k = 0; k < numPads; ++k)
        EXPECT_LT (peakOfNote (processor, changedNotes[k]), 1.0e-6f) << "pad " << k + 1 << " still on its changed note";

    for (size_t k = 0; k < numPads; ++k)
        EXPECT_GT (peakOfNote (processor, savedNotes[k]), 0.01f) << "pad " << k + 1 << " silent on its restored note";

    EXPECT_EQ (documentOrder (save (processor)), documentOrder (block)) << "a second save keeps the document's order";
}

//==============================================================================
/** The document the malformed cases start from: a fresh instance's, with vol2 at 0.6 and pad
    and kit values that no kit load produces; no kit has number 36, so reading it reloads nothing. */
juce::XmlElement savedDocument()
{
    ZumbeloProcessor source;
    // The value 0.6 is neither vol2's default of 0.8 nor the 0.3 that prepareBaseline sets, so
    // each outcome has its own number: 0.6 means restored, 0.8 means reset to the default and 0.3
    // means untouched.
    setParameter (source, "vol2", 0.6f);
    auto document = documentOf (save (source));

    for (size_t k = 0; k < numPads; ++k)
    {
        document->setAttribute ("inst" + juce::String (k), "Saved" + juce::String (k));
        document->setAttribute ("note" + juce::String (k), 50 + (int) k);
        // "S0" is not the name of note 50. A restore that worked out the name from the note
        // instead of reading it would be caught.
        document->setAttribute ("tec" + juce::String (k), "S" + juce::String (k));
    }

    document->setAttribute ("disKit", "Saved kit");
    document->setAttribute ("reskit", 36);
    // Returns a copy, since the document itself is freed when the function ends.
    return *document;
}

/** What reading savedDocument() gives. */
void readSavedDocument (State& expected)
{
    // Must mirror savedDocument line by line. The other parameters need no mention: the document
    // holds their defaults, and the processors it is restored into have them at their defaults
    // too.
    for (size_t k = 0; k < numPads; ++k)
    {
        expected.kit.pads[k].name = "Saved" + juce::String (k);
        expected.kit.pads[k].note = 50 + (int) k;
        expected.kit.pads[k].noteName = "S" + juce::String (k);
    }

    expected.kitLabel = "Saved kit";
    expected.kit.number = 36;
    setParameter (expected.processor, "vol2", 0.6f);
}

// Loading kit 2 during a restore replaces only the pad names and the label. The notes and note
// names keep what the block said, and the kit number is left to the caller. Call it after
// readSavedDocument, which would otherwise write the saved names over these.
void reloadKit (State& expected)
{
    for (size_t k = 0; k < numPads; ++k)
        expected.kit.pads[k].name = kitPadNames[k];

    expected.kitLabel = "TR8 Kit1";
}

void setNotes (State& expected, const std::array<int, numPads>& notes)
{
    // Only the numbers change. The note names stay as the document gave them, which is what a
    // block with edited note attributes and untouched tec attributes restores to.
    for (size_t k = 0; k < numPads; ++k)
        expected.kit.pads[k].note = notes[k];
}

juce::XmlElement edited (std::function<void (juce::XmlElement&)> edit)
{
    // Built on the first call and then kept, as making it needs a whole processor. Each call edits
    // a copy, so no case sees the changes of another.
    static const auto saved = savedDocument();
    auto document = saved;
    edit (document);
    return document;
}

juce::XmlElement* parameterChild (juce::XmlElement& document, const juce::String& id)
{
    // The child still belongs to the document, and the result is null when no child has this
    // identifier. The cases use it without a check, so they may name only parameters that a fresh
    // instance saves.
    return document.getChildByAttribute ("id", id);
}

std::string textOf (const juce::XmlElement& document)
{
    return document.toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
}

std::string nested (int depth)
{
    // The tags are opened and never closed, so the text is refused at any depth. What the case
    // adds is the depth itself: a parser that calls itself for each level could run out of stack
    // before it finds the error.
    std::string text = "<Zumbelo reskit=\"7\">";

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    return text;
}

/** The saved document's text with an attribute written into its root a second time. */
std::string withRootAttribute (const std::string& attribute)
{
    auto text = textOf (edited ([] (auto&) {}));
    // The 9 is the length of "<Zumbelo " with its space, so the new attribute lands before the
    // first existing one. This has to be done in the text, because setAttribute on an element
    // replaces a value of the same name instead of adding a second.
    const auto root = text.find ("<Zumbelo ") + 9;
    return text.insert (root, attribute + " ");
}

/** A document that holds as many tags as a block may, with no parameter: the restore adds those,
    and the state then saves more tags than a block may hold. */
std::string documentFullOfTags()
{
    std::string text = "<Zumbelo reskit=\"7\">";

    // The 1022 empty elements and the root's opening and closing tag make 1024 tags.
    for (int i = 0; i < 1022; ++i)
        text += "<a/>";

    return text + "</Zumbelo>";
}

void readNothing (State& expected)
{
    // What remains when a block is accepted but has none of the attributes: texts become empty and
    // numbers 0. Parameters are not mentioned because a document without PARAM children leaves
    // them as they were.
    for (size_t k = 0; k < numPads; ++k)
    {
        expected.kit.pads[k].name = {};
        expected.kit.pads[k].note = 0;
        expected.kit.pads[k].noteName = {};
    }

    expected.kitLabel = {};
    expected.kit.number = 0;
}

struct MalformedCase
{
    const char* name;
    juce::MemoryBlock block;
    // Kept apart from expectedChange because a reload can leave no trace in the description: the
    // starting state already has kit 2, so loading it again yields the same names and label. The
    // test recognises it by the machine label and by the notes the engine listens to.
    bool reloadsKit;
    std::function<void (State&)> expectedChange;   // applied to the state before; null: no change
};

std::vector<MalformedCase> malformedCases()
{
    const auto text = textOf (edited ([] (auto&) {}));
    const auto length = (juce::uint32) text.size();
    // The position just after the declaration's closing "?>", so a case can put a document type
    // definition between the declaration and the root, the only place where one may stand.
    const auto endOfDeclaration = text.find ("?>") + 2;
    const auto readAll = [] (State& e) { readSavedDocument (e); };

    // The length rows show the rule for the frame: a length beyond the data is cut to what is
    // there and the document is read, whereas half the length ends the text inside the document
    // and it is refused. Refused rows have no expected change. When adding a row, give reskit a
    // value without a kit, such as 36, unless the row is about reloading.
    return {
        { "8 bytes", rawBlock (magic, 1, ""), false, nullptr },
        { "nothing but the header and a zero", rawBlock (magic, 1, std::string (1, '\0')), false, nullptr },
        { "magic byte-swapped", rawBlock (juce::ByteOrder::swap (magic), length, text + '\0'), false, nullptr },
        { "length field 0", rawBlock (magic, 0, text + '\0'), false, nullptr },
        { "length field negative", rawBlock (magic, 0xffffffffu, text + '\0'), false, nullptr },
        { "length field larger than the data", rawBlock (magic, length + 1000, text + '\0'), false, readAll },
        { "length field without the zero byte", rawBlock (magic, length, text), false, readAll },
        { "text cut short by the length field", rawBlock (magic, length / 2, text + '\0'), false, nullptr },
        { "text cut short by a zero byte", rawBlock (magic, length, text.substr (0, 40) + '\0' + text.substr (41)), false, nullptr },
        { "not XML", textBlock ("hello there"), false, nullptr },
        { "text that is not UTF-8", textBlock ("\xf0" + text), false, nullptr },
        { "a broken UTF-8 sequence at the end of the block", rawBlock (magic, length + 1, text + "\xf0"), false, nullptr },
        { "a document type definition",
          textBlock (text.substr (0, endOfDeclaration) + "<!DOCTYPE Zumbelo [<!ENTITY a \"&Xa;\">]>"
                     + "<Zumbelo reskit=\"7\">&a;</Zumbelo>"), false, nullptr },
        { "a processing instruction followed by text inside an element",
          textBlock ("<?xml version=\"1.0\"?><Zumbelo reskit=\"7\"><?pi?>text</Zumbelo>"), false, nullptr },
        { "a character reference cut off by the end of the text",
          rawBlock (magic, 1000, "<Zumbelo reskit=\"7\">&#x2"), false, nullptr },
        { "an entity that is not defined", textBlock ("<Zumbelo reskit=\"7\">&<a>x;</Zumbelo>"), false, nullptr },
        { "a reference to no character", textBlock ("<Zumbelo reskit=\"7\" inst0=\"&#0;\"/>"), false, nullptr },
        { "elements nested 200000 deep", textBlock (nested (200000)), false, nullptr },
        { "elements nested 2000 deep", textBlock (nested (2000)), false, nullptr },
        { "another root name", blockOf (edited ([] (auto& d) { d.setTagName ("Other"); })), true, nullptr },
        { "root name in other case", blockOf (edited ([] (auto& d) { d.setTagName ("zUMBELO"); })), false, readAll },
        { "kit 2 reloads the kit with the restored notes",
          blockOf (edited ([] (auto& d) { d.setAttribute ("reskit", 2); })), true,
          [] (State& e) { readSavedDocument (e); e.kit.number = 2; reloadKit (e); } },
        { "missing reskit", blockOf (edited ([] (auto& d) { d.removeAttribute ("reskit"); })), false,
          [] (State& e) { readSavedDocument (e); e.kit.number = 0; } },
        { "missing note3", blockOf (edited ([] (auto& d) { d.removeAttribute ("note3"); })), false,
          [] (State& e) { readSavedDocument (e); e.kit.pads[3].note = 0; } },
        { "missing inst2, tec2 and disKit",
          blockOf (edited ([] (auto& d) { d.removeAttribute ("inst2"); d.removeAttribute ("tec2"); d.removeAttribute ("disKit"); })), false,
          [] (State& e) { readSavedDocument (e); e.kit.pads[2].name = {}; e.kit.pads[2].noteName = {}; e.kitLabel = {}; } },
        { "numbers read as atoi reads them",
          blockOf (edited ([] (auto& d)
          {
              // In order these give 41, 0, 40, 7, -12, INT_MAX, INT_MIN and 5: white space and a
              // plus sign are skipped, reading stops at the first character that is no digit, a
              // text without a number is 0, and a number too large for an int stops at the nearest
              // limit.
              const char* texts[] { " 41", "x", "40abc", "+7", "-12", "99999999999", "-99999999999", "\t\n 5" };

              for (size_t k = 0; k < numPads; ++k)
                  d.setAttribute ("note" + juce::String (k), texts[k]);

              // One more than INT_MAX, so it is read as INT_MAX. No kit has that number, and the
              // row expects no reload.
              d.setAttribute ("reskit", "2147483648");
          })), false,
          [] (State& e)
          {
              readSavedDocument (e);
              setNotes (e, { 41, 0, 40, 7, -12, INT_MAX, INT_MIN, 5 });
              e.kit.number = INT_MAX;
          } },
        { "notes out of range with the kit reloaded",
          blockOf (edited ([] (auto& d)
          {
              // The values on both sides of the MIDI range 0 to 127, and the limits of int. They
              // are expected back unchanged, in the kit and in the engine's live pads alike;
              // nothing clamps them on the way.
              const int notes[] { INT_MIN, -1, 0, 127, 128, 1000, INT_MAX, 83 };

              for (size_t k = 0; k < numPads; ++k)
                  d.setAttribute ("note" + juce::String (k), notes[k]);

              d.setAttribute ("reskit", 2);
          })), true,
          [] (State& e)
          {
              // The order matters: this sets every note, the kit number and the label, and the
              // calls after it overwrite parts of that.
              readSavedDocument (e);
              setNotes (e, { INT_MIN, -1, 0, 127, 128, 1000, INT_MAX, 83 });
              e.kit.number = 2;
              reloadKit (e);
          } },
        { "PARAM vol2 without value", blockOf (edited ([] (auto& d) { parameterChild (d, "vol2")->removeAttribute ("value"); })), false,
          [] (State& e) { readSavedDocument (e); setParameter (e.processor, "vol2", 0.8f); } },
        { "no PARAM for vol2", blockOf (edited ([] (auto& d) { d.removeChildElement (parameterChild (d, "vol2"), true); })), false,
          [] (State& e) { readSavedDocument (e); setParameter (e.processor, "vol2", 0.3f); } },
        { "PARAM values beyond their ranges",
          blockOf (edited ([] (auto& d)
          {
              // Each value ends at the nearer end of its range: 7 becomes 1 for vol2, minus
              // infinity becomes -6 for pitch3, and 1e300 becomes 22000 for high.
              parameterChild (d, "vol2")->setAttribute ("value", "7");
              parameterChild (d, "pitch3")->setAttribute ("value", "-inf");
              parameterChild (d, "high")->setAttribute ("value", "1e300");
          })), false,
          [] (State& e) { readSavedDocument (e); setParameter (e.processor, "vol2", 1.0f); setParameter (e.processor, "pitch3", -6.0f); setParameter (e.processor, "high", 22000.0f); } },
        { "PARAM value not a number", blockOf (edited ([] (auto& d) { parameterChild (d, "vol2")->setAttribute ("value", "nan"); })), false,
          [] (State& e) { readSavedDocument (e); setParameter (e.processor, "vol2", 0.8f); } },
        { "a tag name of an overlong UTF-8 form (fuzz reproducer)",
          hexBlock ("564332213b0500203c7a554d42454c4f3e3cc1b220643d3c2f"), false, nullptr },
        { "a value whose exponent overflows JUCE's reader (fuzz reproducer)",
          hexBlock ("564332213b053e203c7a554d42454c4f3e3c4d2076616c75653d22306539393939393331363232223e3c2f"), false,
          readNothing },
        { "an element name that is not an XML name", blockOf (edited ([] (auto& d) { d.createNewChildElement ("1st"); })), false, nullptr },
        { "an attribute that JUCE would decode as binary data of length -1",
          blockOf (edited ([] (auto& d) { parameterChild (d, "vol2")->setAttribute ("base64:value", "-1.AAAA"); })), false, nullptr },
        { "an attribute given twice", textBlock (withRootAttribute ("inst0=\"Twice\"")), false, nullptr },
        { "a document that would save more tags than a block may hold", textBlock (documentFullOfTags()), false, nullptr },
    };
}

/** The state every malformed case is restored into: kit 2 loaded, vol2 at 0.3, and a machine
    label that only a kit load changes. */
void prepareBaseline (ZumbeloProcessor& processor)
{
    setParameter (processor, "vol2", 0.3f);
    // The kit's name and index are passed back as they were and only the machine text becomes
    // "before". A kit load writes "TR8" there, so the text tells afterwards whether one took
    // place.
    processor.machine().setKitTexts (processor.machine().panelTexts().kitName, "before", processor.machine().panelTexts().kitIndex);
}

TEST (State, MalformedBlocksLeaveTheStateTheyMust)
{
    for (const auto& row : malformedCases())
    {
        SCOPED_TRACE (row.name);

        ZumbeloProcessor processor, expectedProcessor;
        prepareBaseline (processor);
        prepareBaseline (expectedProcessor);
        // Comes after both baselines, since the State copies the kit when it is made. From here on
        // expectedProcessor is only changed through the row's function and never receives the
        // block.
        State expected (expectedProcessor);

        if (row.expectedChange != nullptr)
            row.expectedChange (expected);

        restore (processor, row.block);

        EXPECT_EQ (describeState (processor), describe (expected));

        const bool reloaded = processor.machine().panelTexts().machine == "TR8";
        EXPECT_EQ (reloaded, row.reloadsKit);

        // A restored note reaches the engine only when the kit is reloaded. With reskit 36 the kit
        // model says 50 for the first pad while the engine still listens to the default note, so
        // the expected value is chosen by reloadsKit.
        for (size_t k = 0; k < numPads; ++k)
            EXPECT_EQ (processor.engine.livePads[k].note.load(), row.reloadsKit ? processor.machine().kit().pads[k].note : DrumMachine::defaultPadNote[k])
                << "pad " << k + 1 << " answers to the wrong note";

        EXPECT_EQ (findStateInconsistency (processor), juce::String());

        // The two ends of the MIDI range and a note that a factory pad uses, so that both the
        // paths with and without a sound are run after each restore.
        for (const auto note : { 0, 36, 127 })
            EXPECT_TRUE (std::isfinite (peakOfNote (processor, note))) << "note " << note;
    }
}

//==============================================================================
/** A parameter value's text, and the number it holds; none where the value is dropped. */
struct NumberCase
{
    std::string text;
    std::optional<double> number;
};

std::vector<NumberCase> numberCases()
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    // With 400 zeros the digits alone leave the range of a double: "1" and the zeros are infinity,
    // and "0.", the zeros and "1" are 0. Followed by e-400 the first is exactly 1, which holds
    // only if digits and exponent are combined before the size is judged.
    const std::string manyZeros (400, '0');
    std::string manyDigits = "0.";

    // Forty rounds give 400 digits after the point, far more than a double can hold. The reader
    // has to cope with the length and still arrive at the nearest value.
    for (int i = 0; i < 40; ++i)
        manyDigits += "1234567890";

    // Near zero the limit is DBL_MIN: 2.2250738585072014e-308 is kept, while the smaller 4.9e-324,
    // which a double could still hold, is expected as 0. Infinity counts as a number and later
    // ends at the range's limit; nan, hexadecimal forms and numbers with anything after them count
    // as none.
    return {
        { "0.8", 0.8 }, { "1", 1.0 }, { "-3", -3.0 }, { "1e2", 100.0 }, { "0.800000011920929", 0.800000011920929 },
        { " 0.25\t", 0.25 }, { "+0.5", 0.5 }, { ".5", 0.5 }, { "5.", 5.0 }, { "-0", -0.0 }, { "1.5E-1", 0.15 },
        { "0e9999931622", 0.0 }, { "1e9999999999", inf }, { "-1e400", -inf }, { "1e-400", 0.0 }, { "-1e-400", -0.0 },
        { "4.9e-324", 0.0 }, { "2.2250738585072014e-308", DBL_MIN }, { "1.7976931348623157e308", DBL_MAX },
        { "1" + manyZeros, inf }, { "0." + manyZeros + "1", 0.0 }, { "1" + manyZeros + "e-400", 1.0 },
        { manyDigits, 0.12345678901234567890123456789 },
        { "inf", inf }, { "-Infinity", -inf }, { "INF", inf },
        { "nan", {} }, { "-nan(1)", {} }, { "0x10", {} }, { "0x1p3", {} }, { "1e", {} }, { "1e+", {} }, { "", {} },
        { "  ", {} }, { "+", {} }, { "+-1", {} }, { "--1", {} }, { "1.2.3", {} }, { "0,8", {} }, { "0.8abc", {} },
        { "e5", {} }, { ".", {} },
    };
}

std::string describeNumber (std::optional<double> number)
{
    // Numbers are compared as text so that a row with a number and a row without one go through
    // the same comparison, and a failure prints both.
    return number ? StateBlock::canonicalText (*number).toStdString() : "no number";
}

/** Each value's text reads as a number or as none, in the same way as a state restores it: the
    parameter takes the number as if it had been set to it, or its default. The text JUCE is then
    handed reads back as exactly that number, and the state saves and reads back. */
TEST (State, ParameterValuesReadAsDefinedNumbersOrNone)
{
    for (const auto& row : numberCases())
    {
        // Some rows are several hundred characters long, so the trace shows no more than the first
        // 40.
        SCOPED_TRACE ("value \"" + row.text.substr (0, 40) + (row.text.size() > 40 ? "...\"" : "\""));

        const auto number = StateBlock::readNumber (juce::String::fromUTF8 (row.text.data(), (int) row.text.size()));
        EXPECT_EQ (describeNumber (number), describeNumber (row.number));

        if (number)
        {
            const auto canonical = StateBlock::canonicalText (*number);
            EXPECT_EQ (describeNumber (StateBlock::readNumber (canonical)), describeNumber (number));
            // Compared exactly, not within a tolerance: JUCE parses this text with its own reader
            // when the state is restored, and that reader must arrive at the very same double.
            EXPECT_EQ (canonical.getDoubleValue(), *number) << "JUCE reads " << canonical << " otherwise";
        }

        ZumbeloProcessor processor, expectedProcessor;
        restore (processor, blockOf (edited ([&] (auto& d) { parameterChild (d, "level")->setAttribute ("value", juce::String (row.text)); })));

        State expected (expectedProcessor);
        readSavedDocument (expected);
        // Level's default is 0.75, and a row without a number must end there. It is set after
        // readSavedDocument, so that the expected state is the saved document with only this
        // parameter replaced.
        setParameter (expectedProcessor, "level", row.number ? (float) *row.number : 0.75f);

        EXPECT_EQ (describeState (processor), describe (expected));
        EXPECT_EQ (findStateInconsistency (processor), juce::String());
    }
}

//==============================================================================
/** Byte sequences that are not well-formed UTF-8, one of each kind. */
const std::pair<const char*, std::string> illFormedUtf8[] {
    { "overlong C0", "\xc0\xaf" },
    { "overlong C1", "\xc1\xb2" },
    { "overlong E0", "\xe0\x9f\xbf" },
    { "overlong F0", "\xf0\x8f\xbf\xbf" },
    { "high surrogate", "\xed\xa0\x80" },
    { "low surrogate", "\xed\xbf\xbf" },
    { "above U+10FFFF", "\xf4\x90\x80\x80" },
    { "lead byte F5", "\xf5\x80\x80\x80" },
    { "byte FF", "\xff" },
    { "lone continuation byte", "\x80" },
    { "three-byte form cut short", "\xe2\x82" },
    { "four-byte form cut short", "\xf0\x9f\x98" },
};

/** The edges of what is well-formed, which a value may hold. */
const std::string wellFormedUtf8[] {
    "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbf",
    "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf",
};

/** Where a sequence goes into the saved document's text: so many bytes into the named text. */
struct Utf8Place
{
    const char* name;
    const char* text;
    // Counted from the first character of text. In inst0="Saved0" the value begins at 7, right
    // after the quotation mark, 10 falls between "Sav" and "ed0", and 13 is just before the
    // closing mark.
    size_t offset;
};

const Utf8Place utf8Places[] {
    { "at the start of an attribute value", "inst0=\"Saved0\"", 7 },
    { "in the middle of an attribute value", "inst0=\"Saved0\"", 10 },
    { "at the end of an attribute value", "inst0=\"Saved0\"", 13 },
    { "at the start of a tag name", "<PARAM ", 1 },
    { "in the middle of a tag name", "<PARAM ", 3 },
    { "at the end of a tag name", "<PARAM ", 6 },
};

std::string insertedAt (std::string text, const Utf8Place& place, const std::string& bytes)
{
    // Only the first occurrence is used, and the place's text must be present in the document. For
    // "<PARAM " that is the first parameter alone, which is enough to make the whole block
    // ill-formed.
    return text.insert (text.find (place.text) + place.offset, bytes);
}

TEST (State, TextThatIsNotWellFormedUtf8IsRefusedAndChangesNothing)
{
    const auto text = textOf (edited ([] (auto&) {}));

    // A refused block leaves the state as it was, so the next save is the one before, which
    // reads back.
    ZumbeloProcessor untouched;
    prepareBaseline (untouched);
    const auto before = describeState (untouched);
    const auto savedBefore = save (untouched);
    // The starting state has to be consistent in itself, or leaving it untouched would prove
    // nothing.
    ASSERT_EQ (findStateInconsistency (untouched), juce::String());

    for (const auto& [kind, bytes] : illFormedUtf8)
    {
        for (const auto& place : utf8Places)
        {
            SCOPED_TRACE (std::string (kind) + " " + place.name);

            // A new processor for each combination, so that a change let through by one sequence
            // cannot hide in the state of the next.
            ZumbeloProcessor processor;
            prepareBaseline (processor);
            restore (processor, textBlock (insertedAt (text, place, bytes)));

            EXPECT_EQ (describeState (processor), before);
            // Comparing the saved blocks goes further than the description above, which prints
            // only pads, kit and parameters; an empty text means no difference.
            EXPECT_EQ (describeDifference (save (processor), savedBefore), juce::String());
        }
    }

    for (const auto& bytes : wellFormedUtf8)
    {
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()).toStdString());

        ZumbeloProcessor processor;
        // Index 2 is the end of the attribute value, which is why the expected name is "Saved0"
        // followed by the bytes. Reordering utf8Places would break this line.
        restore (processor, textBlock (insertedAt (text, utf8Places[2], bytes)));

        EXPECT_EQ (processor.machine().kit().pads[0].name, "Saved0" + juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
        EXPECT_EQ (findStateInconsistency (processor), juce::String());
    }
}

//==============================================================================
namespace fs = std::filesystem;

const fs::path corpusDirectory { ZUMBELO_FUZZ_CORPUS_DIR };

void writeSeed (const std::string& name, const juce::MemoryBlock& block)
{
    // Binary mode keeps the bytes as they are, and a file of the same name is replaced. The prefix
    // keeps the generated seeds apart from inputs that were added to the corpus in other ways.
    std::ofstream file (corpusDirectory / ("seed-" + name), std::ios::binary);
    file.write (static_cast<const char*> (block.getData()), (std::streamsize) block.getSize());
}

/** Writes the seed inputs of the fuzz corpus; run it by hand with --gtest_also_run_disabled_tests
    after a change of the cases, and commit the files. */
TEST (State, DISABLED_WriteFuzzSeeds)
{
    // This processor is never reset, so each seed builds on the last: "patterns" also holds the
    // changed parameters and notes, and "chain" holds the patterns as well.
    ZumbeloProcessor processor;
    writeSeed ("fresh", save (processor));

    setAllParameters (processor, true);

    for (size_t k = 0; k < numPads; ++k)
        choosePadNote (processor, k, 60 + (int) k);

    writeSeed ("changed", save (processor));

    // Patterns with every kind of step, length and feel.
    Pattern pattern;
    pattern.stepLength = StepLength::eighthTriplet;
    pattern.swing = 60;
    pattern.rows[0].length = 7;
    pattern.rows[0].steps[0] = { 127, 1, 100 };
    pattern.rows[3].steps[5] = { 90, 3, 40 };
    auto bank = processor.machine().patterns().all();
    bank[0] = bank[12] = pattern;
    // The bank is restored as a whole, so it is first read, then changed in two places and handed
    // back. The present tempo goes with it to keep that unchanged until setTempo below.
    processor.machine().patterns().restore (bank, processor.machine().patterns().tempo());
    setParameter (processor, "seq", 1.0f);
    processor.machine().patterns().setTempo (96.5);
    writeSeed ("patterns", save (processor));

    // A chain that holds its last entry, switched on.
    Chain chain;
    chain.loops = false;
    chain.entries[0] = { 0, 4 };
    chain.entries[1] = { 12, 2 };
    // The size says how many entries count, so it must agree with the two filled in above.
    chain.size = 2;
    processor.machine().patterns().editChain (chain, "chain");
    setParameter (processor, "chain", 1.0f);
    writeSeed ("chain", save (processor));

    // Pads with sounds of their own, of every kind, and the odd references a project may hold.
    const struct { const char* name; std::vector<std::pair<const char*, const char*>> attributes; } sources[] {
        { "source-file",     { { "src0", "file" }, { "path0", "/tmp/zumbelo/Kick.wav" }, { "inst0", "Kick" },
                               { "size0", "88244" }, { "sum0", "00ff00ff00ff00ff" } } },
        { "source-hydrogen", { { "src5", "hydrogen" }, { "path5", "/usr/share/hydrogen/data/drumkits/GMRockKit" },
                               { "part5", "Hat Open" }, { "inst5", "Hat Open" }, { "disKit", "GMRockKit" } } },
        { "source-user",     { { "src1", "user" }, { "path1", "/home/u/.local/share/Zumbelo/Kits/Mine" }, { "part1", "2" } } },
        { "source-odd",      { { "src2", "file" }, { "path2", "relative/x.wav" }, { "src3", "file" }, { "path3", "" },
                               { "src4", "sampler" }, { "path4", "/x" }, { "size4", "-1" }, { "sum4", "xyz" } } },
        { "load-kit",        { { "loadKit", "No Such Kit" }, { "choke0", "2" } } },
    };

    // A second processor, so that these seeds differ from a fresh block only in the attributes
    // listed.
    ZumbeloProcessor fresh;

    for (const auto& seed : sources)
    {
        // Read anew for each seed, as setAttribute would otherwise carry the attributes of one
        // seed into the next. Attributes that already exist, such as inst0, are replaced.
        auto document = documentOf (save (fresh));

        for (const auto& [name, value] : seed.attributes)
            document->setAttribute (name, value);

        writeSeed (seed.name, blockOf (*document));
    }

    for (const auto& row : malformedCases())
    {
        // Keeps the corpus small. The row nested 200000 deep is about 600 kB and is left out; the
        // one nested 2000 deep is about 6 kB and is written.
        if (row.block.getSize() > 8192)
            continue;

        // Each space and each comma becomes a hyphen of its own, so "missing inst2, tec2 and
        // disKit" is stored as "seed-missing-inst2--tec2-and-diskit". Row names must stay distinct
        // after this, or one seed would overwrite another.
        auto name = juce::String (row.name).replaceCharacters (" ,", "--").toLowerCase().toStdString();
        writeSeed (name, row.block);
    }
}

/** Every stored fuzz input, the crashes once found among them, leaves a consistent processor. */
TEST (State, EveryStoredFuzzInputLeavesAConsistentProcessor)
{
    std::vector<fs::path> inputs;

    for (const auto& entry : fs::directory_iterator (corpusDirectory))
        if (entry.is_regular_file())
            inputs.push_back (entry.path());

    // A directory is listed in no defined order. One processor takes all the inputs in turn, so
    // each is restored on top of what the one before left behind, and sorting makes that sequence
    // the same on every run.
    std::sort (inputs.begin(), inputs.end());
    // With an empty directory the loop below would pass without testing anything.
    ASSERT_GE (inputs.size(), 20u) << "the corpus is missing from " << corpusDirectory;

    ZumbeloProcessor processor;

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.filename().string());

        std::ifstream file (input, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char> (file), {} };

        processor.setStateInformation (bytes.data(), (int) bytes.size());

        EXPECT_EQ (findStateInconsistency (processor), juce::String());
        // A restored pad note can lie outside the MIDI range, such as 1000 or INT_MIN, and a
        // note-on message can only carry 0 to 127, so the note is limited before it is played.
        EXPECT_TRUE (std::isfinite (peakOfNote (processor, juce::jlimit (0, 127, processor.engine.livePads[0].note.load()))));
    }
}
}
