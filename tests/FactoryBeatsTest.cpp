// The factory beats: the library as a musician meets it in the pattern menu, each beat placed on
// whatever kit plays, and what it sounds like.

#include "AudioTestHelpers.h"
#include "SoundFiles.h"

#include "beats/BeatFitting.h"
#include "kits/KitLibrary.h"
#include "kits/UserKits.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using beats::Role;
using namespace sound_files;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// Compared with the pad that beats::placeRoles gives for a role, so it must stay the value
// placeRoles uses for a role without a pad.
constexpr int noPad = -1;

// Throws on an unknown path, so a test stops with the misspelt path in its message and does not
// read through a null pointer. The reference is to the library's own beat, which lets callers
// compare addresses.
const beats::Beat& beatAt (const char* path)
{
    const auto* beat = beats::findBeat (path);

    if (beat == nullptr)
        throw std::runtime_error (std::string ("no beat ") + path);

    return *beat;
}

/** How many steps a pattern takes to come round: its longest row. */
int passLength (const Pattern& pattern)
{
    // Starting at 1 keeps the length usable when the pattern has no longer row. Rows of 5 and 16
    // steps give 16, not the 80 after which both would start together again.
    int steps = 1;

    for (const auto& row : pattern.rows)
        steps = std::max (steps, row.length);

    return steps;
}

/** A processor at the test's rate with the sequencer on and a kit's sounds made. */
struct Player
{
    // Leaves the choice of kit to the caller, who must load one and wait for its pad sounds before
    // judging names or audio.
    Player()
    {
        synth.prepareToPlay (rate, blockSize);
        testing_audio::setParameter (synth, "seq", 1.0f);
    }

    explicit Player (int kit) : Player()
    {
        // The wait comes after the choice of kit and before the constructor returns, so a test can
        // render at once with the kit's sounds in place.
        synth.machine().chooseFactoryKit (kit);
        synth.machine().waitForPadSounds();
    }

    /** The beat's first pass and half a second more, auditioned on the sequencer's own clock
        (PLAY with no host transport), from its first step on the first sample. */
    juce::AudioBuffer<float> play (const beats::Beat& beat)
    {
        // The beat is loaded first because loading sets both the pattern and the tempo that the
        // length below is worked out from.
        machine().loadFactoryBeat (0, beat);
        const auto pattern = machine().patterns().pattern (0);
        // stepStart counts in quarter notes, so 60 / tempo turns it into seconds. Sixteen
        // sixteenth-note steps are 4 quarters: at 120 BPM that is 4 * 60 / 120 = 2 s, and with the
        // extra half second 2.5 s, or 120000 samples at 48 kHz.
        const auto seconds = pattern.stepStart (passLength (pattern)) * 60.0 / machine().patterns().tempo() + 0.5;

        machine().playClock (true);
        auto out = testing_audio::render (synth, {}, (int) (seconds * rate), rate, blockSize, 2, false);
        // The clock stops before the extra 8 * 512 = 4096 samples, about 85 ms, are rendered and
        // thrown away. One player can play many beats in a row, and without this the end of one
        // would sound in the next.
        machine().playClock (false);
        testing_audio::render (synth, {}, 8 * blockSize, rate, blockSize, 2, false);   // the tails fade
        return out;
    }

    DrumMachine& machine()   { return synth.machine(); }

    // Reads the names from the loaded kit in pad order, so an index into the result is a pad
    // number, as it is in what placeRoles returns.
    beats::PadNames padNames()
    {
        beats::PadNames names;
        const auto kit = machine().kit();

        for (size_t k = 0; k < names.size(); ++k)
            names[k] = kit.pads[k].name.toStdString();

        return names;
    }

    ZumbeloProcessor synth;
};

/** The sounds a role may be played by: its own, and the fallbacks the README lists. */
std::set<Role> soundsFor (Role role)
{
    // Fallbacks go one way and one level deep: a clap may sound on a snare but a snare not on a
    // clap, and a crash may take a ride but not the closed hat that a ride itself may take. Toms
    // are the exception, as each may stand in for the others.
    switch (role)
    {
        case Role::clap:
        case Role::rim:        return { role, Role::snare };
        case Role::openHat:
        case Role::ride:       return { role, Role::closedHat };
        case Role::crash:      return { role, Role::ride };
        case Role::highTom:
        case Role::midTom:
        case Role::lowTom:     return { Role::highTom, Role::midTom, Role::lowTom };
        case Role::kick:
        case Role::snare:
        case Role::closedHat:
        case Role::percussion: break;
    }

    return { role };
}

// The placement test loops over this list to check results, so a role missing here would go
// unchecked there.
const std::vector<Role> everyRole { Role::kick, Role::snare, Role::clap, Role::rim, Role::closedHat, Role::openHat,
                                    Role::highTom, Role::midTom, Role::lowTom, Role::crash, Role::ride, Role::percussion };
} // namespace

//==============================================================================
TEST (FactoryBeats, TheLibraryHoldsEveryStylesBeatsAsChartsThatUseTheWholeSequencer)
{
    const auto& all = beats::factoryBeats();
    const auto styles = beats::styles();
    // Lower bounds, so beats and styles can be added without touching the test. Twelve styles with
    // the four named beats checked below make the 48.
    EXPECT_GE (all.size(), 48u);
    EXPECT_GE (styles.size(), 12u);

    std::set<std::string> paths;
    std::set<char> charactersUsed;
    std::set<StepLength> stepLengths;
    std::set<int> rowLengths, swings;

    for (const auto& beat : all)
    {
        SCOPED_TRACE (beat.path());
        EXPECT_TRUE (paths.insert (beat.path()).second) << "two beats of one name";
        // Compares addresses, not contents: looking up a path has to lead back to this very entry,
        // which also fails if another beat answers to the same path.
        EXPECT_EQ (beats::findBeat (beat.path()), &beat);
        EXPECT_TRUE (beat.tempo >= ClockTempo::lowest && beat.tempo <= ClockTempo::highest);
        EXPECT_TRUE (beat.swing >= Pattern::minSwing && beat.swing <= Pattern::maxSwing);

        // Collected afresh for each beat. Placement gives a role one pad, so two chart lines of
        // one role would compete for the same row.
        std::set<Role> roles;
        bool sounds = false;

        for (const auto& line : beat.chart)
        {
            EXPECT_TRUE (roles.insert (line.role).second) << beats::nameOf (line.role) << " twice";
            const auto row = beats::rowOf (line.steps);
            rowLengths.insert (row.length);
            // Stays true once a line has a step that is on, so a line of rests is accepted as long
            // as another line of the beat sounds.
            sounds = sounds || std::any_of (row.steps.begin(), row.steps.end(), [] (const Step& s) { return s.isOn(); });

            for (const auto* c = line.steps; *c != 0; ++c)
            {
                EXPECT_NE (std::string (".xXo234? ").find (*c), std::string::npos) << "'" << *c << "' is no step";
                charactersUsed.insert (*c);
            }
        }

        EXPECT_TRUE (sounds);
        stepLengths.insert (beat.stepLength);
        swings.insert (beat.swing);
    }

    // Each style has its main beat, a variation, a fill and a break.
    for (const auto& style : styles)
        for (const auto* name : { "Main", "Variation", "Fill", "Break" })
            EXPECT_NE (beats::findBeat (style + "/" + name), nullptr) << style << "/" << name;

    // Accents, ghosts, ratchets and chances; rows of other lengths; other step lengths; swing.
    EXPECT_EQ (charactersUsed, (std::set<char> { ' ', '.', 'x', 'X', 'o', '2', '3', '4', '?' }));
    // These sets are gathered over the whole library, so the variety may be spread over different
    // beats and no single beat has to show all of it.
    EXPECT_GE (rowLengths.size(), 4u);
    EXPECT_GE (stepLengths.size(), 3u);
    EXPECT_GE (swings.size(), 3u);
}

TEST (FactoryBeats, ChartsReadAsStepsAndPathsAsTheRenderToolTakesThem)
{
    // Ten characters but eight steps: the two spaces only group the chart for the eye and take no
    // time.
    const auto row = beats::rowOf ("xX.o 234? ");
    ASSERT_EQ (row.length, 8);

    // Each step is velocity, ratchets, probability. A plain x is 64, an accent X 96 and a ghost o
    // 28; a digit is a plain hit split into that many, a question mark a plain hit with a 50
    // percent chance, and a dot the default, silent step.
    const Step expected[] { { 64, 1, 100 }, { 96, 1, 100 }, {}, { 28, 1, 100 }, { 64, 2, 100 }, { 64, 3, 100 }, { 64, 4, 100 }, { 64, 1, 50 } };

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (row.steps[i], expected[i]) << "step " << i + 1;

    EXPECT_EQ (beats::rowOf ("").length, 1) << "a row has a step at least";
    // Eighty steps are more than a row can hold, so the row stops at its maximum length.
    EXPECT_EQ (beats::rowOf (std::string (80, 'x').c_str()).length, Pattern::maxSteps);

    // Case and the spaces around either part make no difference to the lookup, and the pointer
    // must be to the same beat.
    EXPECT_EQ (beats::findBeat (" house / MAIN "), &beatAt ("House/Main"));

    // A path needs exactly one slash with text on both sides. The last one has that form, but
    // names a style the library does not have.
    for (const auto* bad : { "", "House", "/Main", "House/", "House/Main/Fill", "Polka/Main" })
        EXPECT_EQ (beats::findBeat (bad), nullptr) << "'" << bad << "'";
}

//==============================================================================
TEST (FactoryBeats, RolesTakeTheirOwnSoundsThenTheirFallbacksAndNoPadTwo)
{
    constexpr auto n = noPad;

    // The position of a name is its pad number, and an empty name is a pad without a sound. The
    // wanted roles are those a beat would ask for.
    struct Case
    {
        const char* what;
        beats::PadNames names;
        std::vector<Role> wanted;
        std::map<Role, int> expected;   // roles not named here are left out
    };

    // In the third case kick and snare take pads 0 and 1 by name. Clap and rim both fall back to a
    // snare, but only Snare2 is free, so clap gets pad 2 and rim gets nothing. Crash takes the
    // ride on pad 4 because no ride is wanted.
    const Case cases[] {
        { "TR8 Kit1: two toms are high and low; rim, mid tom, ride and percussion find nothing free",
          { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" }, everyRole,
          { { Role::kick, 0 }, { Role::snare, 1 }, { Role::highTom, 2 }, { Role::lowTom, 3 }, { Role::clap, 4 },
            { Role::openHat, 5 }, { Role::closedHat, 6 }, { Role::crash, 7 } } },
        { "three toms by their names, a ride and a cowbell",
          { "Kick1", "Snare", "TomLo", "TomHi", "TomMd", "Ride", "CH", "Cowbel" }, everyRole,
          { { Role::kick, 0 }, { Role::snare, 1 }, { Role::lowTom, 2 }, { Role::highTom, 3 }, { Role::midTom, 4 },
            { Role::ride, 5 }, { Role::closedHat, 6 }, { Role::percussion, 7 } } },
        { "a clap and a rim fall back to the second snare; the crash to the ride",
          { "Kick", "Snare", "Snare2", "CH", "Ride", "", "", "" }, { Role::kick, Role::snare, Role::clap, Role::rim, Role::closedHat, Role::crash },
          { { Role::kick, 0 }, { Role::snare, 1 }, { Role::clap, 2 }, { Role::closedHat, 3 }, { Role::crash, 4 } } },
        { "an open hat and a ride fall back to a closed hat no role of its own wants",
          { "Kick", "HH", "", "", "", "", "", "" }, { Role::openHat },
          { { Role::openHat, 1 } } },
        { "a tom goes to the nearest tom: mid to the higher of two",
          { "Tom Low", "Tom High", "", "", "", "", "", "" }, { Role::midTom },
          { { Role::midTom, 1 } } },
        { "of four toms the two between are mid",
          { "Tom1", "Tom2", "Tom3", "Tom4", "", "", "", "" }, { Role::highTom, Role::midTom, Role::lowTom },
          { { Role::highTom, 0 }, { Role::midTom, 1 }, { Role::lowTom, 3 } } },
        { "the effect kit: only its reversed snare says what it is",
          { "Boom", "RevSnr", "Laser", "Drop", "Glitch", "Sweep", "Blip", "Riser" }, everyRole,
          { { Role::snare, 1 } } },
        { "a kit of three pads: the pads without sounds take nothing",
          { "Kick", "", "", "Hat", "", "", "Shaker", "" }, everyRole,
          { { Role::kick, 0 }, { Role::closedHat, 3 }, { Role::percussion, 6 } } },
        { "no pads at all", { "", "", "", "", "", "", "", "" }, everyRole, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto placed = beats::placeRoles (c.names, c.wanted);

        // Goes through all roles and not just the wanted ones, so a role nobody asked for must
        // come back without a pad even where the kit has its sound.
        for (const auto role : everyRole)
        {
            // The count comes first because at() throws for a role the case does not list.
            const auto expected = c.expected.count (role) > 0 ? c.expected.at (role) : n;
            EXPECT_EQ (placed[(size_t) role], expected) << beats::nameOf (role);
        }
    }
}

TEST (FactoryBeats, OnAKitOfEachMachineTheEffectKitAHydrogenAndAUserKitEveryRoleLandsOnItsSoundOrItsFallback)
{
    ScopedHome home;
    // The kit has to be on disk before KitLibrary::find looks for it by the name given here.
    writeHydrogenKit (home.hydrogenKits.getChildFile ("Jazz"), "Jazz Kit", {
        { "Kick Drum",  36, -1, { { 60.0, 0.0f, 1.0f } } },
        { "Snare",      38, -1, { { 300.0, 0.0f, 1.0f } } },
        { "Side Stick", 37, -1, { { 900.0, 0.0f, 1.0f } } },
        { "Hat Closed", 42,  1, { { 6000.0, 0.0f, 1.0f } } },
        { "Hat Open",   46,  1, { { 5000.0, 0.0f, 1.0f } } },
        { "Tom High",   50, -1, { { 200.0, 0.0f, 1.0f } } },
        { "Floor Tom",  41, -1, { { 90.0, 0.0f, 1.0f } } },
        { "Ride",       51, -1, { { 3000.0, 0.0f, 1.0f } } },
    });

    // A user kit of three pads: the others keep the kit's sounds.
    std::array<UserKits::PadToSave, 8> three;
    // The pads are chosen with gaps between them, so the check at the end of the test would notice
    // if the saved pads were moved together to 0, 1 and 2.
    const std::pair<size_t, const char*> ownPads[] { { 0, "Kick" }, { 3, "Clap" }, { 6, "Shaker" } };

    for (const auto& [pad, name] : ownPads)
    {
        three[pad].settings.name = name;
        // All three get the same tone, which leaves their names as the thing that tells their
        // roles apart.
        three[pad].original = writeTone (home.folder.getChildFile (juce::String (name) + ".wav"), 200.0);
    }

    ASSERT_TRUE (UserKits::write ("Three", three).wasOk());

    const auto jazz = KitLibrary::find ("Jazz Kit"), userKit = KitLibrary::find ("Three");
    // The loaders below dereference both optionals, so the test has to end here if either kit was
    // not found.
    ASSERT_TRUE (jazz.has_value() && userKit.has_value());

    const std::vector<std::function<void (DrumMachine&)>> kits {
        [] (DrumMachine& m) { m.chooseFactoryKit (2); },
        [] (DrumMachine& m) { m.chooseFactoryKit (16); },
        [] (DrumMachine& m) { m.chooseFactoryKit (24); },
        [] (DrumMachine& m) { m.chooseFactoryKit (30); },
        [] (DrumMachine& m) { m.chooseFactoryKit (35); },
        [&] (DrumMachine& m) { m.loadLibraryKit (*jazz); },
        [&] (DrumMachine& m) { m.loadLibraryKit (*userKit); },
    };

    for (const auto& load : kits)
    {
        // A new player for each kit, so no pattern, tempo or pad comes over from the kit before.
        Player player;
        load (player.machine());
        player.machine().waitForPadSounds();
        const auto names = player.padNames();
        // What each pad's name says it is, worked out without regard to any beat; a name that says
        // nothing gives an empty optional. It is the independent measure for the placements below.
        const auto sounds = beats::padRolesFor (names);
        SCOPED_TRACE (player.machine().kit().name);

        for (const auto& beat : beats::factoryBeats())
        {
            SCOPED_TRACE (beat.path());
            player.machine().loadFactoryBeat (0, beat);
            const auto pattern = player.machine().patterns().pattern (0);

            std::vector<Role> roles;

            for (const auto& line : beat.chart)
                roles.push_back (line.role);

            // Works out the placement from the same names and the beat's roles in chart order, to
            // compare with the rows that loading the beat wrote into the pattern.
            const auto placed = beats::placeRoles (names, roles);
            std::array<bool, 8> played {};

            for (const auto& line : beat.chart)
            {
                const auto pad = placed[(size_t) line.role];

                if (pad == noPad)
                    continue;   // left out: no sound of its own, or of its fallback, is free

                EXPECT_FALSE (played[(size_t) pad]) << names[(size_t) pad] << " plays two roles";
                played[(size_t) pad] = true;

                const auto wanted = beats::rowOf (line.steps);
                // The length is compared as well as the steps because it decides when the row
                // comes round against the others.
                EXPECT_TRUE (pattern.rows[(size_t) pad].length == wanted.length && pattern.rows[(size_t) pad].steps == wanted.steps)
                    << beats::nameOf (line.role) << "'s row is not on " << names[(size_t) pad];
                // Has to be an assertion that ends the test, since the next check reads the
                // optional.
                ASSERT_TRUE (sounds[(size_t) pad].has_value()) << beats::nameOf (line.role) << " on " << names[(size_t) pad];
                // A clap on a pad named as a snare passes, because soundsFor gives clap and snare
                // for it; a clap on a closed hat fails.
                EXPECT_EQ (soundsFor (line.role).count (*sounds[(size_t) pad]), 1u)
                    << beats::nameOf (line.role) << " on " << names[(size_t) pad];
            }

            // Every beat goes into the same pattern, so this also catches steps left behind by the
            // beat loaded before it.
            for (size_t k = 0; k < 8; ++k)
            {
                const auto& row = pattern.rows[k];
                const auto anyOn = std::any_of (row.steps.begin(), row.steps.end(), [] (const Step& s) { return s.isOn(); });
                EXPECT_FALSE (! played[k] && anyOn) << names[k] << " plays a row that is no role's";
            }
        }
    }

    // The user kit's own three pads play the roles their names say.
    Player player;
    player.machine().loadLibraryKit (*userKit);
    player.machine().waitForPadSounds();
    const auto placed = beats::placeRoles (player.padNames(), { Role::kick, Role::clap, Role::percussion });
    EXPECT_EQ (placed[(size_t) Role::kick], 0);
    EXPECT_EQ (placed[(size_t) Role::clap], 3);
    EXPECT_EQ (placed[(size_t) Role::percussion], 6);
}

//==============================================================================
TEST (FactoryBeats, ABeatReplacesTheShownPatternWithItsFeelSetsTheOwnClocksTempoAndIsOneStep)
{
    Player player (2);
    auto& m = player.machine();
    EXPECT_FALSE (m.patterns().pattern (0).hasSteps()) << "a fresh instance starts with empty patterns";

    // A mark on the last pad, with an odd row length, that is easy to recognise: it must be gone
    // after the load and back after the undo.
    Pattern before;
    before.rows[7].steps[3].velocity = 90;
    before.rows[7].length = 5;
    m.patterns().edit (4, before, "step");
    // Taken after the edit, which makes a history step of its own, so the count below grows by the
    // load alone.
    const auto stepsBefore = m.history().numSteps();

    const auto& beat = beatAt ("Rock/Variation");
    // Goes to a pattern other than the first, so that pattern 0 can show that its neighbours are
    // left as they were.
    m.loadFactoryBeat (4, beat);

    const auto loaded = m.patterns().pattern (4);
    EXPECT_EQ (loaded.stepLength, beat.stepLength);
    EXPECT_EQ (loaded.swing, beat.swing);
    // Relies on the kick being the first line of this beat's chart and on this kit having its kick
    // on pad 0. Reordering the chart would fail here though the beat still loads properly.
    EXPECT_EQ (loaded.rows[0].steps, beats::rowOf (beat.chart.front().steps).steps) << "the kick on Kick1";
    EXPECT_FALSE (loaded.rows[7].steps[3].isOn()) << "the pattern is replaced, not added to";
    EXPECT_DOUBLE_EQ (m.patterns().tempo(), beat.tempo);
    EXPECT_FALSE (m.patterns().pattern (0).hasSteps()) << "only the shown pattern changes";
    // Steps, swing, step length and tempo count as one history step, so a single undo brings back
    // the old pattern together with the old tempo.
    EXPECT_EQ (m.history().numSteps(), stepsBefore + 1);
    EXPECT_EQ (m.history().undoName(), "beat " + juce::String (beat.path()));

    m.history().undo();
    EXPECT_TRUE (m.patterns().pattern (4).rows[7].steps == before.rows[7].steps && m.patterns().pattern (4).rows[7].length == 5);
    // Nothing before the load changed the tempo, so undoing goes back to the initial one.
    EXPECT_DOUBLE_EQ (m.patterns().tempo(), ClockTempo::initial);

    m.history().redo();
    EXPECT_TRUE (m.patterns().pattern (4).rows[0].steps == loaded.rows[0].steps);
    EXPECT_DOUBLE_EQ (m.patterns().tempo(), beat.tempo);

    // A pattern no menu shows changes nothing.
    for (const auto index : { -1, numPatterns })
        m.loadFactoryBeat (index, beat);

    // The two indices lie just outside the valid range of 0 to numPatterns - 1. The count is still
    // the one from the load, as the redo brought that step back.
    EXPECT_EQ (m.history().numSteps(), stepsBefore + 1);
}

TEST (FactoryBeats, AuditionedStepsSoundWhereTheChartsPutThem)
{
    // A swung beat, a two-bar clave against one-bar rows, and a triplet shuffle: each row's step
    // as the note of its pad, on the sample where the chart puts it.
    for (const auto* path : { "House/Main", "Bossa Nova/Main", "Rock/Variation" })
    {
        SCOPED_TRACE (path);
        const auto& beat = beatAt (path);
        // Two players with the same kit: one runs the sequencer, the other is sent plain notes and
        // stays free of anything the first has played.
        Player sequenced (2), fromNotes (2);
        const auto steps = sequenced.play (beat);
        const auto pattern = sequenced.machine().patterns().pattern (0);
        const auto notes = sequenced.machine().padNotes();
        const auto quarter = quarterNotesOf (beat.stepLength);

        std::vector<testing_audio::Note> hits;

        // Has no end of its own and stops at the first step that starts beyond the render. The
        // render is half a second longer than one pass, so steps of the second pass are included.
        for (int t = 0;; ++t)
        {
            const auto pair = t / 2, second = t % 2;
            // Swing is how far into a pair of steps, in percent, the second one starts; 50 is
            // even. With sixteenths (0.25 quarter) and a swing of 60, step 3 is the second of pair
            // 1: 2 * 0.25 * (1 + 0.6) = 0.8 quarters, where even time gives 0.75.
            const auto ppq = 2.0 * quarter * (pair + (second == 1 ? beat.swing / 100.0 : 0.0));
            // At 120 BPM those 0.8 quarters are 0.8 * 60 * 48000 / 120 = 19200 samples. Each
            // position is worked out from the start and rounded once, so rounding errors do not
            // add up over the pattern.
            const auto at = (int) std::llround (ppq * 60.0 * rate / beat.tempo);

            if (at >= steps.getNumSamples())
                break;

            for (size_t k = 0; k < 8; ++k)
            {
                // Each row wraps at its own length: at t = 20 a row of 16 is on its step 4 while a
                // row of 32 is on step 20.
                const auto& step = pattern.rows[k].steps[(size_t) (t % pattern.rows[k].length)];
                // The reference has one note per step. A ratchet would need several, and a step
                // with a chance might or might not play, so neither can be compared sample for
                // sample.
                ASSERT_TRUE (step.ratchets == 1 && step.probability == 100) << "a beat for plain hits";

                if (step.isOn())
                    hits.push_back ({ notes[k], step.velocity, at });
            }
        }

        std::sort (hits.begin(), hits.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
        // Uses the same length, rate and block size as the sequenced render, because the samples
        // below must match exactly, with no tolerance.
        const auto reference = testing_audio::render (fromNotes.synth, hits, steps.getNumSamples(), rate, blockSize, 2, false);
        // Two silent renders would be equal too, so the reference must be heard before the
        // comparison means anything.
        ASSERT_GT (testing_audio::peak (reference, 0), 0.05f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < steps.getNumSamples(); ++i)
                ASSERT_EQ (steps.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}

TEST (FactoryBeats, EveryBeatPlaysOnEveryFactoryKitWithoutClipping)
{
    float loudest = 0.0f;
    std::string where;

    for (int kit = 2; kit <= 35; ++kit)
    {
        // One player serves all the beats of a kit and relies on play() to let each beat fade
        // before the next.
        Player player (kit);

        for (const auto& beat : beats::factoryBeats())
        {
            const auto out = player.play (beat);
            const auto peak = std::max (testing_audio::peak (out, 0), testing_audio::peak (out, 1));

            // Keeps just the loudest peak over all kits and beats, with its place, so the check at
            // the end can name the worst case.
            if (peak > loudest)
            {
                loudest = peak;
                where = "kit " + std::to_string (kit) + ", " + beat.path();
            }

            // Silent only where the kit has no sound for any of its roles (the effect kit).
            const auto placed = std::any_of (beat.chart.begin(), beat.chart.end(), [&] (const beats::Line& line)
            {
                // Asks for each role alone, so roles do not compete for a pad. A rim that loses
                // the snare in the full beat still counts here, as the kit has a sound it could
                // use.
                return beats::placeRoles (player.padNames(), { line.role })[(size_t) line.role] != noPad;
            });

            // A peak of 0.01 is -40 dBFS; anything quieter counts as silence.
            EXPECT_TRUE (peak > 0.01f || ! placed) << "kit " << kit << ", " << beat.path() << " is silent";
        }
    }

    // Full scale is 1.0, and a peak that just reaches it fails as well.
    EXPECT_LT (loudest, 1.0f) << where << " peaks at " << testing_audio::decibels (loudest) << " dBFS";
}
