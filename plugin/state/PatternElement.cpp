/*
 * Turns patterns into XML for the saved state, and single steps and step lengths to and from their
 * text. write makes one element per pattern and a child for each row that differs from a default
 * one, whose steps stepsText joins from stepText. stepOf and stepLengthNamed go the other way and
 * answer unreadable text with a default instead of failing.
 */
#include "PatternElement.h"

#include <algorithm>
#include <array>

namespace PatternElement
{
namespace
{
struct StepLengthRow
{
    StepLength length;
    const char* name;
};

constexpr std::array<StepLengthRow, 5> stepLengthTable {{
    { StepLength::eighth,           "1/8" },
    { StepLength::sixteenth,        "1/16" },
    { StepLength::thirtySecond,     "1/32" },
    { StepLength::eighthTriplet,    "1/8T" },
    { StepLength::sixteenthTriplet, "1/16T" },
}};

juce::String stepsText (const Pattern::Row& row)
{
    juce::StringArray texts;
    auto last = (int) row.steps.size();

    // Trailing off steps are dropped: with only steps 0 and 4 on at 100, last ends at 5 and the
    // text is "100 0 0 0 100". The search starts from all 64 steps, not the row's length, so steps
    // on past the length are kept too.
    while (last > 0 && ! row.steps[(size_t) last - 1].isOn())
        --last;

    for (int s = 0; s < last; ++s)
        texts.add (stepText (row.steps[(size_t) s]));

    return texts.joinIntoString (" ");
}
} // namespace

const char* stepLengthName (StepLength length)
{
    for (const auto& row : stepLengthTable)
        if (row.length == length)
            return row.name;

    return "1/16";
}

StepLength stepLengthNamed (const juce::String& name)
{
    for (const auto& row : stepLengthTable)
        if (name == row.name)
            return row.length;

    return StepLength::sixteenth;
}

juce::String stepText (const Step& step)
{
    if (! step.isOn())
        return "0";

    auto text = juce::String (step.velocity);

    if (step.ratchets > 1)
        text << "x" << step.ratchets;

    if (step.probability < 100)
        text << "p" << step.probability;

    return text;
}

// Reads "100x2p50" as velocity 100, 2 hits and 50 %: x is at 3 and p at 5, and each number lies
// between its marks. A missing x or p means 1 hit or 100 %; an empty or non-digit part, as in
// "100x", makes the whole step off.
Step stepOf (const juce::String& text)
{
    // Three digits at most, so getIntValue cannot overflow before the limits below apply.
    const auto isNumber = [] (const juce::String& t) { return t.isNotEmpty() && t.length() <= 3 && t.containsOnly ("0123456789"); };
    const auto chanceAt = text.indexOfChar ('p');
    const auto hitsAt = text.indexOfChar ('x');
    const auto velocityEnd = hitsAt >= 0 ? hitsAt : (chanceAt >= 0 ? chanceAt : text.length());

    const auto velocity = text.substring (0, velocityEnd);
    const auto hits = hitsAt >= 0 ? text.substring (hitsAt + 1, chanceAt >= 0 ? chanceAt : text.length()) : juce::String ("1");
    const auto chance = chanceAt >= 0 ? text.substring (chanceAt + 1) : juce::String ("100");

    if (! (isNumber (velocity) && isNumber (hits) && isNumber (chance)) || (chanceAt >= 0 && hitsAt > chanceAt))
        return {};

    Step step;
    step.velocity = juce::jlimit (0, 127, velocity.getIntValue());
    step.ratchets = juce::jlimit (1, Step::maxRatchets, hits.getIntValue());
    step.probability = juce::jlimit (1, 100, chance.getIntValue());
    // "0x3" comes back as a plain default step, so off steps all compare equal.
    return step.isOn() ? step : Step();
}

// A row without steps but with a length other than 16 is not empty, so write still records it.
bool isEmpty (const Pattern::Row& row)
{
    return row.length == Pattern::defaultLength
        && std::none_of (row.steps.begin(), row.steps.end(), [] (const Step& s) { return s.isOn(); });
}

bool isEmpty (const Pattern& pattern)
{
    // A seed alone does not count: with both spreads at 0 it has no effect.
    return pattern.stepLength == StepLength::sixteenth && pattern.swing == Pattern::minSwing && ! pattern.humanize.isOn()
        && std::all_of (pattern.rows.begin(), pattern.rows.end(), [] (const Pattern::Row& row) { return isEmpty (row); });
}

void write (const Pattern& pattern, int number, juce::XmlElement& patterns)
{
    auto* element = patterns.createNewChildElement (patternTag);
    element->setAttribute ("number", number);
    element->setAttribute ("stepLength", stepLengthName (pattern.stepLength));
    element->setAttribute ("swing", pattern.swing);

    // The humanize only where it is on, with the seed it draws from.
    if (pattern.humanize.isOn())
    {
        element->setAttribute ("humanize", juce::String (pattern.humanize.velocitySpread) + " " + juce::String (pattern.humanize.timingSpread));
        // Written as text because the seed is unsigned and may exceed what an int attribute holds.
        element->setAttribute ("seed", juce::String (pattern.humanize.seed));
    }

    for (size_t pad = 0; pad < pattern.rows.size(); ++pad)
    {
        const auto& row = pattern.rows[pad];

        if (isEmpty (row))
            continue;

        auto* rowElement = element->createNewChildElement (rowTag);
        // Pads are numbered from 1 in the XML and from 0 in rows; as empty rows are skipped, this
        // number alone tells whose row it is.
        rowElement->setAttribute ("pad", (int) pad + 1);
        rowElement->setAttribute ("length", row.length);
        rowElement->setAttribute ("steps", stepsText (row));
    }
}
} // namespace PatternElement
