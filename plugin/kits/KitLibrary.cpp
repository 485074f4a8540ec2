/*
 * Gathers user kits and Hydrogen kits from their folders into one list, user kits first and each
 * kind sorted by name. run() does this on the library's own thread, scanNow() and find() on the
 * caller's, all through scanFolders(). The threads share found, which lock guards and which run()
 * replaces in one move once a scan is complete.
 */
#include "KitLibrary.h"
#include "HydrogenKit.h"
#include "UserKits.h"

namespace
{
/** The kits of one kind in its folders, by name, up to the menu's limit for the kind across
    all of them; entries that are no kit are skipped without counting. */
void addKitsIn (const juce::Array<juce::File>& roots, PadSource::Kind kind, std::vector<KitLibrary::Entry>& entries,
                const juce::Thread* scanner)
{
    std::vector<KitLibrary::Entry> kits;

    for (const auto& root : roots)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
        {
            // This leaves one root only, but the next root's loop stops at its first entry for the
            // same reason. The limit counts kits as they are met, before the sort.
            if ((scanner != nullptr && scanner->threadShouldExit()) || (int) kits.size() >= KitLibrary::maxEntriesPerKind)
                break;

            const auto folder = entry.getFile();
            const auto name = kind == PadSource::Kind::hydrogen ? HydrogenKit::readName (folder)
                                                                : (folder.getChildFile ("kit.xml").existsAsFile() ? UserKits::read (folder).name : juce::String());

            if (name.isNotEmpty())
                kits.push_back ({ kind, name, folder });
        }
    }

    // A stable sort keeps kits of equal name in the order they were met.
    std::stable_sort (kits.begin(), kits.end(), [] (const auto& a, const auto& b) { return a.name.compareNatural (b.name) < 0; });
    entries.insert (entries.end(), kits.begin(), kits.end());
}

std::vector<KitLibrary::Entry> scanFolders (const juce::Thread* scanner)
{
    std::vector<KitLibrary::Entry> entries;
    addKitsIn ({ UserKits::kitsFolder() }, PadSource::Kind::userKit, entries, scanner);
    addKitsIn (HydrogenKit::searchFolders(), PadSource::Kind::hydrogen, entries, scanner);
    return entries;
}
} // namespace

KitLibrary::KitLibrary() : Thread ("Zumbelo kit scan") {}

KitLibrary::~KitLibrary()
{
    // run() uses this class's members, so it must end before they are destroyed; it looks for the
    // exit signal between entries.
    stopThread (4000);
}

void KitLibrary::scan()
{
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
}

std::vector<KitLibrary::Entry> KitLibrary::entries() const
{
    const juce::ScopedLock sl (lock);
    return found;
}

void KitLibrary::run()
{
    // The scan itself runs without the lock, so entries() does not wait for the disk.
    auto entries = scanFolders (this);

    if (threadShouldExit())
        return;

    const juce::ScopedLock sl (lock);
    found = std::move (entries);
}

std::vector<KitLibrary::Entry> KitLibrary::scanNow()
{
    return scanFolders (nullptr);
}

std::optional<KitLibrary::Entry> KitLibrary::find (const juce::String& name)
{
    for (const auto& entry : scanNow())
        if (entry.name == name)
            return entry;

    return {};
}
