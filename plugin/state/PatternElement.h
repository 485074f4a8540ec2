#pragma once

// One pattern as an element of a state document: its step length, swing and rows, each step as
// a short text. The document's patterns (state/SavedPatterns) and the render tool write it.

#include "model/Pattern.h"

#include <juce_core/juce_core.h>

namespace PatternElement
{
constexpr const char* patternTag = "Pattern";
constexpr const char* rowTag = "Row";

/** The step lengths' words: "1/8", "1/16", "1/32", "1/8T", "1/16T"; a sixteenth for any other. */
const char* stepLengthName (StepLength);
StepLength stepLengthNamed (const juce::String&);

/** A step's text: velocity, then "x" and hits, then "p" and chance, each a plain number ("0"
    for off, "100x2p50"); an odd text is a step that is off. */
juce::String stepText (const Step&);
Step stepOf (const juce::String&);

/** Whether a row or a pattern is as a new one is, and the document need not hold it. */
bool isEmpty (const Pattern::Row&);
bool isEmpty (const Pattern&);

/** Adds the pattern as number (1 to 16) to a "Patterns" element, with the rows that are not
    empty, each up to its last step that is on. */
void write (const Pattern&, int number, juce::XmlElement& patterns);
}
