#pragma once

// Every test program runs in a home of its own: the machine's user kits, Hydrogen kits and
// settings never reach a test, and no test writes into the user's folders.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_home
{
/** A new, empty folder in the temporary folder whose name starts with prefix, made atomically:
    test programs run side by side, and two of them must never share one (one would delete it
    under the other). An empty File when none could be made. */
inline juce::File makeOwnFolder (const char* prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String (prefix) + "-XXXXXX")
                    .getFullPathName().toStdString();
    return mkdtemp (path.data()) != nullptr ? juce::File (path) : juce::File();
}

/** Points every folder the plug-in scans or writes (HOME, the XDG data, config and cache homes,
    and the Hydrogen kit folders) into a fresh temporary folder, and removes it at the end. A test
    that wants kits of its own writes them there, or in a home of its own (sound_files::ScopedHome). */
class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Without a home of its own a test could read the user's kits: the program stops here,
        // where a failed set-up would only skip every test.
        folder = makeOwnFolder ("zumbelo-test-home");

        if (folder == juce::File())
        {
            std::fprintf (stderr, "cannot make a temporary home for the tests\n");
            std::exit (1);
        }

        point ("HOME", "home");
        point ("XDG_DATA_HOME", "data");
        point ("XDG_CONFIG_HOME", "config");
        point ("XDG_CACHE_HOME", "cache");
        point ("ZUMBELO_HYDROGEN_KITS", "hydrogen-kits");
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

private:
    void point (const char* variable, const char* path) const
    {
        const auto target = folder.getChildFile (path);

        if (! target.createDirectory())
        {
            std::fprintf (stderr, "cannot make %s for the tests\n", target.getFullPathName().toRawUTF8());
            std::exit (1);
        }

        setenv (variable, target.getFullPathName().toRawUTF8(), 1);
    }

    juce::File folder;
};

/** Registers the environment; call before RUN_ALL_TESTS. */
inline void install()
{
    ::testing::AddGlobalTestEnvironment (new Environment);
}
} // namespace test_home
