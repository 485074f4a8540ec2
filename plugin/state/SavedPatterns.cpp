#include "SavedPatterns.h"
#include "StateBlock.h"

#include "PluginParameters.h"

#include <algorithm>

namespace SavedPatterns
{
namespace
{
const juce::Identifier patternsTag ("Patterns"), patternTag ("Pattern"), rowTag ("Row");
constexpr std::array<int, 2> sequencerParameters { PluginParameters::Param::pattern, PluginParameters::Param::seq };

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

/** The step lengths' words in the document: "1/8", "1/16", "1/32", "1/8T", "1/16T". */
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

//==============================================================================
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

/** A step's text: velocity, then "x" and hits, then "p" and chance, each a plain number; an
    odd text is a step that is off. */
Step stepOf (const juce::String& text)
{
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
    return step.isOn() ? step : Step();
}

//==============================================================================
bool isEmptyRow (const Pattern::Row& row)
{
    return row.length == Pattern::defaultLength
        && std::none_of (row.steps.begin(), row.steps.end(), [] (const Step& s) { return s.isOn(); });
}

bool isEmptyPattern (const Pattern& pattern)
{
    return pattern.stepLength == StepLength::sixteenth && pattern.swing == Pattern::minSwing
        && std::all_of (pattern.rows.begin(), pattern.rows.end(), isEmptyRow);
}

juce::String stepsText (const Pattern::Row& row)
{
    juce::StringArray texts;
    auto last = (int) row.steps.size();

    while (last > 0 && ! row.steps[(size_t) last - 1].isOn())
        --last;

    for (int s = 0; s < last; ++s)
        texts.add (stepText (row.steps[(size_t) s]));

    return texts.joinIntoString (" ");
}

void writePattern (const Pattern& pattern, int number, juce::XmlElement& patterns)
{
    auto* element = patterns.createNewChildElement (patternTag);
    element->setAttribute ("number", number);
    element->setAttribute ("stepLength", stepLengthName (pattern.stepLength));
    element->setAttribute ("swing", pattern.swing);

    for (size_t pad = 0; pad < pattern.rows.size(); ++pad)
    {
        const auto& row = pattern.rows[pad];

        if (isEmptyRow (row))
            continue;

        auto* rowElement = element->createNewChildElement (rowTag);
        rowElement->setAttribute ("pad", (int) pad + 1);
        rowElement->setAttribute ("length", row.length);
        rowElement->setAttribute ("steps", stepsText (row));
    }
}

int readInteger (const juce::XmlElement& element, const char* attribute)
{
    return StateBlock::readInteger (element.getStringAttribute (attribute));
}

void readRow (const juce::XmlElement& element, Pattern& pattern)
{
    const auto pad = readInteger (element, "pad") - 1;

    if (! juce::isPositiveAndBelow (pad, Pattern::numPads))
        return;

    auto& row = pattern.rows[(size_t) pad];
    row = {};
    row.length = juce::jlimit (1, Pattern::maxSteps, readInteger (element, "length"));

    const auto texts = juce::StringArray::fromTokens (element.getStringAttribute ("steps"), " ", {});

    for (int s = 0; s < juce::jmin (texts.size(), Pattern::maxSteps); ++s)
        row.steps[(size_t) s] = stepOf (texts[s]);
}

Pattern readPattern (const juce::XmlElement& element)
{
    Pattern pattern;
    pattern.stepLength = stepLengthNamed (element.getStringAttribute ("stepLength"));
    pattern.swing = juce::jlimit (Pattern::minSwing, Pattern::maxSwing, readInteger (element, "swing"));

    for (const auto* rowElement : element.getChildWithTagNameIterator (rowTag.toString()))
        readRow (*rowElement, pattern);

    return pattern;
}
} // namespace

bool isInUse (const Bank& bank, bool sequencerOn)
{
    return sequencerOn || std::any_of (bank.begin(), bank.end(), [] (const Pattern& p) { return p.hasSteps(); });
}

void write (const Bank& bank, bool inUse, juce::XmlElement& root)
{
    while (auto* old = root.getChildByName (patternsTag))
        root.removeChildElement (old, true);

    if (! inUse)
    {
        for (const auto index : sequencerParameters)
            while (auto* parameter = root.getChildByAttribute ("id", PluginParameters::idOf (index)))
                root.removeChildElement (parameter, true);

        return;
    }

    auto* patterns = root.createNewChildElement (patternsTag);

    for (size_t i = 0; i < bank.size(); ++i)
        if (! isEmptyPattern (bank[i]))
            writePattern (bank[i], (int) i + 1, *patterns);
}

void writeTempo (double bpm, juce::XmlElement& root)
{
    if (auto* patterns = root.getChildByName (patternsTag); patterns != nullptr && bpm != ClockTempo::initial)
        patterns->setAttribute ("tempo", StateBlock::canonicalText (bpm));
}

void addUnusedSequencerParameters (juce::XmlElement& root)
{
    for (const auto index : sequencerParameters)
        StateBlock::addDefaultIfMissing (root, index);
}

Bank read (const juce::XmlElement& root)
{
    Bank bank {};

    if (const auto* patterns = root.getChildByName (patternsTag))
    {
        for (const auto* element : patterns->getChildWithTagNameIterator (patternTag.toString()))
        {
            const auto index = readInteger (*element, "number") - 1;

            if (juce::isPositiveAndBelow (index, numPatterns))
                bank[(size_t) index] = readPattern (*element);
        }
    }

    return bank;
}

double readTempo (const juce::XmlElement& root)
{
    const auto* patterns = root.getChildByName (patternsTag);

    if (patterns == nullptr || ! patterns->hasAttribute ("tempo"))
        return ClockTempo::initial;

    const auto bpm = StateBlock::readNumber (patterns->getStringAttribute ("tempo"));
    return bpm.has_value() ? juce::jlimit (ClockTempo::lowest, ClockTempo::highest, *bpm) : ClockTempo::initial;
}
} // namespace SavedPatterns
