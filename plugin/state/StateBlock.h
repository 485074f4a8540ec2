#pragma once

// The saved state: reading a block a host hands back, and hardening against outside data. Runs on
// whichever thread the host restores on (usually the message thread), never the audio thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

/** Reading the plug-in's saved state block: JUCE's binary wrapper ("VC2!", the text's length,
    the XML text, a zero byte) around one document. A block comes from outside, from whatever
    project file a host hands over, so nothing in it is trusted.

    What a restore accepts, a save writes back so that it reads into the same state: the text is
    well-formed UTF-8, every name is one JUCE's writer and reader agree on, every number is in
    its canonical spelling, and the saved document stays within what readDocument accepts.
*/
namespace StateBlock
{
/** The block's document, or nothing when the block holds none, or holds text that JUCE's XML
    reader cannot be trusted with, or names that would not read back once written. */
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);

/** The document of another file from outside (a kit file), read with the same care as a state
    block's text; nothing when it is not safe for JUCE's reader, or holds more than maxTags tags. */
std::unique_ptr<juce::XmlElement> readOutsideDocument (const juce::MemoryBlock& text, int maxTags);

/** Reads an integer as C's atoi does, clamping numbers beyond the 32-bit range. */
int readInteger (const juce::String& text);

/** The number a parameter value's text spells, in any locale: the whole text, apart from
    surrounding spaces, is a decimal number, "inf" or "infinity" (either with a sign). A number
    beyond a double's range reads as an infinity, one too small for a normal double as zero.
    Anything else, "nan" included, is no number. */
std::optional<double> readNumber (const juce::String& text);

/** The shortest text that reads back as exactly this number, with readNumber and with JUCE's
    own reader. */
juce::String canonicalText (double number);

/** Gives each "value" of the root's children the canonical text of its number and removes the
    values that hold none, so that such a parameter takes its default. JUCE's number reader
    then only ever sees text we wrote. */
void canonicaliseValues (juce::XmlElement& root);

/** Writes each parameter's value into every child of the root that names it, in canonical text.
    JUCE rewrites a child's text only when its parameter changes, so after a restore the text can
    still say more than the parameter holds (a value beyond its range, when the parameter was at
    that end already); a save writes what the parameters hold. */
void writeParameterValues (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree);

/** Adds a PARAM child, holding the parameter's current value, for every parameter the document
    does not name, so that a restore leaves such a parameter as it is. */
void addMissingParameters (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree);

/** Adds a PARAM child holding a parameter's default (by its index) where the document does not
    name it: for parameters a project saves only while they are in use. */
void addDefaultIfMissing (juce::XmlElement& root, int parameterIndex);

/** Removes the PARAM children of a parameter (by its index) whose value is its default: every one
    that names it, should a document have named it twice. */
void removeIfDefault (juce::XmlElement& root, int parameterIndex);

/** Whether the document JUCE writes of this state is one that readDocument reads. */
bool savesReadably (const juce::ValueTree& state);
}
