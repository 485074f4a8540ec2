#pragma once

// What a factory beat is: a drum chart written by role (kick, snare, hats...), not by pad, so
// that one beat plays on any kit (beats/BeatFitting). Plain C++ with no JUCE, so that the render
// tool compiles it too; any thread.

#include "model/Pattern.h"

#include <array>
#include <string>
#include <vector>

namespace beats
{
/** The part a sound plays in a beat. */
enum class Role { kick, snare, clap, rim, closedHat, openHat, highTom, midTom, lowTom, crash, ride, percussion };

constexpr int numRoles = 12;

/** Names as the README and the tests print them: "kick", "closed hat", "high tom". */
const char* nameOf (Role);

/** One line of a chart: a role and its row, a character a step.

        .   off                     x   on, velocity 100        X   accent, velocity 127
        o   ghost, velocity 40      2 3 4   on, 2 to 4 hits     ?   on, plays half the passes

    Spaces only group the steps for the eye; the row is as long as its steps (1 to 64). */
struct Line
{
    Role role;
    const char* steps;
};

/** A beat: its style and name ("House", "Main"), a tempo it suits, its step length and swing,
    and its chart, each role on one line at most. */
struct Beat
{
    const char* style;
    const char* name;
    double tempo;
    StepLength stepLength;
    int swing;
    std::vector<Line> chart;

    /** "House/Main", as the render tool's --beat takes it. */
    std::string path() const   { return std::string (style) + "/" + name; }
};

/** Every factory beat, style by style, in the menu's order. */
const std::vector<Beat>& factoryBeats();

/** The styles, in the menu's order. */
std::vector<std::string> styles();

/** The beat a path names ("House/Main"; case and spaces round the slash do not matter), or none. */
const Beat* findBeat (const std::string& path);

/** A chart line's row: its steps and length. Characters a chart does not use are steps off. */
Pattern::Row rowOf (const char* steps);

constexpr int onVelocity = 64, accentVelocity = 96, ghostVelocity = 28, chancePercent = 50;

} // namespace beats
