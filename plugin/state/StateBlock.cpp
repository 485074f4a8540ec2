#include "StateBlock.h"

#include "PluginParameters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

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

/** The lead bytes of well-formed UTF-8 sequences (the Unicode standard's table 3-7): how many
    continuation bytes follow, and the range of the first of them; the others lie in 80–BF.
    C0, C1 and F5–FF lead nothing. The narrow first ranges are what keeps out overlong forms
    (E0 80–9F, F0 80–8F), surrogates (ED A0–BF) and code points above U+10FFFF (F4 90–BF). */
struct Utf8Lead
{
    juce::uint8 first, last;
    int continuationBytes;
    juce::uint8 low, high;
};

constexpr std::array<Utf8Lead, 8> utf8Leads {{
    { 0xc2, 0xdf, 1, 0x80, 0xbf },
    { 0xe0, 0xe0, 2, 0xa0, 0xbf },
    { 0xe1, 0xec, 2, 0x80, 0xbf },
    { 0xed, 0xed, 2, 0x80, 0x9f },
    { 0xee, 0xef, 2, 0x80, 0xbf },
    { 0xf0, 0xf0, 3, 0x90, 0xbf },
    { 0xf1, 0xf3, 3, 0x80, 0xbf },
    { 0xf4, 0xf4, 3, 0x80, 0x8f },
}};

/** JUCE's own check lets overlong forms through; its reader decodes them, and its writer then
    copies a name made of them as bytes that no reader accepts. */
bool isWellFormedUtf8 (const juce::uint8* p, const juce::uint8* end)
{
    const auto isContinuation = [] (juce::uint8 byte) { return byte >= 0x80 && byte <= 0xbf; };

    while (p != end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        const auto* row = std::find_if (utf8Leads.begin(), utf8Leads.end(),
                                        [lead] (const Utf8Lead& r) { return lead >= r.first && lead <= r.last; });

        if (row == utf8Leads.end() || end - p < row->continuationBytes
            || *p < row->low || *p > row->high
            || ! std::all_of (p + 1, p + row->continuationBytes, isContinuation))
            return false;

        p += row->continuationBytes;
    }

    return true;
}

/** A state block comes from outside: only text that JUCE's XML reader handles safely goes to it.
    That is well-formed UTF-8 (its reader steps over a broken sequence's continuation bytes
    without looking, past the end of the text), without a document type definition (its entity
    expansion neither stops at recursion nor limits growth), without processing instructions
    after the declaration, with only the references XML defines, and with a bounded number of
    tags. */
bool isSafeToParse (const char* text, int numBytes, int maxTags = maxStateTags)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

    if (! isWellFormedUtf8 (bytes, bytes + numBytes))
        return false;

    const auto end = text + numBytes;

    static constexpr char doctype[] = "<!DOCTYPE", instruction[] = "<?";

    if (std::search (text, end, doctype, doctype + sizeof (doctype) - 1) != end)
        return false;

    // Its reader loops for ever on a processing instruction followed by text inside an element;
    // the declaration at the very start is the only one a state has.
    if (std::search (text + 1, end, instruction, instruction + sizeof (instruction) - 1) != end)
        return false;

    return referencesAreWellFormed (text, end) && std::count (text, end, '<') <= maxTags;
}

/** Whether a name is an XML name spelt in ASCII: a letter, '_' or ':', then letters, digits and
    "_:.-". JUCE's writer copies names as they are, and its reader decides on characters beyond
    ASCII by the host's locale, so only such a name reads back as the same name everywhere. A
    name that JUCE's value tree takes for binary data ("base64:...") is no name of ours: it
    decodes that from a length it reads in the text itself. */
bool isPortableName (const juce::String& name)
{
    const auto isStart = [] (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    };

    const auto isPart = [isStart] (juce::juce_wchar c)
    {
        return isStart (c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
    };

    auto p = name.getCharPointer();

    if (! isStart (*p) || name.startsWith ("base64:"))
        return false;

    while (isPart (*++p)) {}

    return p.isEmpty();
}

/** Whether the element, its attributes and every element inside carry portable names, each
    attribute name once: an element's second attribute of a name would overwrite the first
    when the state is written again. */
bool namesReadBack (const juce::XmlElement& element)
{
    if (! isPortableName (element.getTagName()))
        return false;

    std::set<juce::String> names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! isPortableName (element.getAttributeName (i)) || ! names.insert (element.getAttributeName (i)).second)
            return false;

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement() && ! namesReadBack (*child))
            return false;

    return true;
}

/** How many tags JUCE writes for an element of a state: its own, a closing one when it holds
    others, and theirs. */
int tagsWritten (const juce::ValueTree& tree)
{
    int tags = 1 + (tree.getNumChildren() > 0 ? 1 : 0);

    for (const auto& child : tree)
        tags += tagsWritten (child);

    return tags;
}

/** from_chars leaves a number beyond a double's range unread. C's reader, in the C locale so
    that the host's decimal separator plays no part, reads it as an infinity or as zero; by then
    the text is known to be a decimal number. */
double readBeyondRange (const char* first, const char* last)
{
    static const auto cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    return strtod_l (std::string (first, last).c_str(), nullptr, cLocale);
}
} // namespace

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

    auto document = juce::parseXML (juce::String::fromUTF8 (text, numBytes));

    if (document == nullptr || ! namesReadBack (*document))
        return {};

    return document;
}

std::unique_ptr<juce::XmlElement> readOutsideDocument (const juce::MemoryBlock& block, int maxTags)
{
    auto* text = static_cast<const char*> (block.getData());
    auto numBytes = (int) std::min (block.getSize(), (size_t) INT_MAX);

    // A byte-order mark is the one thing allowed before the declaration.
    if (numBytes >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        numBytes -= 3;
    }

    if (numBytes == 0 || std::find (text, text + numBytes, '\0') != text + numBytes || ! isSafeToParse (text, numBytes, maxTags))
        return {};

    juce::XmlDocument document (juce::String::fromUTF8 (text, numBytes));
    auto root = document.getDocumentElement();
    return document.getLastParseError().isEmpty() ? std::move (root) : nullptr;
}

std::optional<double> readNumber (const juce::String& text)
{
    const auto isSpace = [] (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };

    const auto* first = text.toRawUTF8();
    const auto* last = first + text.getNumBytesAsUTF8();

    while (first != last && isSpace (*first))
        ++first;

    while (last != first && isSpace (last[-1]))
        --last;

    // from_chars reads no '+'; a sign after it stays, so that "+-1" is no number.
    if (last - first > 1 && *first == '+' && first[1] != '-')
        ++first;

    double number = 0.0;
    const auto [end, error] = std::from_chars (first, last, number, std::chars_format::general);

    if (error == std::errc::invalid_argument || end != last)
        return {};

    if (error == std::errc::result_out_of_range)
        number = readBeyondRange (first, last);

    if (std::isnan (number))
        return {};

    // JUCE's reader takes a number whose exponent is below -308 for zero.
    if (std::fpclassify (number) == FP_SUBNORMAL)
        return std::copysign (0.0, number);

    return number;
}

juce::String canonicalText (double number)
{
    std::array<char, 32> buffer {};
    const auto written = std::to_chars (buffer.data(), buffer.data() + buffer.size(), number);
    return juce::String (buffer.data(), (size_t) (written.ptr - buffer.data()));
}

/** JUCE reads each parameter's "value" as it connects the child to the parameter, and again each
    time it compares the parameter with it; its reader overflows an int on an exponent of ten
    digits. No parameter can clamp "nan": a value that is no number counts as missing, which
    gives the parameter its default. */
void canonicaliseValues (juce::XmlElement& root)
{
    static const juce::Identifier value ("value");

    for (auto* child : root.getChildIterator())
    {
        if (! child->hasAttribute (value))
            continue;

        if (const auto number = readNumber (child->getStringAttribute (value)))
            child->setAttribute (value, canonicalText (*number));
        else
            child->removeAttribute (value);
    }
}

void writeParameterValues (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree)
{
    for (auto* child : root.getChildIterator())
        if (const auto* value = tree.getRawParameterValue (child->getStringAttribute ("id")))
            child->setAttribute ("value", canonicalText (value->load()));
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
            child->setAttribute ("value", canonicalText (tree.getRawParameterValue (id)->load()));
        }
    }
}

void addDefaultIfMissing (juce::XmlElement& root, int parameterIndex)
{
    const auto& id = PluginParameters::idOf (parameterIndex);

    if (root.getChildByAttribute ("id", id) == nullptr)
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", canonicalText (PluginParameters::descriptions[(size_t) parameterIndex].defaultValue));
    }
}

void removeIfDefault (juce::XmlElement& root, int parameterIndex)
{
    // Every child that names the parameter goes: a document restored with the same id twice
    // keeps both, each written with the parameter's value.
    const auto defaultValue = (double) PluginParameters::descriptions[(size_t) parameterIndex].defaultValue;
    const auto& id = PluginParameters::idOf (parameterIndex);

    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->getStringAttribute ("id") == id && readNumber (child->getStringAttribute ("value")) == defaultValue)
            root.removeChildElement (child, true);

        child = next;
    }
}

/** A restore keeps what the document holds beyond the parameters and adds the parameters it
    lacks, so the state it leaves can hold more tags than the block did. */
bool savesReadably (const juce::ValueTree& state)
{
    return 1 + tagsWritten (state) <= maxStateTags;   // and the declaration
}
} // namespace StateBlock
