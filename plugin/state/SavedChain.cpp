/*
 * Turns a chain into one child element of the state document's root and back. Writing clears every
 * earlier chain element first, while reading takes the first it finds. Both pass their entries
 * through valid(), so the same limits hold in either direction, and a pattern's number is one
 * higher in the text than in memory.
 */
#include "SavedChain.h"
#include "StateBlock.h"

namespace SavedChain
{
namespace
{
const juce::Identifier chainTag ("Chain");
constexpr const char* entryTag = "Entry";
}

void write (const Chain& chain, juce::XmlElement& root)
{
    while (auto* old = root.getChildByName (chainTag))
        root.removeChildElement (old, true);

    // An empty chain that holds is still written, or its end would read back as looping.
    if (chain.isEmpty() && chain.loops)
        return;

    auto* element = root.createNewChildElement (chainTag);

    if (! chain.loops)
        element->setAttribute ("end", "hold");

    for (int i = 0; i < std::clamp (chain.size, 0, Chain::maxEntries); ++i)
    {
        const auto entry = chain.entries[(size_t) i].valid();
        auto* entryElement = element->createNewChildElement (entryTag);
        entryElement->setAttribute ("pattern", entry.pattern + 1);
        entryElement->setAttribute ("bars", entry.bars);
    }
}

Chain read (const juce::XmlElement& root)
{
    Chain chain;
    const auto* element = root.getChildByName (chainTag);

    if (element == nullptr)
        return chain;

    chain.loops = element->getStringAttribute ("end") != "hold";

    for (const auto* entry : element->getChildWithTagNameIterator (entryTag))
    {
        // Entries beyond the array's room are dropped, as size is also the index written to below.
        if (chain.size >= Chain::maxEntries)
            break;

        const Chain::Entry read { StateBlock::readInteger (entry->getStringAttribute ("pattern")) - 1,
                                  StateBlock::readInteger (entry->getStringAttribute ("bars")) };
        chain.entries[(size_t) chain.size++] = read.valid();
    }

    return chain;
}
}
