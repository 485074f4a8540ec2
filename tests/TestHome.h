#pragma once

// Every test program runs in a home of its own: the machine's user kits, Hydrogen kits and
// settings never reach a test, and no test writes into the user's folders.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_home
{
/** Points every folder the plug-in scans or writes (HOME, the XDG data, config and cache homes,
    and the Hydrogen kit folders) into a fresh temporary folder, and removes it at the end. A test
    that wants kits of its own writes them there, or in a home of its own (sound_files::ScopedHome). */
class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("zumbelo-test-home", {}, false);
        ASSERT_TRUE (folder.createDirectory());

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
        ASSERT_TRUE (target.createDirectory());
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
