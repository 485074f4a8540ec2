// Every editor test runs with a settings folder of its own: a scale the user saved never reaches
// the tests, and the tests never write the user's settings.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct SettingsHome : ::testing::Environment
{
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("zumbelo-editor-tests-config", {}, false);
        ASSERT_TRUE (folder.createDirectory());
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    juce::File folder;
};

[[maybe_unused]] auto* const settingsHome = ::testing::AddGlobalTestEnvironment (new SettingsHome);
} // namespace
