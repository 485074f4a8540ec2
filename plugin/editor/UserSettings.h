#pragma once

// The user's own preferences for the window, kept apart from any project. Message thread only.

#include <juce_core/juce_core.h>

#include <array>

/** The settings file, $XDG_CONFIG_HOME/Zumbelo/settings.xml (~/.config/Zumbelo/settings.xml when
    XDG_CONFIG_HOME is unset or not an absolute path). It holds the window's scale, in percent.

    The file is outside input: anything unreadable, malformed or out of range reads as the default,
    and the next change writes a fresh file. Every editor reads it when it opens and writes it when
    the user changes the scale; the write replaces the file in one rename, so that two plug-in
    instances (or two processes) never see half a file.
*/
class UserSettings
{
public:
    static constexpr std::array<int, 6> scaleSteps { 75, 100, 125, 150, 175, 200 };
    static constexpr int defaultScale = 100;

    static juce::File file();

    /** The saved scale: one of scaleSteps, or defaultScale when nothing usable is saved. */
    static int loadScale();

    /** Writes the scale (snapped to the nearest step), keeping anything else a valid file holds. */
    static bool saveScale (int percent);

    /** The step closest to a scale in percent; ties go to the smaller step. */
    static int nearestStep (double percent);
};
