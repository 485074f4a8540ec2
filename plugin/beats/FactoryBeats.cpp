/*
 * Holds the factory beats as one constant table, built when it is first asked for and then shared
 * by all callers. styles() and findBeat() search it from top to bottom, while patternFor() takes a
 * single beat, finds a pad for each role in its chart and parses that line's text with rowOf().
 * The charts are therefore kept as plain text and are not checked when the table is built: a
 * mistyped character shows up only as a step without a hit, and a missing one as a shorter row
 * that drifts against the others.
 */
#include "Beat.h"

// The factory beats, written as drum charts (see beats::Line for the characters). Each style has
// a main beat, a variation, a one-bar fill and a sparse break, in that order, and the styles come
// in the menu's order. A beat is one bar unless a row says otherwise: a row is as long as its
// line, so a shorter row (a 3-, 6- or 12-step percussion line) runs against the bar, and a 32-step
// row spans two bars. Triplet beats group their steps by three, eighth-note beats by two.

namespace beats
{
// The table lives inside the function, so it is built on the first call and not at program start;
// code that runs during static initialisation can call this without depending on the order in
// which source files are initialised. C++ makes that first build thread-safe: a second thread that
// arrives meanwhile waits for it to finish. Building allocates memory for the table and for every
// chart, so a first call on the audio thread could stall it. Later calls only hand back the
// finished table.
const std::vector<Beat>& factoryBeats()
{
    using R = Role;
    using L = StepLength;

    // Each entry fills Beat's fields in their declared order. Spell a style identically in all its
    // entries, as styles() compares exactly, and give a role one line per chart, since
    // patternFor() would overwrite the first row with the second. Step length decides how many
    // steps fill a 4/4 bar: 16 sixteenths, 12 eighth triplets, 24 sixteenth triplets or 8 eighths,
    // so the 16-step rows of Bossa Nova's Variation last two bars. Electro's 6-step percussion
    // line meets a 16-step row's start again after 48 steps, three bars. Swing outside Pattern's
    // limits is clamped by patternFor(), not rejected here.
    static const std::vector<Beat> table {
        // style             name        bpm     step                  swing
        { "Electro",        "Main",      128.0,  L::sixteenth,         50, {
            { R::kick,       "X... ...X ..x. ...." },
            { R::clap,       ".... X... .... X..." },
            { R::closedHat,  "x.x. x.x. x.x. x.xx" },
        } },
        { "Electro",        "Variation", 128.0,  L::sixteenth,         50, {
            { R::kick,       "X... ...X ..x. .x.." },
            { R::clap,       ".... X... .... X..x" },
            { R::closedHat,  "x.xx x.x. x.xx x.x?" },
            { R::highTom,    ".... ..x. .... ...." },
            { R::lowTom,     "..x. .... .x.. ...." },
            { R::percussion, ".x.. x." },
        } },
        { "Electro",        "Fill",      128.0,  L::sixteenth,         50, {
            { R::kick,       "x... .... X... ...." },
            { R::clap,       ".... X... .... ...." },
            { R::closedHat,  "..x. x.x. .... ...." },
            { R::highTom,    ".... .... xx.. ...." },
            { R::midTom,     ".... .... ..xx ...." },
            { R::lowTom,     ".... .... .... x.2x" },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Electro",        "Break",     128.0,  L::sixteenth,         50, {
            { R::kick,       "X... .... .... ...." },
            { R::clap,       ".... .... .... X..." },
            { R::closedHat,  "x.x. x.x. x.x. x.?." },
            { R::percussion, ".x.. x." },
        } },

        { "House",          "Main",      124.0,  L::sixteenth,         56, {
            { R::kick,       "X... x... X... x..." },
            { R::clap,       ".... X... .... X..." },
            { R::closedHat,  "oo.o oo.o oo.o oo.o" },
            { R::openHat,    "..x. ..x. ..x. ..x." },
        } },
        { "House",          "Variation", 124.0,  L::sixteenth,         56, {
            { R::kick,       "X... x... X... x..x" },
            { R::clap,       ".... X... .... X..." },
            { R::rim,        ".... ..x. .... .?.." },
            { R::closedHat,  "oo.o oo.o oo.o oo.o" },
            { R::openHat,    "..x. ..x. ..x. ..x." },
            { R::percussion, "o.xo o.xo o.xo o.x?" },
        } },
        { "House",          "Fill",      124.0,  L::sixteenth,         56, {
            { R::kick,       "x... x... X... x..." },
            { R::snare,      ".... .... oxox xx22" },
            { R::clap,       ".... X... .... ...." },
            { R::closedHat,  ".o.o xo.o .... ...." },
            { R::openHat,    "..x. ..x. .... ...." },
            { R::crash,      "x... .... .... ...." },
        } },
        { "House",          "Break",     124.0,  L::sixteenth,         56, {
            { R::clap,       ".... .... .... X..." },
            { R::openHat,    "..x. ..x. ..x. ..x." },
            { R::percussion, "o.xo o.xo o.xo o.x?" },
        } },

        { "Techno",         "Main",      130.0,  L::sixteenth,         50, {
            { R::kick,       "x... x... x... x..." },
            { R::clap,       ".... x... .... x..." },
            { R::closedHat,  "...x ...x ...x ...x" },
            { R::openHat,    ".x.. .x.. .x.. .x.." },
            { R::ride,       "..x. ..x. ..x. ..x." },
        } },
        { "Techno",         "Variation", 130.0,  L::sixteenth,         50, {
            { R::kick,       "x... x... x... x..x" },
            { R::clap,       ".... x... .... x..." },
            { R::rim,        "..x" },
            { R::openHat,    "..x. ..x. ..x. ..x." },
            { R::ride,       ".x.x .x.x .x.x .x.2" },
        } },
        { "Techno",         "Fill",      130.0,  L::sixteenth,         50, {
            { R::kick,       "x... x... x... x..." },
            { R::snare,      ".... o.o. xxxx 2234" },
            { R::clap,       ".... x... .... ...." },
            { R::openHat,    "..x. ..x. ..x. ...." },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Techno",         "Break",     130.0,  L::sixteenth,         50, {
            { R::kick,       "x... .... .... ...." },
            { R::rim,        "..x" },
            { R::closedHat,  "x... x... x... x..." },
            { R::openHat,    "..x. ..x. ..x. ..x." },
        } },

        { "Hip Hop",        "Main",      90.0,   L::sixteenth,         60, {
            { R::kick,       "X... ...x ..X. ...." },
            { R::snare,      ".... X... .... X..." },
            { R::closedHat,  "x.x. x.x. x.xx x..." },
            { R::openHat,    ".... .... .... ..x." },
        } },
        { "Hip Hop",        "Variation", 88.0,   L::eighthTriplet,     50, {
            { R::kick,       "X.. ..x X.. ..." },
            { R::snare,      "... X.. ... X.." },
            { R::rim,        "... ... ..? ..." },
            { R::closedHat,  "x.x x.x x.x x.?" },
        } },
        { "Hip Hop",        "Fill",      90.0,   L::sixteenth,         60, {
            { R::kick,       "X... ...x ..X. x..." },
            { R::snare,      ".... X... ..o2 Xo2X" },
            { R::closedHat,  "x.x. x.x. x... ...." },
            { R::lowTom,     ".... .... x... ...." },
        } },
        { "Hip Hop",        "Break",     90.0,   L::sixteenth,         60, {
            { R::kick,       "X... .... .... ...." },
            { R::rim,        ".... x... .... x..." },
            { R::closedHat,  "x.x. x.xo x.x. x.x?" },
        } },

        { "Trap",           "Main",      140.0,  L::sixteenth,         50, {
            { R::kick,       "X... ...x ..x. ...." },
            { R::clap,       ".... .... X... ...." },
            { R::closedHat,  "x.x. x.x3 x.x. x.4." },
            { R::openHat,    ".... .... .... ...x" },
        } },
        { "Trap",           "Variation", 140.0,  L::sixteenth,         50, {
            { R::kick,       "X... ..x. ...x .x.." },
            { R::snare,      ".... .... X... ...." },
            { R::rim,        ".... ...? .... .?.." },
            { R::closedHat,  "x.x. x3x. x.2x 3.4." },
        } },
        { "Trap",           "Fill",      140.0,  L::sixteenth,         50, {
            { R::kick,       "x... ...x .... ...." },
            { R::snare,      ".... .... ..xx 2334" },
            { R::clap,       ".... .... X... ...." },
            { R::closedHat,  "..x. x.x3 x.x. ...." },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Trap",           "Break",     140.0,  L::sixteenth,         50, {
            { R::clap,       ".... .... X... ...." },
            { R::rim,        ".... .... .... ..?." },
            { R::closedHat,  "x.x. x.x. x.x. x.3." },
        } },

        { "Breakbeat",      "Main",      132.0,  L::sixteenth,         52, {
            { R::kick,       "X.x. .... ..x. .x.." },
            { R::snare,      ".... X..o .o.. X..o" },
            { R::closedHat,  "x.x. x.x. x.x. x..." },
            { R::openHat,    ".... .... .... ..x." },
        } },
        { "Breakbeat",      "Variation", 132.0,  L::sixteenth,         52, {
            { R::kick,       "X.x. .... ..xx ...." },
            { R::snare,      ".... X..o .o.. X.o?" },
            { R::ride,       "x.x. x.x. x.x. x.x." },
        } },
        { "Breakbeat",      "Fill",      132.0,  L::sixteenth,         52, {
            { R::kick,       "x.x. .... .... x..." },
            { R::snare,      ".... X.ox x... ...X" },
            { R::closedHat,  "..x. x.x. .... ...." },
            { R::highTom,    ".... .... .xx. ...." },
            { R::midTom,     ".... .... ...x .x.." },
            { R::lowTom,     ".... .... .... ..x." },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Breakbeat",      "Break",     132.0,  L::sixteenth,         52, {
            { R::kick,       "X... .... ..x. ...." },
            { R::closedHat,  "x.xx x.x. x.xx x.x?" },
        } },

        { "Drum and Bass",  "Main",      174.0,  L::sixteenth,         50, {
            { R::kick,       "X... .... ..x. ...." },
            { R::snare,      ".... X... .... X..." },
            { R::closedHat,  "x.xo x.x. x.xo x.x." },
        } },
        { "Drum and Bass",  "Variation", 174.0,  L::sixteenth,         50, {
            { R::kick,       "X... .... ..x. .x.." },
            { R::snare,      ".... X..o .o.. X..o" },
            { R::ride,       "x.x. ..x. x.x. ..x." },
            { R::percussion, "ooxo ooxo ooxo oo?o" },
        } },
        { "Drum and Bass",  "Fill",      174.0,  L::sixteenth,         50, {
            { R::kick,       "x... .... ..x. ...." },
            { R::snare,      ".... X..o x.x. 2..." },
            { R::highTom,    ".... .... .x.x ...." },
            { R::midTom,     ".... .... .... .xx." },
            { R::lowTom,     ".... .... .... ...x" },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Drum and Bass",  "Break",     174.0,  L::sixteenth,         50, {
            { R::kick,       "X... .... .... ...." },
            { R::ride,       "x.xo x.xo x.xo x.xo" },
            { R::percussion, "..?. ..?. ..?. ..?." },
        } },

        { "Dembow",         "Main",      100.0,  L::sixteenth,         50, {
            { R::kick,       "X... x... X... x..." },
            { R::snare,      "...x ..x. ...x ..x." },
            { R::closedHat,  "x.x. x.x. x.x. x.x." },
            { R::percussion, ".o.x .o.x .o.x .o.x" },
        } },
        { "Dembow",         "Variation", 100.0,  L::sixteenth,         50, {
            { R::kick,       "X... x... X... x... X... x... X... x..." },
            { R::snare,      "...x ..x. ...x ..x. ...x ..x. ...x .xX." },
            { R::rim,        ".... .... .... .... ...? ..x. ...? ..x." },
            { R::closedHat,  "x.x. x.x. x.x. x.x. x.x. x.x. x.x. x.x." },
            { R::percussion, ".o.x .o.x .o.x .o.x .o.x .o.x x.x. 2..." },
        } },
        { "Dembow",         "Fill",      100.0,  L::sixteenth,         50, {
            { R::kick,       "x... x... X... x..." },
            { R::snare,      "...x ..x. .... ...." },
            { R::highTom,    ".... .... xx.x ...." },
            { R::lowTom,     ".... .... ..x. xx2x" },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Dembow",         "Break",     100.0,  L::sixteenth,         50, {
            { R::kick,       "X... .... .... ...." },
            { R::rim,        "...x ..x. ...x ..x." },
            { R::percussion, ".o.x .o.x .o.x .o.?" },
        } },

        { "Afrobeat",       "Main",      110.0,  L::sixteenth,         52, {
            { R::kick,       "X... .... ..x. x..." },
            { R::snare,      "..o. X..o .o.. X.o." },
            { R::closedHat,  "xxxx xxxx xxxx xx.x" },
            { R::openHat,    ".... .... .... ..x." },
            { R::percussion, "x.x. xx.x .x.x x.x." },
        } },
        { "Afrobeat",       "Variation", 110.0,  L::sixteenth,         52, {
            { R::kick,       "X... ..x. ..x. x..." },
            { R::snare,      "..o. X..o .oo. X.o?" },
            { R::ride,       "x.xx x.x. x.xx ..x." },
            { R::percussion, ".x.x ..x. .x.x" },
        } },
        { "Afrobeat",       "Fill",      110.0,  L::sixteenth,         52, {
            { R::kick,       "x... .... ..x. ...." },
            { R::snare,      ".... X..o xoxo x..." },
            { R::highTom,    ".... .... .... .x.." },
            { R::midTom,     ".... .... .... ..x." },
            { R::lowTom,     ".... .... .... ...x" },
            { R::crash,      "x... .... .... ...." },
            { R::percussion, "..x. xx.x .x.x ...." },
        } },
        { "Afrobeat",       "Break",     110.0,  L::sixteenth,         52, {
            { R::kick,       "X... .... .... ...." },
            { R::rim,        "x..x ..x. x.x." },
            { R::percussion, "x.x. xx.x .x.x x.x?" },
        } },

        { "Funk",           "Main",      100.0,  L::sixteenth,         54, {
            { R::kick,       "X.x. .... ..x. .x.." },
            { R::snare,      ".... X..o .o.o X..o" },
            { R::closedHat,  "x.xx x.xx x.xx x..." },
            { R::openHat,    ".... .... .... ..x." },
        } },
        { "Funk",           "Variation", 100.0,  L::sixteenth,         54, {
            { R::kick,       "X.x. ...x ..x. ...." },
            { R::snare,      "..o. X.oo .o.x X.o?" },
            { R::closedHat,  "Xxxx Xxxx Xxxx Xxx." },
            { R::openHat,    ".... .... .... ...x" },
        } },
        { "Funk",           "Fill",      100.0,  L::sixteenth,         54, {
            { R::kick,       "x... .... .... x..." },
            { R::snare,      ".... X.oo x..x ...." },
            { R::closedHat,  "..xx x.xx .... ...." },
            { R::highTom,    ".... .... .x.. x..." },
            { R::midTom,     ".... .... ..x. .x.." },
            { R::lowTom,     ".... .... .... ..xx" },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Funk",           "Break",     100.0,  L::sixteenth,         54, {
            { R::kick,       "X... .... .... ...." },
            { R::snare,      ".... o... .o.. o..." },
            { R::closedHat,  "x.xx x.xx x.xx x.x?" },
        } },

        { "Rock",           "Main",      120.0,  L::sixteenth,         50, {
            { R::kick,       "X... .... X.x. ...." },
            { R::snare,      ".... X... .... X..." },
            { R::closedHat,  "x.x. x.x. x.x. x.x." },
        } },
        { "Rock",           "Variation", 120.0,  L::eighthTriplet,     50, {
            { R::kick,       "X.. ... X.. ..x" },
            { R::snare,      "... X.. ... X.." },
            { R::ride,       "x.x x.x x.x x.x" },
        } },
        { "Rock",           "Fill",      120.0,  L::sixteenthTriplet,  50, {
            { R::kick,       "x.. ... ... ... x.. ... x.. ..." },
            { R::snare,      "... ... X.. ... xxx ... ... ..." },
            { R::highTom,    "... ... ... ... ... xxx ... ..." },
            { R::midTom,     "... ... ... ... ... ... xxx ..." },
            { R::lowTom,     "... ... ... ... ... ... ... xxx" },
            { R::crash,      "x.. ... ... ... ... ... ... ..." },
        } },
        { "Rock",           "Break",     120.0,  L::sixteenth,         50, {
            { R::kick,       "X... .... .... ..?." },
            { R::closedHat,  "x.x. x.x. x.x. x.x." },
        } },

        { "Bossa Nova",     "Main",      132.0,  L::sixteenth,         50, {
            { R::kick,       "x... ..o. x... ..o." },
            { R::rim,        "x... ..x. .... x... .... x... ..x. ...." },
            { R::closedHat,  "x.x. x.x. x.x. x.x." },
        } },
        { "Bossa Nova",     "Variation", 132.0,  L::eighth,            50, {
            { R::kick,       "x. .x x. .x x. .x x. .x" },
            { R::rim,        ".. x. .x .. x. .x .. x." },
            { R::ride,       "xx xx xx xx xx xx xx xx" },
        } },
        { "Bossa Nova",     "Fill",      132.0,  L::sixteenth,         50, {
            { R::kick,       "x... ..o. x... ...." },
            { R::snare,      ".... .... xoxo x..." },
            { R::rim,        "x... ..x. .... ...." },
            { R::closedHat,  "x.x. x.x. .... ...." },
            { R::highTom,    ".... .... .... .x.." },
            { R::midTom,     ".... .... .... ..x." },
            { R::lowTom,     ".... .... .... ...x" },
        } },
        { "Bossa Nova",     "Break",     132.0,  L::eighth,            50, {
            { R::rim,        "x. .x .. x. .. x. .x .." },
            { R::closedHat,  "x. x. x. x. x. x. x. x." },
            { R::percussion, ".x .x .x .x .x .x .x .?" },
        } },

        { "Disco",          "Main",      118.0,  L::sixteenth,         52, {
            { R::kick,       "X... x... X... x..." },
            { R::snare,      ".... X... .... X..." },
            { R::closedHat,  "xx.x xx.x xx.x xx.x" },
            { R::openHat,    "..x. ..x. ..x. ..x." },
        } },
        { "Disco",          "Variation", 118.0,  L::sixteenth,         52, {
            { R::kick,       "X... x... X... x..." },
            { R::snare,      ".... X... .... ...." },
            { R::clap,       ".... .... .... x..." },
            { R::closedHat,  "xx.x xx.x xx.x xx.x" },
            { R::openHat,    "..x. ..x. ..x. ..x." },
            { R::percussion, "..x. ..xx ..x. ..x?" },
        } },
        { "Disco",          "Fill",      118.0,  L::sixteenth,         52, {
            { R::kick,       "x... x... X... x..." },
            { R::snare,      ".... X... .... ...." },
            { R::closedHat,  ".x.x xx.x .... ...." },
            { R::openHat,    "..x. ..x. .... ...." },
            { R::highTom,    ".... .... x.x. ...." },
            { R::midTom,     ".... .... .x.x ...." },
            { R::lowTom,     ".... .... .... x2xx" },
            { R::crash,      "x... .... .... ...." },
        } },
        { "Disco",          "Break",     118.0,  L::sixteenth,         52, {
            { R::closedHat,  "xx.x xx.x xx.x xx.x" },
            { R::openHat,    "..x. ..x. ..x. ..x." },
            { R::percussion, "x.x. x.xx x.x. x.x?" },
        } },

        { "Reggae",         "Main",      76.0,   L::eighthTriplet,     50, {
            { R::kick,       "... ... X.. ..." },
            { R::rim,        "... ... X.. ..." },
            { R::closedHat,  "x.x x.x x.x x.x" },
        } },
        { "Reggae",         "Variation", 76.0,   L::sixteenth,         60, {
            { R::kick,       "x... x... x... x..." },
            { R::rim,        ".... .... X... ...." },
            { R::closedHat,  "x.xx x.x. x.xx x..." },
            { R::openHat,    ".... .... .... ..x." },
        } },
        { "Reggae",         "Fill",      76.0,   L::eighthTriplet,     50, {
            { R::kick,       "... ... X.. ..." },
            { R::snare,      "... ... .xx x.." },
            { R::rim,        "... ... X.. ..." },
            { R::closedHat,  "x.x x.x ... ..." },
            { R::highTom,    "... ... ... .x." },
            { R::lowTom,     "... ... ... ..X" },
        } },
        { "Reggae",         "Break",     76.0,   L::eighthTriplet,     50, {
            { R::kick,       "... ... x.. ..." },
            { R::rim,        "... ... x.. ..." },
            { R::closedHat,  "x.? x.? x.? x.?" },
        } },
    };

    // Returned by reference, so no call copies the charts, and the pointers findBeat() gives out
    // stay valid because the const table never grows or moves. A chart can ask for more roles than
    // a kit can play, and the surplus lines are dropped when the pattern is made. Techno's Fill,
    // for instance, has both a snare and a clap: on a kit with one snare and no clap, the snare
    // line takes that pad as its own sound, the clap's fallback finds it taken, and the clap line
    // is left out. A beat should still make sense without its less common roles.
    return table;
}
} // namespace beats
