/*
 * Keeps the bank of patterns, the tempo and the sequencer's two parameters in a state document.
 * For a save, isInUse can supply the flag that write() takes, and writeTempo has to follow
 * write(), as it needs the element made there. For a restore, read and readTempo take numbers of
 * any size and limit them, and addUnusedSequencerParameters puts back the parameters that write()
 * removes from an unused project. PatternElement holds the form of single patterns and steps.
 */
#include "SavedPatterns.h"
#include "PatternElement.h"
#include "StateBlock.h"

#include "PluginParameters.h"

#include <algorithm>

namespace SavedPatterns
{
namespace
{
const juce::Identifier patternsTag ("Patterns");
constexpr std::array<int, 2> sequencerParameters { PluginParameters::Param::pattern, PluginParameters::Param::seq };

int readInteger (const juce::XmlElement& element, const char* attribute)
{
    return StateBlock::readInteger (element.getStringAttribute (attribute));
}

// Pad 1 in the text is row 0. A missing pad number reads as 0, becomes -1 and is passed over.
void readRow (const juce::XmlElement& element, Pattern& pattern)
{
    const auto pad = readInteger (element, "pad") - 1;

    if (! juce::isPositiveAndBelow (pad, Pattern::numPads))
        return;

    auto& row = pattern.rows[(size_t) pad];
    // Starting from a new row means that a second element for the same pad replaces the first
    // whole, and steps beyond the text's end are off.
    row = {};
    row.length = juce::jlimit (1, Pattern::maxSteps, readInteger (element, "length"));

    const auto texts = juce::StringArray::fromTokens (element.getStringAttribute ("steps"), " ", {});

    for (int s = 0; s < juce::jmin (texts.size(), Pattern::maxSteps); ++s)
        row.steps[(size_t) s] = PatternElement::stepOf (texts[s]);
}

Pattern readPattern (const juce::XmlElement& element)
{
    Pattern pattern;
    pattern.stepLength = PatternElement::stepLengthNamed (element.getStringAttribute ("stepLength"));
    pattern.swing = juce::jlimit (Pattern::minSwing, Pattern::maxSwing, readInteger (element, "swing"));

    // JUCE's StringArray gives an empty string for an index it lacks, so "10" alone reads as a
    // velocity spread of 10 and a timing spread of 0.
    const auto spreads = juce::StringArray::fromTokens (element.getStringAttribute ("humanize"), " ", {});
    pattern.humanize.velocitySpread = juce::jlimit (0, Pattern::maxVelocitySpread, StateBlock::readInteger (spreads[0]));
    pattern.humanize.timingSpread = juce::jlimit (0, Pattern::maxTimingSpread, StateBlock::readInteger (spreads[1]));
    // Read as 64 bits, because readInteger would cut a seed above INT_MAX, such as 4000000000,
    // down to INT_MAX.
    pattern.humanize.seed = (unsigned int) element.getStringAttribute ("seed").getLargeIntValue();

    for (const auto* rowElement : element.getChildWithTagNameIterator (PatternElement::rowTag))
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

    // Made even when every pattern is empty but the sequencer is on, so that writeTempo has a
    // place for the tempo.
    auto* patterns = root.createNewChildElement (patternsTag);

    for (size_t i = 0; i < bank.size(); ++i)
        if (! PatternElement::isEmpty (bank[i]))
            PatternElement::write (bank[i], (int) i + 1, *patterns);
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
        for (const auto* element : patterns->getChildWithTagNameIterator (PatternElement::patternTag))
        {
            const auto index = readInteger (*element, "number") - 1;

            // Where two elements carry the same number, the later one replaces the earlier.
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

    // A text that is no number gives the initial tempo, while a number out of range moves to the
    // nearest limit.
    const auto bpm = StateBlock::readNumber (patterns->getStringAttribute ("tempo"));
    return bpm.has_value() ? juce::jlimit (ClockTempo::lowest, ClockTempo::highest, *bpm) : ClockTempo::initial;
}
} // namespace SavedPatterns
