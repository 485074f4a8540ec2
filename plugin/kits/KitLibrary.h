#pragma once

#include "PadSource.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The kits found on the machine besides the factory ones: user kits and Hydrogen kits, as the
    kit menu lists them. A folder may hold thousands of entries, so scan() runs on a thread of
    its own and the menu shows what the last scan found; find() scans where it is asked. */
class KitLibrary : private juce::Thread
{
public:
    struct Entry
    {
        PadSource::Kind kind;   // userKit or hydrogen
        juce::String name;
        juce::File folder;
    };

    /** No more than this many kits of each kind are listed: a menu of them stays usable. */
    static constexpr int maxEntriesPerKind = 200;

    KitLibrary();
    ~KitLibrary() override;

    /** Starts a scan in the background, unless one is running. Message thread. */
    void scan();

    /** What the last finished scan found, user kits first. Any thread. */
    std::vector<Entry> entries() const;

    /** Scans now, on the calling thread, and returns the kit of that name as the menu shows it,
        preferring a user kit. */
    static std::optional<Entry> find (const juce::String& name);

    /** Every kit in the folders, in the menu's order. */
    static std::vector<Entry> scanNow();

private:
    void run() override;

    juce::CriticalSection lock;
    std::vector<Entry> found;
};
