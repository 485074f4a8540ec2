/*
 * Moves a kit between the model and attributes on the root of a state document, each pad's
 * carrying the pad's index, from 0, at the end of the name. Writing works on a root that may still
 * hold an earlier kit's attributes, so the optional ones are taken out before they are set again.
 * Reading fills a fresh kit and puts a default in place of what it cannot use; choke groups stay
 * beside the kit, as the document may name only some. A change to what a helper writes needs the
 * same change in its reader.
 */
#include "SavedKit.h"
#include "StateBlock.h"

#include <charconv>
#include <utility>

namespace SavedKit
{
namespace
{
constexpr int maxReferenceLength = 4096;   // a longer path or name in a state is no reference

// "path" and 3 give "path3".
juce::String padAttribute (const char* prefix, size_t pad)
{
    return prefix + juce::String (pad);
}

// A missing attribute, or a text that does not start with a number, reads as 0.
int readInteger (const juce::XmlElement& root, const juce::String& attribute)
{
    return StateBlock::readInteger (root.getStringAttribute (attribute));
}

// The whole text has to be digits of the base: an empty text, a sign, a space, a trailing
// character or a value beyond 64 bits gives nothing. In base 10, "12a" stops at the "a", so end is
// not last and the 12 is dropped.
std::optional<juce::uint64> readUnsigned (const juce::String& text, int base)
{
    const auto* first = text.toRawUTF8();
    const auto* last = first + text.getNumBytesAsUTF8();
    juce::uint64 value = 0;
    const auto [end, error] = std::from_chars (first, last, value, base);
    return first != last && end == last && error == std::errc() ? std::optional<juce::uint64> (value) : std::nullopt;
}

/** The outputs a pad can be sent to by name; automatic is saved as no attribute. */
constexpr std::pair<PadOutput, const char*> outputNames[] { { PadOutput::main, "main" }, { PadOutput::own, "own" } };

void writeOutput (PadOutput output, size_t k, juce::XmlElement& root)
{
    // Automatic is not in outputNames, so for it the loop sets nothing and this removal is the
    // whole result.
    root.removeAttribute (padAttribute ("output", k));

    for (const auto& [named, name] : outputNames)
        if (output == named)
            root.setAttribute (padAttribute ("output", k), name);
}

PadOutput readOutput (const juce::XmlElement& root, size_t k)
{
    const auto text = root.getStringAttribute (padAttribute ("output", k));

    for (const auto& [output, name] : outputNames)
        if (text == name)
            return output;

    return PadOutput::automatic;
}

/** A pad's way with its equal layers and its direction, each written only away from its usual
    setting: "order<k>" "random", "reverse<k>" "on". */
void writeShape (const Pad& pad, size_t k, juce::XmlElement& root)
{
    root.removeAttribute (padAttribute ("order", k));
    root.removeAttribute (padAttribute ("reverse", k));

    if (pad.layerOrder == LayerOrder::random)
        root.setAttribute (padAttribute ("order", k), "random");

    if (pad.reversed)
        root.setAttribute (padAttribute ("reverse", k), "on");
}

// Only the exact words count; a missing or different text gives layers in turn and a pad that
// plays forwards.
void readShape (const juce::XmlElement& root, size_t k, Pad& pad)
{
    pad.layerOrder = root.getStringAttribute (padAttribute ("order", k)) == "random" ? LayerOrder::random : LayerOrder::inTurn;
    pad.reversed = root.getStringAttribute (padAttribute ("reverse", k)) == "on";
}

// Sixteen digits hold all 64 bits, so 255 becomes "00000000000000ff". The cast to a signed type
// keeps the bits, and readUnsigned in base 16 gets the same value back.
juce::String hexOf (juce::uint64 value)
{
    return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16);
}

// Has to run after write() has set "inst" to the pad's own name, since a source of its own
// replaces that name here. "inst" is not among the attributes removed, because a pad that plays
// its kit keeps the one write() gave it.
void writeSource (const PadSource& source, size_t k, juce::XmlElement& root)
{
    for (const auto* prefix : { "src", "path", "part", "size", "sum" })
        root.removeAttribute (padAttribute (prefix, k));

    if (source.isKit())
        return;

    root.setAttribute (padAttribute ("inst", k), source.name);
    root.setAttribute (padAttribute ("src", k), PadSource::kindName (source.kind));
    root.setAttribute (padAttribute ("path", k), source.location);

    if (source.part.isNotEmpty())
        root.setAttribute (padAttribute ("part", k), source.part);

    if (source.fingerprint.has_value())
    {
        root.setAttribute (padAttribute ("size", k), juce::String (source.fingerprint->size));
        root.setAttribute (padAttribute ("sum", k), hexOf (source.fingerprint->checksum));
    }
}

/** Pad k's source; its kit's own sound for an odd reference (none, or a path no file system has).
    A relative path is kept: the pad reports it missing when it is loaded. */
PadSource readSource (const juce::XmlElement& root, size_t k)
{
    const auto kind = PadSource::kindNamed (root.getStringAttribute (padAttribute ("src", k)));
    const auto location = root.getStringAttribute (padAttribute ("path", k));
    const auto part = root.getStringAttribute (padAttribute ("part", k));

    // A file needs only its path; the other kinds also need the part that says which sound of the
    // kit is meant, so "user" with a path and no part gives the kit's own sound.
    if (! kind.has_value() || location.isEmpty() || location.length() > maxReferenceLength || part.length() > maxReferenceLength
        || (*kind != PadSource::Kind::file && part.isEmpty()))
        return {};

    PadSource source;
    source.kind = *kind;
    source.location = location;
    source.part = *kind == PadSource::Kind::file ? juce::String() : part;
    source.name = root.getStringAttribute (padAttribute ("inst", k));

    // A missing or overlong name is made from the reference: a file at "drums/kick.wav" is called
    // "kick", another source takes its part. The path is not checked here because it may be
    // relative.
    if (source.name.isEmpty() || source.name.length() > maxReferenceLength)
        source.name = *kind == PadSource::Kind::file ? juce::File::createFileWithoutCheckingPath (location).getFileNameWithoutExtension()
                                                     : part;

    const auto size = readUnsigned (root.getStringAttribute (padAttribute ("size", k)), 10);
    const auto sum = readUnsigned (root.getStringAttribute (padAttribute ("sum", k)), 16);

    // The fingerprint counts only as a pair, and its size has to fit a signed 64-bit number.
    // Failing that, the source is kept without one.
    if (size.has_value() && sum.has_value() && *size <= (juce::uint64) std::numeric_limits<juce::int64>::max())
        source.fingerprint = PadSource::Fingerprint { (juce::int64) *size, *sum };

    return source;
}
} // namespace

void write (const Kit& kit, const std::array<int, Kit::numPads>& kitGroups, juce::XmlElement& root)
{
    for (size_t k = 0; k < Kit::numPads; ++k)
    {
        const auto& pad = kit.pads[k];
        root.setAttribute (padAttribute ("inst", k), pad.name);
        root.setAttribute (padAttribute ("note", k), pad.note);
        root.setAttribute (padAttribute ("tec", k), pad.noteName);
    }

    root.setAttribute ("disKit", kit.name);
    root.setAttribute ("reskit", kit.number);

    for (size_t k = 0; k < Kit::numPads; ++k)
    {
        // A group is compared with the one the loaded kit gives the pad, not with "no group": a
        // pad taken out of its kit's group differs too and is written.
        if (const auto group = kit.pads[k].chokeGroup; group != kitGroups[k])
            root.setAttribute (padAttribute ("choke", k), group);
        else
            root.removeAttribute (padAttribute ("choke", k));
    }

    root.removeAttribute ("loadKit");

    // A second pass over the pads, because writeSource overwrites "inst", which the first loop
    // sets.
    for (size_t k = 0; k < Kit::numPads; ++k)
    {
        writeSource (kit.pads[k].source, k, root);
        writeOutput (kit.pads[k].output, k, root);
        writeShape (kit.pads[k], k, root);
    }
}

Restored read (const juce::XmlElement& root)
{
    Restored saved;
    auto& kit = saved.kit;
    bool fromLibrary = false;

    for (size_t k = 0; k < Kit::numPads; ++k)
    {
        auto& pad = kit.pads[k];
        pad.name = root.getStringAttribute (padAttribute ("inst", k));
        pad.note = readInteger (root, padAttribute ("note", k));
        pad.noteName = root.getStringAttribute (padAttribute ("tec", k));
        pad.source = readSource (root, k);
        pad.output = readOutput (root, k);
        readShape (root, k, pad);
        // One pad with a sound from a user or Hydrogen kit is enough to take the whole kit for a
        // library kit; pads with single files do not count.
        fromLibrary = fromLibrary || (! pad.source.isKit() && pad.source.kind != PadSource::Kind::file);

        // Without the attribute the optional stays empty, which tells the caller that the pad has
        // its kit's group; a group that was read, even none, is a choice of the project's.
        if (const auto attribute = padAttribute ("choke", k); root.hasAttribute (attribute))
            saved.chokeGroups[k] = Pad::validChokeGroup (readInteger (root, attribute));
    }

    kit.number = readInteger (root, "reskit");
    kit.name = root.getStringAttribute ("disKit");
    kit.libraryName = fromLibrary ? kit.name : juce::String();

    // A longer name leaves requestedKit empty, as if nothing had been asked for.
    if (const auto requested = root.getStringAttribute ("loadKit"); requested.length() <= maxReferenceLength)
        saved.requestedKit = requested;

    return saved;
}
} // namespace SavedKit
