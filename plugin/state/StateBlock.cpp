#include "StateBlock.h"

#include "PluginParameters.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace StateBlock
{
namespace
{

/** The block header: the magic "VC2!" and the text's length, both little-endian. */
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int stateHeaderSize = 8;

/** A state document holds about thirty tags; no state of ours comes near this. JUCE's XML reader
    descends once per nested element, so a document of this many tags at most cannot exhaust
    the stack of whichever thread the host restores on. */
constexpr int maxStateTags = 1024;

/** Whether every '&' starts a reference that XML knows without a DTD, ended by ';': one of the
    five named entities, or a character reference to a character. JUCE's reader takes anything
    else as the name of an entity up to the next ';' and reads it again as markup, and it steps
    past the end of the text on a hexadecimal reference that the text's end cuts off. */
bool referencesAreWellFormed (const char* text, const char* end)
{
    static constexpr std::array<const char*, 5> named { "amp;", "lt;", "gt;", "quot;", "apos;" };

    for (auto* p = std::find (text, end, '&'); p != end; p = std::find (p, end, '&'))
    {
        ++p;

        const auto startsWith = [p, end] (const char* name)
        {
            const auto length = (ptrdiff_t) std::strlen (name);
            return end - p >= length && std::equal (name, name + length, p);
        };

        if (std::any_of (named.begin(), named.end(), startsWith))
            continue;

        if (p == end || *p++ != '#')
            return false;

        const bool hex = p != end && (*p == 'x' || *p == 'X');
        p += hex ? 1 : 0;

        juce::int64 code = 0;
        int digits = 0;

        for (; p != end && *p != ';'; ++p)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) *p)
                                   : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (digit < 0 || ++digits > 8)
                return false;

            code = code * (hex ? 16 : 10) + digit;
        }

        if (p == end || code <= 0 || code > 0x10ffff)
            return false;
    }

    return true;
}

/** A state block comes from outside: only text that JUCE's XML reader handles safely goes to it.
    That is valid UTF-8 (its reader steps over a broken sequence's continuation bytes without
    looking, past the end of the text), without a document type definition (its entity expansion
    neither stops at recursion nor limits growth), without processing instructions after the
    declaration, with only the references XML defines, and with a bounded number of tags. */
bool isSafeToParse (const char* text, int numBytes)
{
    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return false;

    const auto end = text + numBytes;

    static constexpr char doctype[] = "<!DOCTYPE", instruction[] = "<?";

    if (std::search (text, end, doctype, doctype + sizeof (doctype) - 1) != end)
        return false;

    // Its reader loops for ever on a processing instruction followed by text inside an element;
    // the declaration at the very start is the only one a state has.
    if (std::search (text + 1, end, instruction, instruction + sizeof (instruction) - 1) != end)
        return false;

    return referencesAreWellFormed (text, end) && std::count (text, end, '<') <= maxStateTags;
}
} // namespace

/** Reads an integer as C's atoi does, clamping numbers beyond the 32-bit range. */
int readInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (value * 10 + (*p - '0'), (juce::int64) INT_MAX + 1);

    return (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, negative ? -value : value);
}

/** The document of a state block, or nothing when the block holds none. */
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderSize || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    // The text is what the block holds of it, up to a zero byte.
    const auto* text = static_cast<const char*> (data) + stateHeaderSize;
    const auto* end = std::find (text, text + std::min (length, sizeInBytes - stateHeaderSize), '\0');
    const auto numBytes = (int) (end - text);

    if (numBytes == 0 || ! isSafeToParse (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, numBytes));
}

/** JUCE gives each parameter the "value" of its child as it reads it, and no parameter can clamp
    "nan": such a value counts as missing, which gives the parameter its default. */
void dropValuesThatAreNotNumbers (juce::XmlElement& root)
{
    static const juce::Identifier value ("value");

    for (auto* child : root.getChildIterator())
        if (child->hasAttribute (value) && std::isnan (child->getDoubleAttribute (value)))
            child->removeAttribute (value);
}

/** JUCE connects each parameter to the child of the root whose "id" names it. A parameter without
    one would be handed its default when JUCE adds the child; it keeps its value instead, in a
    child added here as JUCE would add it. */
void addMissingParameters (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        const auto& id = PluginParameters::idOf (i);

        if (root.getChildByAttribute ("id", id) == nullptr)
        {
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", (double) tree.getRawParameterValue (id)->load());
        }
    }
}
} // namespace StateBlock
