// The kit's part of the saved state, written from the model and read back: every kind of pad
// source, the choke groups saved only where they differ from the kit's, the outputs only where
// they are not automatic, and what a save must not carry over from the document it starts from.

#include "state/SavedKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace
{
PadSource source (PadSource::Kind kind, const char* location, const char* part, const char* name,
                  std::optional<PadSource::Fingerprint> fingerprint = std::nullopt)
{
    return { kind, location, part, name, fingerprint };
}

/** A kit with a pad of every kind of source, groups that differ from the kit's in places and
    every output choice. */
Kit everyKindOfPad()
{
    Kit kit;
    kit.number = 7;
    kit.name = "Hydrogen Kit";
    kit.libraryName = kit.name;

    const std::array<PadSource, Kit::numPads> sources {
        PadSource(),
        source (PadSource::Kind::file, "/samples/Low Boom.wav", "", "Low Boom", PadSource::Fingerprint { 1234, 0xfedcba9876543210 }),
        source (PadSource::Kind::userKit, "/kits/Mine", "3", "Tom"),
        source (PadSource::Kind::hydrogen, "/drumkits/Black", "Ride Bell", "Ride Bell", PadSource::Fingerprint { 0, 0 }),
        source (PadSource::Kind::file, "relative/clap.flac", "", "clap"),
        PadSource(), PadSource(), PadSource()
    };

    for (size_t k = 0; k < Kit::numPads; ++k)
    {
        auto& pad = kit.pads[k];
        pad.note = 36 + 3 * (int) k;
        pad.noteName = "N" + juce::String (k);
        pad.source = sources[k];
        pad.name = pad.source.isKit() ? "Kit pad " + juce::String (k) : pad.source.name;
        pad.chokeGroup = (int) k % 5;
        pad.output = std::array { PadOutput::automatic, PadOutput::main, PadOutput::own }[k % 3];
    }

    return kit;
}

constexpr std::array<int, Kit::numPads> kitGroups { 0, 0, 2, 3, 0, 1, 1, 0 };

void expectSameSource (const PadSource& read, const PadSource& written)
{
    EXPECT_TRUE (read.sameSound (written));
    EXPECT_EQ (read.name, written.name);
    EXPECT_EQ (read.fingerprint, written.fingerprint);
}
} // namespace

TEST (SavedKit, AKitWrittenReadsBackAsItWasWithOnlyTheGroupsThatDifferFromTheKitsAndTheOutputsChosen)
{
    const auto kit = everyKindOfPad();
    juce::XmlElement root ("Zumbelo");
    SavedKit::write (kit, kitGroups, root);
    const auto saved = SavedKit::read (root);

    EXPECT_EQ (saved.kit.number, kit.number);
    EXPECT_EQ (saved.kit.name, kit.name);
    EXPECT_EQ (saved.kit.libraryName, kit.name) << "a user or Hydrogen pad names the library kit";
    EXPECT_TRUE (saved.requestedKit.isEmpty());

    for (size_t k = 0; k < Kit::numPads; ++k)
    {
        SCOPED_TRACE ("pad " + std::to_string (k + 1));
        const auto& pad = saved.kit.pads[k];
        EXPECT_EQ (pad.note, kit.pads[k].note);
        EXPECT_EQ (pad.noteName, kit.pads[k].noteName);
        EXPECT_EQ (pad.name, kit.pads[k].name);
        expectSameSource (pad.source, kit.pads[k].source);
        EXPECT_EQ (pad.output, kit.pads[k].output);
        EXPECT_EQ (root.hasAttribute ("output" + juce::String (k)), kit.pads[k].output != PadOutput::automatic);

        const auto differs = kit.pads[k].chokeGroup != kitGroups[k];
        EXPECT_EQ (saved.chokeGroups[k].has_value(), differs);

        if (differs)
        {
            EXPECT_EQ (*saved.chokeGroups[k], kit.pads[k].chokeGroup);
        }
    }
}

TEST (SavedKit, ASaveCarriesNothingOverFromTheDocumentItStartsFrom)
{
    // The tree a save starts from keeps a restored document's attributes: a pad that now plays
    // its kit, a pad back in its kit's group or its automatic output and a kit asked for by name
    // must leave no trace.
    juce::XmlElement root ("Zumbelo");
    SavedKit::write (everyKindOfPad(), kitGroups, root);
    root.setAttribute ("loadKit", "Some kit");

    Kit plain;
    plain.number = 2;
    SavedKit::write (plain, {}, root);

    for (const auto* prefix : { "src", "path", "part", "size", "sum", "choke", "output" })
        for (size_t k = 0; k < Kit::numPads; ++k)
            EXPECT_FALSE (root.hasAttribute (prefix + juce::String (k))) << prefix << k;

    EXPECT_FALSE (root.hasAttribute ("loadKit"));
    const auto saved = SavedKit::read (root);

    for (const auto& pad : saved.kit.pads)
        EXPECT_TRUE (pad.source.isKit());

    EXPECT_TRUE (saved.kit.libraryName.isEmpty());
}

TEST (SavedKit, OddReferencesLeaveThePadItsKitAndOddNumbersReadSafely)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, juce::String>> attributes;   // pad 1's, without its number
        bool keepsSource;
        const char* name = "";                                          // the source's name, when kept
    };

    const auto longPath = "/" + juce::String::repeatedString ("a", 5000);

    const std::vector<Case> cases {
        { "an unknown kind",                 { { "src", "tape" }, { "path", "/a.wav" } }, false },
        { "no path",                         { { "src", "file" } }, false },
        { "a path longer than any",          { { "src", "file" }, { "path", longPath } }, false },
        { "a kit pad without its part",      { { "src", "user" }, { "path", "/kits/Mine" } }, false },
        { "a file without a name",           { { "src", "file" }, { "path", "/x/Snap.wav" } }, true, "Snap" },
        { "an instrument without a name",    { { "src", "hydrogen" }, { "path", "/k" }, { "part", "Bell" } }, true, "Bell" },
        { "a named file",                    { { "src", "file" }, { "path", "/x/a.wav" }, { "inst", "Mine" } }, true, "Mine" },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement root ("Zumbelo");

        for (const auto& [prefix, value] : c.attributes)
            root.setAttribute (prefix + juce::String ("1"), value);

        const auto pad = SavedKit::read (root).kit.pads[1];
        EXPECT_EQ (! pad.source.isKit(), c.keepsSource) << c.what;

        if (c.keepsSource)
        {
            EXPECT_EQ (pad.source.name, c.name) << c.what;
        }
    }

    // Fingerprints that are not numbers, groups out of range, numbers beyond an int, outputs
    // no save writes.
    juce::XmlElement root ("Zumbelo");
    root.setAttribute ("src0", "file");
    root.setAttribute ("path0", "/x/a.wav");
    root.setAttribute ("size0", "-1");
    root.setAttribute ("sum0", "0123456789abcdef");
    root.setAttribute ("choke0", 5);
    root.setAttribute ("choke1", -1);
    root.setAttribute ("choke2", 4);
    root.setAttribute ("note0", "99999999999");
    root.setAttribute ("reskit", "x");
    root.setAttribute ("output0", "sideways");
    root.setAttribute ("output1", "");
    root.setAttribute ("output2", "own");
    const auto saved = SavedKit::read (root);

    EXPECT_FALSE (saved.kit.pads[0].source.fingerprint.has_value());
    EXPECT_EQ (saved.chokeGroups[0], 0);
    EXPECT_EQ (saved.chokeGroups[1], 0);
    EXPECT_EQ (saved.chokeGroups[2], 4);
    EXPECT_FALSE (saved.chokeGroups[3].has_value());
    EXPECT_EQ (saved.kit.pads[0].note, INT_MAX);
    EXPECT_EQ (saved.kit.number, 0);
    EXPECT_TRUE (saved.kit.libraryName.isEmpty()) << "a file names no library kit";
    EXPECT_EQ (saved.kit.pads[0].output, PadOutput::automatic);
    EXPECT_EQ (saved.kit.pads[1].output, PadOutput::automatic);
    EXPECT_EQ (saved.kit.pads[2].output, PadOutput::own);
}
