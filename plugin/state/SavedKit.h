#pragma once

// The kit in the saved state: the attributes of the state document's root that say what the
// pads and the kit are. Written from the model (model/Pad.h) and read back into one.

#include "model/Pad.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/** The kit's attributes of a state document, pad k's ending in k:

    - "inst<k>" its name, "note<k>" its note, "tec<k>" the note's name;
    - "disKit" the kit's name on the display, "reskit" the factory kit's number;
    - "choke<k>" its choke group, only where it differs from the kit's own;
    - "output<k>" where Zumbelo Multi plays it, "main" or "own", only where it is not automatic;
    - "order<k>" "random" where it plays its equal layers at random, "reverse<k>" "on" where it
      plays backwards;
    - for a pad with a sound of its own: "src<k>" (file, user or hydrogen), "path<k>" (the file,
      or the kit's folder), "part<k>" (the user kit's pad or the Hydrogen instrument), and
      "size<k>" and "sum<k>" once its files were read; its "inst<k>" is the source's name.

    A project whose pads all play their kit writes none of the sources' attributes, and one whose
    pads keep their kit's groups no choke attribute, and one whose pads all play where their
    outputs choose no output attribute, and one whose pads play forwards, their layers in turn,
    neither order nor reverse attribute. Reading asks for a user or Hydrogen kit by
    its menu name too ("loadKit", as the render tool writes it), which no save keeps.
*/
namespace SavedKit
{
/** Writes the kit into the document's root. kitGroups are the choke groups the loaded kit gives
    its pads. A restored document's attributes live on in the tree a save starts from: a pad
    that plays its kit again, is back in its kit's group or on its automatic output, or a
    reference a restore passed over, must not come back from there, so the sources, groups and
    outputs are written afresh. */
void write (const Kit&, const std::array<int, Kit::numPads>& kitGroups, juce::XmlElement& root);

/** What a document says of the kit. Nothing in it is trusted: a source with an odd reference
    (none, or a path or name longer than any file system has) is left out, so that its pad plays
    its kit; a group out of range reads as none, and an output it does not know as automatic. */
struct Restored
{
    Kit kit;                                                    // all but the choke groups
    std::array<std::optional<int>, Kit::numPads> chokeGroups;   // those the document names
    juce::String requestedKit;                                  // "loadKit", or empty
};

Restored read (const juce::XmlElement& root);
}
