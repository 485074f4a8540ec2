/*
 * Turns a folder with a drumkit.xml into named instruments with velocity layers, then works out
 * which instrument a pad plays and which choke group it gets. read() and readName() both start
 * from readKitDocument(); read() goes on to walk the instruments, and readLayers() and readLayer()
 * turn their layers into files. A failure travels as text in the one error string handed down, so
 * a kit counts only while error is empty. padInstruments() and chokeGroupOf() work on the finished
 * list, and their answers hold only as long as it stays unchanged.
 */
#include "HydrogenKit.h"
#include "SampleLoading.h"

#include "state/StateBlock.h"

#include <cstdlib>

namespace
{
constexpr juce::int64 maxKitFileBytes = 4 * 1024 * 1024;
constexpr int maxKitFileTags = 50000;

/** How a pad recognises its instrument: words its name holds (every word of one group, any
    group) and Hydrogen's MIDI notes for it. Earlier rows choose first. */
struct PadRole
{
    int pad;
    std::vector<std::vector<const char*>> names;
    std::vector<int> notes;
};

const std::vector<PadRole>& padRoles()
{
    // The order decides: an instrument taken by one row is gone for the rows after it. Rows
    // without notes take no part in the search by note. A lone instrument named "Tom" fits none of
    // the exact tom rows, goes to pad 2 by the first loose one, and leaves pad 3 to the later
    // passes.
    static const std::vector<PadRole> roles {
        { 0, { { "kick" }, { "bass", "drum" }, { "bd" } },                        { 36, 35 } },
        { 1, { { "snare" }, { "sd" } },                                           { 38, 40 } },
        { 5, { { "hat", "open" }, { "hh", "open" }, { "hihat", "open" }, { "oh" } }, { 46 } },
        { 6, { { "hat", "clos" }, { "hh", "clos" }, { "hihat", "clos" }, { "ch" } }, { 42, 44 } },
        { 2, { { "tom", "hi" }, { "tom", "1" }, { "tom", "rack" } },             { 50, 48, 47 } },
        { 3, { { "tom", "lo" }, { "tom", "floor" }, { "tom", "2" } },            { 45, 43, 41 } },
        { 4, { { "clap" } },                                                      { 39 } },
        { 7, { { "crash" } },                                                     { 49, 57 } },
        // Looser second choices, once the exact ones have taken theirs.
        { 2, { { "tom" } }, {} },
        { 3, { { "tom" } }, {} },
        { 6, { { "hat" }, { "hh" } }, {} },
        { 5, { { "hat" }, { "hh" } }, {} },
        { 7, { { "cymbal" }, { "ride" } }, {} },
    };

    return roles;
}

bool nameFits (const juce::String& name, const std::vector<std::vector<const char*>>& groups)
{
    // "Hi-Hat Open" splits into hi, hat and open, which fits the group hat, open. "Closed HH" fits
    // hh, clos: hh as a whole word, clos as the start of closed. Only the name is lowered here, so
    // the table's words must be in lower case.
    juce::StringArray words;
    words.addTokens (name.toLowerCase(), " _-.()", "");

    for (const auto& group : groups)
    {
        const auto fits = std::all_of (group.begin(), group.end(), [&] (const char* part)
        {
            // A short word must be a whole word ("ch", "bd"); a longer one may begin one ("closed").
            return std::any_of (words.begin(), words.end(), [part] (const juce::String& word)
            {
                return std::strlen (part) <= 2 ? word == part : word.startsWith (part);
            });
        });

        if (fits)
            return true;
    }

    return false;
}

/** A child's text, as Hydrogen writes numbers and names: <name>Kick</name>. */
juce::String textOf (const juce::XmlElement& parent, const char* tag)
{
    const auto* child = parent.getChildByName (tag);
    return child != nullptr ? child->getAllSubText().trim() : juce::String();
}

// An infinite or NaN number gives the fallback too: NaN would pass through the jlimit calls in
// readLayer() and reach a cast to int.
float numberOf (const juce::XmlElement& parent, const char* tag, float fallback)
{
    const auto text = textOf (parent, tag);
    const auto number = StateBlock::readNumber (text);
    return number.has_value() && std::isfinite (*number) ? (float) *number : fallback;
}

/** A velocity layer: Hydrogen's range 0 to 1 in MIDI velocities 1 to 127. */
std::optional<LayerFile> readLayer (const juce::XmlElement& layer, const juce::File& folder, float instrumentGain, juce::String& error)
{
    const auto fileName = textOf (layer, "filename");

    if (fileName.isEmpty())
        return {};

    const auto file = folder.getChildFile (fileName);

    // getChildFile() takes an absolute path as it stands, and a link or ".." can lead out of the
    // folder, so both are refused, with an error that fails the whole kit.
    if (juce::File::isAbsolutePath (fileName) || ! isInsideFolder (folder, file))
    {
        error = "a layer lies outside the kit's folder: " + fileName;
        return {};
    }

    const auto low = juce::jlimit (0.0f, 1.0f, numberOf (layer, "min", 0.0f));
    const auto high = juce::jlimit (0.0f, 1.0f, numberOf (layer, "max", 1.0f));

    LayerFile result { file };
    // Rounding the low end up and the high end down keeps neighbours apart: layers from 0 to 0.5
    // and from 0.5 to 1 meet at 63.5 and become 1 to 63 and 64 to 127.
    result.lowestVelocity = juce::jlimit (1, 127, (int) std::ceil (low * 127.0f));
    result.highestVelocity = juce::jlimit (1, 127, (int) std::floor (high * 127.0f));
    result.gain = juce::jlimit (0.0f, 4.0f, numberOf (layer, "gain", 1.0f) * instrumentGain);
    return result;
}

/** Layers sit in <instrumentComponent> in newer kits, directly in the instrument in older ones,
    and the oldest name one <filename> for the whole instrument. */
std::vector<LayerFile> readLayers (const juce::XmlElement& instrument, const juce::File& folder, juce::String& error)
{
    std::vector<LayerFile> layers;
    const auto gain = numberOf (instrument, "gain", 1.0f);
    std::vector<const juce::XmlElement*> holders { &instrument };

    for (const auto* component : instrument.getChildWithTagNameIterator ("instrumentComponent"))
        holders.push_back (component);

    for (const auto* holder : holders)
        for (const auto* layer : holder->getChildWithTagNameIterator ("layer"))
            if (auto file = readLayer (*layer, folder, gain, error))
                layers.push_back (*file);

    // An empty list can also mean that a layer was refused, so the oldest form is tried only when
    // there is no error.
    if (layers.empty() && error.isEmpty())
        if (auto file = readLayer (instrument, folder, gain, error))
            layers.push_back (*file);

    return layers;
}

std::unique_ptr<juce::XmlElement> readKitDocument (const juce::File& folder, juce::String& error)
{
    const auto file = folder.getChildFile ("drumkit.xml");

    if (! file.existsAsFile())
    {
        error = "no drumkit.xml";
        return {};
    }

    juce::MemoryBlock text;

    if (file.getSize() > maxKitFileBytes || ! file.loadFileAsData (text))
    {
        error = "drumkit.xml cannot be read";
        return {};
    }

    auto document = StateBlock::readOutsideDocument (text, maxKitFileTags);

    if (document == nullptr || ! document->hasTagName ("drumkit_info"))
        error = "drumkit.xml is not a Hydrogen kit";

    // The caller's error must be empty on entry, since it alone decides here whether the document
    // is handed on.
    return error.isEmpty() ? std::move (document) : nullptr;
}
} // namespace

HydrogenKit HydrogenKit::read (const juce::File& folder)
{
    HydrogenKit kit;
    kit.folder = folder;
    const auto document = readKitDocument (folder, kit.error);

    if (document == nullptr)
        return kit;

    kit.name = textOf (*document, "name");

    if (kit.name.isEmpty())
        kit.name = folder.getFileName();

    if (const auto* list = document->getChildByName ("instrumentList"))
    {
        for (const auto* element : list->getChildWithTagNameIterator ("instrument"))
        {
            Instrument instrument;
            instrument.name = textOf (*element, "name");
            // A missing tag gives -1, which equals no note in padRoles() and, for the mute group,
            // means none.
            instrument.midiNote = textOf (*element, "midiOutNote").isNotEmpty() ? StateBlock::readInteger (textOf (*element, "midiOutNote")) : -1;
            instrument.muteGroup = textOf (*element, "muteGroup").isNotEmpty() ? StateBlock::readInteger (textOf (*element, "muteGroup")) : -1;
            instrument.layers = readLayers (*element, folder, kit.error);

            // The instruments read so far stay in the kit, so a caller has to test error before it
            // uses them.
            if (kit.error.isNotEmpty())
                return kit;

            // Instruments left out here leave no gap: an index counts the kept ones, not the
            // places in the XML.
            if (instrument.name.isNotEmpty() && ! instrument.layers.empty())
                kit.instruments.push_back (std::move (instrument));
        }
    }

    if (kit.instruments.empty())
        kit.error = "the kit has no instruments";

    return kit;
}

juce::String HydrogenKit::readName (const juce::File& folder)
{
    // Stops at the name and looks at no layer, so read() may still report an error for a folder
    // that has a name here.
    juce::String error;
    const auto document = readKitDocument (folder, error);

    if (document == nullptr)
        return {};

    const auto name = textOf (*document, "name");
    return name.isNotEmpty() ? name : folder.getFileName();
}

juce::Array<juce::File> HydrogenKit::searchFolders()
{
    // A variable that is set but empty gives no tokens, and so no folders, rather than the usual
    // ones. Relative paths are passed over because juce::File expects a full path.
    if (const auto* listed = std::getenv (foldersVariable))
    {
        juce::Array<juce::File> folders;

        for (const auto& path : juce::StringArray::fromTokens (listed, ":", {}))
            if (juce::File::isAbsolutePath (path))
                folders.add (juce::File (path));

        return folders;
    }

    return { juce::File ("/usr/share/hydrogen/data/drumkits"),
             juce::File ("/usr/local/share/hydrogen/data/drumkits"),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".hydrogen/data/drumkits") };
}

const HydrogenKit::Instrument* HydrogenKit::findInstrument (const juce::String& instrumentName) const
{
    // Of several instruments with one name the first wins. The pointer leads into instruments, so
    // it is valid only while the kit lives and that list is unchanged.
    for (const auto& instrument : instruments)
        if (instrument.name == instrumentName)
            return &instrument;

    return nullptr;
}

std::array<int, HydrogenKit::numPads> HydrogenKit::padInstruments() const
{
    std::array<int, numPads> chosen;
    chosen.fill (-1);
    std::vector<bool> taken (instruments.size(), false);

    // Gives the pad the first free instrument that fits, in the kit's order. For a pad that
    // already has one the loop ends at once, so a later pass cannot displace an earlier choice.
    const auto take = [&] (int pad, auto&& fits)
    {
        for (size_t i = 0; i < instruments.size() && chosen[(size_t) pad] < 0; ++i)
        {
            if (! taken[i] && fits (instruments[i]))
            {
                chosen[(size_t) pad] = (int) i;
                taken[i] = true;
            }
        }
    };

    // By name first, for every role; then by note, for the roles still open.
    for (const auto& role : padRoles())
        take (role.pad, [&] (const Instrument& instrument) { return nameFits (instrument.name, role.names); });

    // Notes are tried in the row's order: for pad 0 an instrument on 36 wins over one on 35,
    // wherever they stand in the kit.
    for (const auto& role : padRoles())
        for (auto note : role.notes)
            take (role.pad, [note] (const Instrument& instrument) { return instrument.midiNote == note; });

    // Each instrument goes to one pad at most, so a kit of five leaves three pads at -1.
    for (int pad = 0; pad < numPads; ++pad)
        take (pad, [] (const Instrument&) { return true; });

    return chosen;
}

int HydrogenKit::chokeGroupOf (const Instrument& instrument) const
{
    if (instrument.muteGroup < 0)
        return 0;

    // Mute groups 5, 2, 5, 7 in the kit's order make the list 5, 2, 7, so group 7 becomes choke
    // group 3; a fifth different group would get 0. The instrument must be one of this kit's, or
    // its group may be missing from the list.
    std::vector<int> groups;

    for (const auto& other : instruments)
        if (other.muteGroup >= 0 && std::find (groups.begin(), groups.end(), other.muteGroup) == groups.end())
            groups.push_back (other.muteGroup);

    const auto position = std::find (groups.begin(), groups.end(), instrument.muteGroup) - groups.begin();
    return position < 4 ? (int) position + 1 : 0;
}
