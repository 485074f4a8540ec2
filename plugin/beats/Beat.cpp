/*
 * Turns the factory beats' chart text into pattern rows and looks beats up by style and name. The
 * lookups walk the table that factoryBeats() returns, so its order decides the order of the styles
 * and which beat wins where two would match. Row parsing stands apart from the table: it takes one
 * line's characters and builds a Pattern::Row, which beats::patternFor then puts on the pad chosen
 * for that line's role. Nothing here keeps state of its own between calls.
 */
#include "Beat.h"

#include <algorithm>
#include <cctype>

namespace beats
{
// The role's enum value is the index into the names, so a role inserted or moved in Role needs the
// same change here, and numRoles has to follow. There is no range check: a value cast from outside
// the enum would read past the array.
const char* nameOf (Role role)
{
    // The array's size comes from numRoles, so one name too many fails to compile, but one too few
    // compiles and leaves a null pointer at the end.
    static constexpr std::array<const char*, numRoles> names {
        "kick", "snare", "clap", "rim", "closed hat", "open hat", "high tom", "mid tom", "low tom", "crash", "ride", "percussion"
    };

    return names[(size_t) role];
}

// Keeps the first appearance of each style, so the result follows the table even if a style's
// beats were not next to each other.
std::vector<std::string> styles()
{
    std::vector<std::string> result;

    // The comparison is exact, case included: "House" and "house" in the table would be listed as
    // two styles, though findBeat treats them as one.
    for (const auto& beat : factoryBeats())
        if (std::find (result.begin(), result.end(), beat.style) == result.end())
            result.emplace_back (beat.style);

    return result;
}

namespace
{
/** Lower case, without the spaces at either end. */
std::string folded (std::string text)
{
    // Only the space character is trimmed; tabs and other white space stay and take part in the
    // comparison.
    const auto first = text.find_first_not_of (' '), last = text.find_last_not_of (' ');
    // Text that is empty or all spaces has no first character to keep, and substr would throw if
    // given npos as its start, so that case becomes an empty string.
    text = first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for characters outside ASCII.
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}
} // namespace

// Returns a pointer into the static table, so the caller must not delete it and can keep it while
// the program runs. For example, " house / MAIN" splits into " house " and " MAIN", which fold to
// "house" and "main" and match House/Main.
const Beat* findBeat (const std::string& path)
{
    // The first slash splits the path, so a later one belongs to the name, and a style with a
    // slash in it could not be found.
    const auto slash = path.find ('/');

    if (slash == std::string::npos)
        return nullptr;

    // The table's own strings are folded the same way below, so both sides of the comparison have
    // the same form.
    const auto style = folded (path.substr (0, slash)), name = folded (path.substr (slash + 1));

    for (const auto& beat : factoryBeats())
        if (folded (beat.style) == style && folded (beat.name) == name)
            return &beat;

    return nullptr;
}

// Steps must point to a string that ends in a zero character; a null pointer is not checked for.
// For example, "X... x." gives a row of 6 steps, with an accent at index 0 and a plain hit at
// index 4, as the space takes up no step.
Pattern::Row rowOf (const char* steps)
{
    Pattern::Row row;
    // The length doubles as the write position while parsing, so it has to start from zero
    // whatever a new Row holds.
    row.length = 0;

    // The length test keeps the index below within the row's steps; characters after the last step
    // that fits are ignored.
    for (auto* c = steps; *c != 0 && row.length < Pattern::maxSteps; ++c)
    {
        if (*c == ' ')
            continue;

        // The step is counted before its character is looked at, so a dot or an unknown character
        // still takes its place in time and keeps the steps after it in position.
        auto& step = row.steps[(size_t) row.length++];

        switch (*c)
        {
            case 'x': step.velocity = onVelocity; break;
            case 'X': step.velocity = accentVelocity; break;
            case 'o': step.velocity = ghostVelocity; break;
            case '?': step.velocity = onVelocity; step.probability = chancePercent; break;
            // The digit is the number of hits: '3' - '0' gives 3 ratchets.
            case '2': case '3': case '4': step.velocity = onVelocity; step.ratchets = *c - '0'; break;
            default: break;
        }
    }

    // An empty or all-space line would leave a length of 0; it becomes a row of one step with no
    // hit instead.
    row.length = std::max (row.length, 1);
    return row;
}
} // namespace beats
