#pragma once

// The saved state: reading a block a host hands back, and hardening against outside data. Runs on
// whichever thread the host restores on (usually the message thread), never the audio thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Reading the plug-in's saved state block: JUCE's binary wrapper ("VC2!", the text's length,
    the XML text, a zero byte) around one document. A block comes from outside, from whatever
    project file a host hands over, so nothing in it is trusted.
*/
namespace StateBlock
{
/** The block's document, or nothing when the block holds none, or holds text that JUCE's XML
    reader cannot be trusted with. */
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);

/** Reads an integer as C's atoi does, clamping numbers beyond the 32-bit range. */
int readInteger (const juce::String& text);

/** Removes every "value" that is not a number, so that its parameter takes its default. */
void dropValuesThatAreNotNumbers (juce::XmlElement& root);

/** Adds a PARAM child, holding the parameter's current value, for every parameter the document
    does not name, so that a restore leaves such a parameter as it is. */
void addMissingParameters (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree);
}
