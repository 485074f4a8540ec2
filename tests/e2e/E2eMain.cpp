#include "../TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // The hosted plug-ins are only rendered, never shown: without a display they never connect
    // to an X server, so a test machine's X server going away cannot end the run.
    setenv ("DISPLAY", ":65535", 1);   // JUCE tries ":0.0" when DISPLAY is unset
    unsetenv ("WAYLAND_DISPLAY");

    testing::InitGoogleTest (&argc, argv);
    test_home::install();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
