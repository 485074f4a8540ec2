// zumbelo-render and zumbelo-groove, run as a user runs them: their files, messages and exit codes.

#include "HostedAudio.h"
#include "../SoundFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using e2e::Bundle;

const juce::File groove = juce::File (ZUMBELO_SOURCE_DIR).getChildFile ("examples/groove.mid");

struct Run
{
    int exitCode;
    juce::String errors;   // what the program wrote on stderr
};

Run run (const char* program, const juce::StringArray& args)
{
    juce::StringArray command (program);
    command.addArray (args);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };

    const auto errors = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), errors };
}

Run render (const juce::StringArray& args)
{
    return run (ZUMBELO_RENDER, args);
}

juce::StringArray pluginArgs (const Bundle& bundle)
{
    return { "--plugin", bundle.path };
}

struct Wav
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
};

Wav readWav (const juce::File& file)
{
    Wav wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        ADD_FAILURE() << "not a WAV file: " << file.getFullPathName();
        return wav;
    }

    wav.sampleRate = reader->sampleRate;
    wav.bitsPerSample = (int) reader->bitsPerSample;
    wav.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&wav.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return wav;
}

/** A scratch folder for one test, removed afterwards. */
class RenderTool : public testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const char* name) const { return folder.getChildFile (name); }
    juce::String path (const char* name) const { return file (name).getFullPathName(); }

    /** Renders through a bundle with the options given into out, which it reads back. */
    juce::AudioBuffer<float> renderTo (const e2e::Bundle& bundle, juce::StringArray options, const char* out) const
    {
        auto args = pluginArgs (bundle);
        args.addArray (options);
        args.add (path (out));
        const auto result = render (args);
        EXPECT_EQ (result.exitCode, 0) << result.errors;
        return readWav (file (out)).audio;
    }

    /** Renders a MIDI file through a bundle with the extra options into out, which it reads back. */
    juce::AudioBuffer<float> renderQuietly (const e2e::Bundle& bundle, juce::StringArray extra,
                                            const juce::String& midiFile, const char* out) const
    {
        auto args = pluginArgs (bundle);
        args.addArray (extra);
        args.addArray ({ "--quiet", midiFile, path (out) });
        const auto result = render (args);
        EXPECT_EQ (result.exitCode, 0) << result.errors;
        return readWav (file (out)).audio;
    }

    const juce::File folder = [] { auto f = juce::File::createTempFile ("render-test"); f.createDirectory(); return f; }();
};

//==============================================================================
TEST_F (RenderTool, BadInputStopsWithOneLineAndNoWavLeftBehind)
{
    file ("notes.mid").replaceWithText ("these are not notes\n");
    file ("Empty.vst3").createDirectory();
    file ("Empty.lv2").createDirectory();
    file ("empty.state").create();

    // An LV2 bundle whose description is fine but whose binary is gone.
    const auto noBinary = file ("NoBinary.lv2");
    noBinary.createDirectory();

    for (auto name : { "manifest.ttl", "dsp.ttl" })
        juce::File (ZUMBELO_LV2_BUNDLE).getChildFile (name).copyFileTo (noBinary.getChildFile (name));

    struct Case
    {
        const char* name;
        juce::StringArray args;
        const char* message;
    };

    const auto out = path ("out.wav");
    const auto mid = groove.getFullPathName();

    const Case cases[] {
        { "missing MIDI file",         { path ("missing.mid"), out },                                    "no such MIDI file" },
        { "not a MIDI file",           { path ("notes.mid"), out },                                      "not a Standard MIDI File" },
        { "unknown parameter",         { "--set", "pitch9=1", mid, out },                                "unknown parameter 'pitch9'" },
        { "value above the range",     { "--set", "pitch2=7", mid, out },                                "pitch2: 7 is out of range (-6 to 6)" },
        { "value below the range",     { "--set", "level=-0.1", mid, out },                              "level: -0.1 is out of range (0 to 1.5)" },
        { "word a switch does not know", { "--set", "ef3=maybe", mid, out },                             "ef3: 'maybe' is not a value" },
        { "--set without a value",     { "--set", "ef3", mid, out },                                     "--set needs ID=VALUE" },
        { "pan past the right",        { "--set", "pan1=R150", mid, out },                               "pan1:" },
        { "decay past 200 %",          { "--set", "decay1=250", mid, out },                              "decay1: 250 is out of range" },
        { "a tone of no side",         { "--set", "tone1=Grey 20", mid, out },                           "tone1: 'Grey 20' is not a value" },
        { "--choke without a group",   { "--choke", "6", mid, out },                                     "--choke needs PAD=GROUP" },
        { "choke of pad 9",            { "--choke", "9=1", mid, out },                                   "--choke's pad needs a whole number from 1 to 8" },
        { "choke group 5",             { "--choke", "6=5", mid, out },                                   "--choke's group needs a whole number from 0 to 4" },
        { "--output without a choice", { "--output", "1", mid, out },                                    "--output needs PAD=main, PAD=own or PAD=auto" },
        { "an output it has not",      { "--output", "1=left", mid, out },                               "--output needs PAD=main, PAD=own or PAD=auto" },
        { "output of pad 9",           { "--output", "9=own", mid, out },                                "--output's pad needs a whole number from 1 to 8" },
        { "an output of Zumbelo's",    { "--output", "1=own", mid, out },                                "--output needs Zumbelo Multi" },
        { "missing state file",        { "--state", path ("missing.state"), mid, out },                  "cannot read the state file" },
        { "empty state file",          { "--state", path ("empty.state"), mid, out },                    "cannot read the state file" },
        { "no such bundle",            { "--plugin", path ("Nothing.vst3"), mid, out },                  "no such plug-in bundle" },
        { "empty VST3 bundle",         { "--plugin", path ("Empty.vst3"), mid, out },                    "no VST3 plug-in could be loaded" },
        { "empty LV2 bundle",          { "--plugin", path ("Empty.lv2"), mid, out },                     "not an LV2 bundle" },
        { "LV2 bundle without binary", { "--plugin", noBinary.getFullPathName(), mid, out },             "did not load" },
        { "unknown format",            { "--format", "au", mid, out },                                   "unknown format 'au'" },
        { "sample rate not a number",  { "--rate", "fast", mid, out },                                   "--rate needs a number" },
        { "block size of zero",        { "--block", "0", mid, out },                                     "--block needs a number from 1" },
        { "kit past the last",         { "--kit", "36", mid, out },                                      "--kit needs a whole number from 2 to 35" },
        { "kit not a whole number",    { "--kit", "2.5", mid, out },                                     "--kit needs a whole number" },
        { "unknown option",            { "--speed", "2", mid, out },                                     "unknown option --speed" },
        { "unknown beat",              { "--beat", "Polka/Main", "--bars", "1", out },                   "no factory beat 'Polka/Main' (see --beats)" },
        { "beat without a name",       { "--beat", "House", "--bars", "1", out },                        "no factory beat 'House'" },
        { "chain of pattern 17",       { "--chain", "1x2,17x1", "--bars", "1", out },                    "--chain's pattern needs a whole number from 1 to 16" },
        { "chain entry of no bars",    { "--chain", "1x0", "--bars", "1", out },                         "--chain's bars needs a whole number from 1 to 64" },
        { "chain entry without bars",  { "--chain", "1-4", "--bars", "1", out },                         "--chain needs up to 64 entries PATTERNxBARS" },
        { "chain end of no kind",      { "--chain-end", "forever", "--bars", "1", out },                 "--chain-end needs loop or hold" },
        { "humanize past its range",   { "--humanize", "30,5", "--bars", "1", out },                     "--humanize's velocity spread needs a whole number from 0 to 25" },
        { "humanize of one number",    { "--humanize", "10", "--bars", "1", out },                       "--humanize needs VEL,MS" },
        { "no output file",            { mid },                                                          "expected an input MIDI file and an output WAV file" },
        { "stems and an output file",  { "--stems", path ("stems"), mid, out },                          "with --stems, expected only an input MIDI file" },
        { "pattern of pad 9",          { "--pattern", "9=x...", mid, out },                              "--pattern's pad needs a whole number from 1 to 8" },
        { "pattern of other letters",  { "--pattern", "1=x-o-", mid, out },                              "--pattern needs PAD=STEPS" },
        { "pattern of 65 steps",       { "--pattern", "1=" + juce::String::repeatedString ("x", 65), mid, out }, "--pattern needs PAD=STEPS" },
        { "swing past 75",             { "--swing", "80", mid, out },                                    "--swing needs a whole number from 50 to 75" },
        { "tempo past 300",            { "--bpm", "400", mid, out },                                     "--bpm needs a number from 20 to 300" },
        { "pattern 17",                { "--pattern-number", "17", mid, out },                           "--pattern-number needs a whole number from 1 to 16" },
        { "no bars",                   { "--bars", "0", out },                                           "--bars needs a whole number from 1" },
        { "bars and a MIDI file",      { "--bars", "2", mid, out },                                      "with --bars, expected only an output WAV file" },
    };

    const auto filesBefore = folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto args = c.args;

        if (! args.contains ("--plugin"))
            args.addArray (pluginArgs (e2e::bundles[0]));

        const auto result = render (args);

        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.errors.startsWith ("zumbelo-render: ")) << "exit code " << result.exitCode << ": " << result.errors;
        EXPECT_TRUE (result.errors.contains (c.message)) << result.errors;
        EXPECT_EQ (result.errors.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n" << result.errors;
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), filesBefore)
            << "something was left in the output folder";
    }
}

//==============================================================================
TEST_F (RenderTool, RendersTheGrooveThroughEitherBundleToTheSame24BitWav)
{
    std::vector<Wav> renders;

    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));
        const auto out = path ("groove.wav");
        auto args = pluginArgs (bundle);
        args.addArray ({ groove.getFullPathName(), out });

        const auto result = render (args);
        ASSERT_EQ (result.exitCode, 0) << result.errors;

        auto wav = readWav (file ("groove.wav"));
        EXPECT_EQ (wav.bitsPerSample, 24);
        EXPECT_EQ (wav.sampleRate, 48000.0);
        EXPECT_EQ (wav.audio.getNumChannels(), 2);

        // Two bars at 120 BPM end with the last sixteenth's note-off, then two seconds of tail.
        EXPECT_NEAR (wav.audio.getNumSamples() / 48000.0, 3.875 + 0.0625 + 2.0, 0.001);
        EXPECT_NEAR (e2e::onsetAfter (wav.audio, 0.0), 0.0, 0.001);
        EXPECT_LT (e2e::peak (wav.audio), 1.0f) << "the demo should not clip";

        // The summary reports the peak that is in the file.
        const auto summary = result.errors.fromLastOccurrenceOf ("\r", false, false).fromLastOccurrenceOf ("\n", false, false);
        EXPECT_FALSE (result.errors.contains ("%")) << "a progress bar drawn into a pipe";
        EXPECT_TRUE (result.errors.contains ("groove.wav: 5.94 s, peak ")) << result.errors;
        EXPECT_TRUE (result.errors.contains ("x realtime")) << result.errors;
        const auto reportedPeak = result.errors.fromFirstOccurrenceOf ("peak ", false, false).getDoubleValue();
        EXPECT_NEAR (reportedPeak, juce::Decibels::gainToDecibels (e2e::peak (wav.audio)), 0.06);

        renders.push_back (std::move (wav));
        file ("groove.wav").deleteFile();
    }

    ASSERT_EQ (renders.size(), 2u);
    EXPECT_LT (e2e::largestDifference (renders[0].audio, renders[1].audio), 1.0e-6f) << "VST3 and LV2 sound different";
}

//==============================================================================
juce::MidiMessage at (juce::MidiMessage message, double ticks)
{
    message.setTimeStamp (ticks);
    return message;
}

/** Writes events timed in ticks at 480 to the quarter note as a type 0 file. */
void writeMidiFile (const juce::File& file, juce::MidiMessageSequence events)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    events.sort();
    midi.addTrack (events);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (midi.writeTo (stream, 0));
}

TEST_F (RenderTool, PlaysNotesAtTheirTimesThroughTempoChanges)
{
    // 120 BPM for two beats, then 60 BPM: quarter notes fall at 0, 0.5, 1.0 and 2.0 seconds.
    const double expected[] { 0.0, 0.5, 1.0, 2.0 };

    for (const auto type : { 0, 1 })
    {
        SCOPED_TRACE ("type " + juce::String (type));

        juce::MidiMessageSequence tempo, notes;
        tempo.addEvent (at (juce::MidiMessage::tempoMetaEvent (500000), 0));
        tempo.addEvent (at (juce::MidiMessage::tempoMetaEvent (1000000), 960));

        for (int beat = 0; beat < 4; ++beat)
        {
            notes.addEvent (at (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), beat * 480));
            notes.addEvent (at (juce::MidiMessage::noteOff (10, 36), beat * 480 + 120));
        }

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);

        if (type == 0)
        {
            notes.addSequence (tempo, 0);
            notes.sort();
            midi.addTrack (notes);
        }
        else
        {
            midi.addTrack (tempo);
            midi.addTrack (notes);
        }

        juce::FileOutputStream stream (file ("tempo.mid"));
        stream.setPosition (0);
        stream.truncate();
        ASSERT_TRUE (midi.writeTo (stream, type));
        stream.flush();

        auto args = pluginArgs (e2e::bundles[0]);
        args.addArray ({ "--tail", "0.5", path ("tempo.mid"), path ("tempo.wav") });
        const auto result = render (args);
        ASSERT_EQ (result.exitCode, 0) << result.errors;

        const auto wav = readWav (file ("tempo.wav"));
        double from = 0.0;

        for (auto time : expected)
        {
            const auto onset = e2e::onsetAfter (wav.audio, from);
            EXPECT_NEAR (onset, time, 0.001);
            from = onset + 0.3;
        }
    }
}

//==============================================================================
TEST_F (RenderTool, PatternsPlayOnTheTransportAsTheSameNotesWouldThroughEitherBundle)
{
    // The kick on the quarters, an accented snare on beats 2 and 4 and the closed hat on the
    // second sixteenth of each pair, swung to 75 %: as notes, two bars at 120 BPM. A step plays
    // its pad's sound whole, as a note without a note-off does.
    juce::MidiMessageSequence notes;

    const auto addNote = [&] (int note, int velocity, double ticks)
    {
        notes.addEvent (at (juce::MidiMessage::noteOn (10, note, (juce::uint8) velocity), ticks));
    };

    for (int beat = 0; beat < 8; ++beat)
    {
        addNote (36, 100, beat * 480);
        addNote (47, 100, beat * 480 + 180);   // 75 % of each pair of sixteenths
        addNote (47, 100, beat * 480 + 420);

        if (beat % 2 == 1)
            addNote (38, 127, beat * 480);
    }

    notes.addEvent (at (juce::MidiMessage::noteOff (10, 0), 8 * 480));   // the end of bar 2
    writeMidiFile (file ("notes.mid"), notes);

    // The first tempo change falls on a step, the next between two.
    juce::MidiMessageSequence tempos;
    tempos.addEvent (at (juce::MidiMessage::tempoMetaEvent (500000), 0));
    tempos.addEvent (at (juce::MidiMessage::tempoMetaEvent (1000000), 960));
    tempos.addEvent (at (juce::MidiMessage::tempoMetaEvent (400000), 1500));
    auto tempoNotes = tempos, tempoOnly = tempos;

    for (int beat = 0; beat < 6; ++beat)
        tempoNotes.addEvent (at (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), beat * 480));

    for (auto* sequence : { &tempoNotes, &tempoOnly })   // both end at the same time
        sequence->addEvent (at (juce::MidiMessage::noteOff (10, 0), 5 * 480 + 60));
    writeMidiFile (file ("tempo-notes.mid"), tempoNotes);
    writeMidiFile (file ("tempo-only.mid"), tempoOnly);

    const juce::StringArray beat { "--pattern", "1=x...x...x...x...", "--pattern", "2=....X.......X...",
                                   "--pattern", "7=.x.x.x.x.x.x.x.x", "--swing", "75" };

    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));

        const auto renderBars = [&] (juce::StringArray extra, const char* out)
        {
            auto args = pluginArgs (bundle);
            args.addArray (extra);
            args.addArray ({ "--quiet", "--tail", "1", "--bars", "2", path (out) });
            const auto result = render (args);
            EXPECT_EQ (result.exitCode, 0) << result.errors;
            return readWav (file (out)).audio;
        };

        const auto asNotes = renderQuietly (bundle, { "--tail", "1" }, path ("notes.mid"), "notes.wav");
        auto withState = beat;
        withState.addArray ({ "--save-state", path ("beat.state") });
        const auto sequenced = renderBars (withState, "beat.wav");
        const auto fromState = renderBars ({ "--state", path ("beat.state") }, "state.wav");

        ASSERT_GT (e2e::peak (asNotes), 0.1f);
        ASSERT_EQ (sequenced.getNumSamples(), asNotes.getNumSamples());
        EXPECT_EQ (e2e::largestDifference (sequenced, asNotes), 0.0f) << "the steps are not where the notes are";
        EXPECT_EQ (e2e::largestDifference (fromState, asNotes), 0.0f) << "the saved patterns play otherwise";

        // Through the tempo changes of a MIDI file the steps keep to its beats.
        const auto tempoAsNotes = renderQuietly (bundle, { "--tail", "1" }, path ("tempo-notes.mid"), "tempo-notes.wav");
        const auto tempoSequenced = renderQuietly (bundle, { "--tail", "1", "--pattern", "1=x..." }, path ("tempo-only.mid"), "tempo.wav");
        ASSERT_EQ (tempoSequenced.getNumSamples(), tempoAsNotes.getNumSamples());
        EXPECT_EQ (e2e::largestDifference (tempoSequenced, tempoAsNotes), 0.0f);
    }
}

//==============================================================================
TEST_F (RenderTool, SavedStateRendersLikeTheSettingsItCameFrom)
{
    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));

        const auto renderWith = [&] (juce::StringArray extra, const char* out)
        {
            return renderQuietly (bundle, extra, groove.getFullPathName(), out);
        };

        const auto set = renderWith ({ "--set", "pitch1=6", "--set=ef3=on", "--set", "lpf=1", "--set", "level=1.1",
                                       "--save-state", path ("groove.state") }, "set.wav");
        const auto restored = renderWith ({ "--state", path ("groove.state") }, "restored.wav");
        const auto plain = renderWith ({}, "plain.wav");
        const auto restoredThenSet = renderWith ({ "--state", path ("groove.state"), "--set", "pitch1=0" }, "reset.wav");

        EXPECT_LT (e2e::largestDifference (set, restored), 1.0e-6f) << "the saved state sounds different";
        EXPECT_GT (e2e::largestDifference (set, plain), 0.05f) << "the settings changed nothing";
        EXPECT_GT (e2e::largestDifference (set, restoredThenSet), 0.05f) << "--set did not apply after --state";
    }
}

TEST_F (RenderTool, PansReachThePlugInAsTheirTexts)
{
    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));

        const auto renderWith = [&] (juce::StringArray extra, const char* out)
        {
            return renderQuietly (bundle, extra, groove.getFullPathName(), out);
        };

        juce::StringArray allLeft;

        for (int pad = 1; pad <= 8; ++pad)
            allLeft.addArray ({ "--set", "pan" + juce::String (pad) + "=L100" });

        const auto left = renderWith (allLeft, "left.wav");
        ASSERT_EQ (left.getNumChannels(), 2);
        EXPECT_GT (left.getMagnitude (0, 0, left.getNumSamples()), 0.05f);
        EXPECT_EQ (left.getMagnitude (1, 0, left.getNumSamples()), 0.0f) << "every pad panned hard left";

    }
}

TEST_F (RenderTool, ShapingReachesThePlugInAsNumbersOrAsItsTexts)
{
    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));

        const auto renderWith = [&] (juce::StringArray extra, const char* out)
        {
            return renderQuietly (bundle, extra, groove.getFullPathName(), out);
        };

        const auto asNumbers = renderWith ({ "--set", "decay1=35", "--set", "tone2=-40", "--set", "vsens3=0" }, "numbers.wav");
        const auto asTexts = renderWith ({ "--set", "decay1=35 %", "--set", "tone2=Dark 40", "--set", "vsens3=0 %" }, "texts.wav");
        const auto plain = renderWith ({}, "plain.wav");

        EXPECT_EQ (e2e::largestDifference (asNumbers, asTexts), 0.0f);
        EXPECT_GT (e2e::largestDifference (asNumbers, plain), 0.05f) << "the shaping changed nothing";
    }
}

TEST_F (RenderTool, StemsAreOneWavPerOutputThatAddUpToZumbelosRender)
{
    const char* const multiBundles[] { ZUMBELO_MULTI_VST3_BUNDLE, ZUMBELO_MULTI_LV2_BUNDLE };
    const juce::StringArray mix { "--set", "pan1=L50", "--set", "pan7=R100", "--set", "ef3=on", "--set", "rev=on" };
    const juce::StringArray names { "Main", "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };

    for (size_t i = 0; i < std::size (multiBundles); ++i)
    {
        const auto& stereo = e2e::bundles[i];
        SCOPED_TRACE (e2e::nameOf (stereo));

        const auto stems = file ("stems");
        auto args = mix;
        args.addArray ({ "--plugin", multiBundles[i], "--quiet", "--stems", stems.getFullPathName(), groove.getFullPathName() });
        const auto result = render (args);
        ASSERT_EQ (result.exitCode, 0) << result.errors;

        juce::StringArray written;

        for (const auto& entry : juce::RangedDirectoryIterator (stems, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
            written.add (entry.getFile().getFileNameWithoutExtension());

        written.sort (false);
        auto expectedNames = names;
        expectedNames.sort (false);
        EXPECT_EQ (written, expectedNames);

        const auto zumbelo = renderQuietly (stereo, mix, groove.getFullPathName(), "zumbelo.wav");
        juce::AudioBuffer<float> sum (2, zumbelo.getNumSamples());
        sum.clear();

        for (const auto& name : names)
        {
            SCOPED_TRACE (name);
            const auto stem = readWav (stems.getChildFile (name + ".wav"));
            EXPECT_EQ (stem.bitsPerSample, 24);
            ASSERT_EQ (stem.audio.getNumChannels(), 2);
            ASSERT_EQ (stem.audio.getNumSamples(), zumbelo.getNumSamples());

            // Every output is on: each pad plays on its own, and Main is left with nothing.
            EXPECT_EQ (e2e::peak (stem.audio) == 0.0f, name == "Main");

            for (int ch = 0; ch < 2; ++ch)
                sum.addFrom (ch, 0, stem.audio, ch, 0, sum.getNumSamples());
        }

        EXPECT_LT (e2e::largestDifference (sum, zumbelo), 1.0e-5f) << "the stems do not add up to Zumbelo's render";
        stems.deleteRecursively();
    }
}

TEST_F (RenderTool, OutputsTakePadsFromTheirStemsBackToMainOrToWhereTheHostsOutputsSay)
{
    // --stems sends every pad to its own output; pad 1 goes back to Main, and pad 3 to Auto:
    // its own output where the host can switch outputs (VST3), Main where it cannot (LV2).
    const struct { const char* multi; Bundle stereo; bool tom1OnItsOwn; } rows[] {
        { ZUMBELO_MULTI_VST3_BUNDLE, e2e::bundles[0], true },
        { ZUMBELO_MULTI_LV2_BUNDLE,  e2e::bundles[1], false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (e2e::nameOf (row.stereo));
        const auto stems = file ("stems");
        const auto result = render ({ "--plugin", row.multi, "--quiet", "--stems", stems.getFullPathName(),
                                      "--output", "1=main", "--output=3=auto", groove.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.errors;

        const auto stem = [&stems] (const char* name) { return readWav (stems.getChildFile (name + juce::String (".wav"))).audio; };
        EXPECT_EQ (e2e::peak (stem ("Kick1")), 0.0f);
        EXPECT_GT (e2e::peak (stem ("Snare")), 0.01f);
        EXPECT_EQ (e2e::peak (stem ("Tom1")) > 0.0f, row.tom1OnItsOwn);

        const auto zumbelo = renderQuietly (row.stereo, {}, groove.getFullPathName(), "zumbelo.wav");
        juce::AudioBuffer<float> sum (2, zumbelo.getNumSamples());
        sum.clear();

        for (const auto* name : { "Main", "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" })
        {
            const auto audio = stem (name);
            ASSERT_EQ (audio.getNumSamples(), sum.getNumSamples()) << name;

            for (int ch = 0; ch < 2; ++ch)
                sum.addFrom (ch, 0, audio, ch, 0, sum.getNumSamples());
        }

        EXPECT_LT (e2e::largestDifference (sum, zumbelo), 1.0e-5f) << "the stems do not add up to Zumbelo's render";
        stems.deleteRecursively();
    }
}

TEST_F (RenderTool, ChokeGroupsReachThePlugIn)
{
    // A crash left ringing (no note-off), and a closed hat half a second later.
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (10, 48, (juce::uint8) 100), 0);
    notes.addEvent (juce::MidiMessage::noteOn (10, 47, (juce::uint8) 100), 480);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);

    {
        juce::FileOutputStream stream (file ("crash.mid"));
        ASSERT_TRUE (midi.writeTo (stream, 0));
    }

    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));

        const auto renderWith = [&] (juce::StringArray extra, const char* out)
        {
            extra.addArray ({ "--tail", "1" });
            return renderQuietly (bundle, extra, path ("crash.mid"), out);
        };

        const auto ringing = renderWith ({}, "ringing.wav");
        const auto choked = renderWith ({ "--choke", "7=1", "--choke", "8=1" }, "choked.wav");
        const auto apart = renderWith ({ "--choke", "7=1", "--choke", "8=2" }, "apart.wav");
        ASSERT_EQ (choked.getNumSamples(), ringing.getNumSamples());

        EXPECT_GT (e2e::largestDifference (ringing, choked), 0.05f) << "the choke group changed nothing";
        EXPECT_LT (e2e::largestDifference (ringing, apart), 1.0e-6f) << "pads of different groups choke nothing";
    }
}

/** Runs a program with a pseudo-terminal as its standard output and error, as from a shell. */
Run runOnTerminal (const char* program, const juce::StringArray& args)
{
    std::vector<std::string> words { program };

    for (const auto& arg : args)
        words.push_back (arg.toStdString());

    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    int terminal = -1;
    const auto child = forkpty (&terminal, nullptr, nullptr, nullptr);

    if (child < 0)
        return { -1, "no pseudo-terminal" };

    if (child == 0)
    {
        execv (program, argv.data());
        _exit (127);
    }

    std::string output;
    char buffer[4096];

    for (ssize_t n; (n = read (terminal, buffer, sizeof (buffer))) > 0;)   // ends with EIO once the child has gone
        output.append (buffer, (size_t) n);

    int status = 0;
    waitpid (child, &status, 0);
    close (terminal);
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, juce::String (output) };
}

TEST_F (RenderTool, DrawsProgressOnlyOnATerminalForLongRendersAndNothingWhenQuiet)
{
    juce::MidiMessageSequence oneNote;
    oneNote.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0);
    oneNote.addEvent (juce::MidiMessage::noteOff (10, 36), 120);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (oneNote);

    {
        juce::FileOutputStream stream (file ("short.mid"));
        ASSERT_TRUE (midi.writeTo (stream, 0));
    }

    struct Case
    {
        const char* name;
        bool onTerminal;
        juce::StringArray args;
        bool progress, summary;
    };

    const Case cases[] {
        { "six seconds on a terminal",     true,  { groove.getFullPathName(), path ("long.wav") },              true,  true },
        { "six seconds into a pipe",       false, { groove.getFullPathName(), path ("piped.wav") },             false, true },
        { "half a second on a terminal",   true,  { "--tail", "0.4", path ("short.mid"), path ("short.wav") },   false, true },
        { "six seconds quiet on a terminal", true, { "--quiet", groove.getFullPathName(), path ("quiet.wav") },  false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto args = pluginArgs (e2e::bundles[0]);
        args.addArray (c.args);
        const auto result = c.onTerminal ? runOnTerminal (ZUMBELO_RENDER, args) : render (args);

        EXPECT_EQ (result.exitCode, 0) << result.errors;
        EXPECT_EQ (result.errors.contains ("100%"), c.progress) << result.errors;
        EXPECT_EQ (result.errors.contains ("%"), c.progress) << result.errors;
        EXPECT_EQ (result.errors.contains ("dBFS"), c.summary) << result.errors;
    }
}

TEST_F (RenderTool, KitOptionPlaysTheGrooveOnThatKit)
{
    const auto renderOn = [this] (juce::StringArray extra, const char* out)
    {
        auto args = pluginArgs (e2e::bundles[0]);
        args.addArray (extra);
        args.addArray ({ "--quiet", "--tail", "0.5", groove.getFullPathName(), path (out) });
        const auto result = render (args);
        EXPECT_EQ (result.exitCode, 0) << result.errors;
        return readWav (file (out)).audio;
    };

    const auto plain = renderOn ({}, "plain.wav");
    const auto kit2 = renderOn ({ "--kit", "2" }, "kit2.wav");
    const auto kit16 = renderOn ({ "--kit", "16" }, "kit16.wav");
    const auto kit35 = renderOn ({ "--kit=35" }, "kit35.wav");

    EXPECT_LT (e2e::largestDifference (plain, kit2), 1.0e-6f) << "kit 2 is what a fresh instance plays";
    EXPECT_GT (e2e::peak (kit16), 0.1f);
    EXPECT_GT (e2e::largestDifference (plain, kit16), 0.05f) << "--kit 16 changed nothing";
    EXPECT_GT (e2e::largestDifference (kit16, kit35), 0.05f) << "kits 16 and 35 sound the same";
}

//==============================================================================
TEST_F (RenderTool, FactoryBeatsAreListedAndRenderOnAKitInOneLineThroughEitherBundle)
{
    juce::ChildProcess lister;
    ASSERT_TRUE (lister.start (juce::StringArray { ZUMBELO_RENDER, "--beats" }, juce::ChildProcess::wantStdOut));
    const auto listed = juce::StringArray::fromLines (lister.readAllProcessOutput().trim());
    lister.waitForProcessToFinish (10000);
    EXPECT_EQ (lister.getExitCode(), 0u);
    EXPECT_GE (listed.size(), 48);
    EXPECT_TRUE (listed.contains ("House/Main") && listed.contains ("Bossa Nova/Break"));

    const auto renderBeat = [this] (const Bundle& bundle, juce::StringArray extra, const char* out)
    {
        extra.addArray ({ "--beat", "House/Main", "--bars", "4", "--kit", "18", "--quiet" });
        return renderTo (bundle, extra, out);
    };

    // Four bars at the beat's own 124 BPM and the two seconds of tail, the first kick on the
    // first sample, the same through either bundle.
    const auto viaVst3 = renderBeat (e2e::bundles[0], {}, "vst3.wav");
    const auto viaLv2 = renderBeat (e2e::bundles[1], {}, "lv2.wav");
    EXPECT_EQ (viaVst3.getNumSamples(), (int) std::ceil ((16.0 * 60.0 / 124.0 + 2.0) * 48000.0));
    EXPECT_GT (e2e::peak (viaVst3), 0.1f);
    EXPECT_LT (e2e::peak (viaVst3), 1.0f) << "it clips";
    EXPECT_NEAR (e2e::onsetAfter (viaVst3, 0.0), 0.0, 0.001);
    EXPECT_LT (e2e::largestDifference (viaVst3, viaLv2), 1.0e-6f);

    // A tempo given leads; rows given go on top of the beat's.
    const auto slower = renderBeat (e2e::bundles[0], { "--bpm", "100" }, "slower.wav");
    EXPECT_EQ (slower.getNumSamples(), (int) std::ceil ((16.0 * 60.0 / 100.0 + 2.0) * 48000.0));
    const auto withTom = renderBeat (e2e::bundles[0], { "--pattern", "4=..x." }, "tom.wav");
    EXPECT_GT (e2e::largestDifference (withTom, viaVst3), 0.05f);
    EXPECT_LT (viaVst3.getMagnitude (0, 0, 2000) - withTom.getMagnitude (0, 0, 2000), 1.0e-6f) << "the beat still plays";
}

//==============================================================================
TEST_F (RenderTool, AChainPlaysItsEntriesBarByBarAndLoopsOrHoldsAtItsEnd)
{
    // Pattern 1 a kick on every quarter, pattern 2 empty: a bar of each, four bars long.
    const auto renderChain = [this] (const char* end, const char* out)
    {
        return renderTo (e2e::bundles[0], { "--pattern", "1=x...", "--chain", "1x1,2x1", "--chain-end", end, "--bars", "4", "--tail", "0", "--quiet" }, out);
    };

    const auto barLevel = [] (const juce::AudioBuffer<float>& audio, int bar)
    {
        const auto length = (int) (2.0 * 48000.0);   // a bar at 120 BPM
        return audio.getMagnitude (0, bar * length + 2400, length - 2400);   // past the last bar's tail
    };

    const auto loops = renderChain ("loop", "loop.wav");
    const auto holds = renderChain ("hold", "hold.wav");
    ASSERT_EQ (loops.getNumSamples(), (int) (8.0 * 48000.0));

    EXPECT_GT (barLevel (loops, 0), 0.1f);
    EXPECT_GT (barLevel (loops, 2), 0.1f) << "the chain starts again at bar 3";
    EXPECT_GT (barLevel (holds, 0), 0.1f);
    EXPECT_LT (barLevel (holds, 2), barLevel (loops, 2) * 0.1f) << "the chain holds its silent last entry";
    EXPECT_LT (barLevel (holds, 3), barLevel (loops, 2) * 0.1f);
}

//==============================================================================
TEST_F (RenderTool, HumanizeMovesTheHitsTheSameWayOnEveryRender)
{
    const auto renderBeat = [this] (juce::StringArray extra, const char* out, const Bundle& bundle = e2e::bundles[0])
    {
        extra.addArray ({ "--beat", "Rock/Main", "--bars", "2", "--tail", "0.5", "--quiet" });
        return renderTo (bundle, extra, out);
    };

    const auto plain = renderBeat ({}, "plain.wav");
    const auto once = renderBeat ({ "--humanize", "20,15" }, "once.wav");
    const auto again = renderBeat ({ "--humanize", "20,15", "--block", "97" }, "again.wav");
    const auto viaLv2 = renderBeat ({ "--humanize", "20,15" }, "lv2.wav", e2e::bundles[1]);

    EXPECT_GT (e2e::largestDifference (plain, once), 0.05f) << "the humanize changed nothing";
    EXPECT_EQ (e2e::largestDifference (once, again), 0.0f) << "two renders differ";
    EXPECT_LT (e2e::largestDifference (once, viaLv2), 1.0e-6f) << "the bundles differ";
    EXPECT_LT (e2e::peak (once), 1.0f);
}

//==============================================================================
TEST_F (RenderTool, TheExampleBeatIsFourBarsFromTheSequencerAlone)
{
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "sh", juce::File (ZUMBELO_SOURCE_DIR).getChildFile ("examples/sequencer-beat.sh").getFullPathName(),
                                                    ZUMBELO_RENDER, e2e::bundles[0].path, path ("beat.wav") }));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    ASSERT_EQ (process.getExitCode(), 0u) << output;

    // Four bars at 96 BPM and the two seconds the tail rings out, the first kick on the first sample.
    const auto beat = readWav (file ("beat.wav"));
    EXPECT_EQ (beat.audio.getNumSamples(), (int) (12.0 * 48000.0));
    EXPECT_LT (e2e::peak (beat.audio), 1.0f) << "it clips";
    EXPECT_GT (e2e::peak (beat.audio), 0.3f);
    EXPECT_NEAR (e2e::onsetAfter (beat.audio, 0.0), 0.0, 0.001);
    EXPECT_LT (beat.audio.getMagnitude ((int) (11.5 * 48000.0), (int) (0.5 * 48000.0)), 0.01f)
        << "the transport stopped after four bars; only tails ring";
}

TEST_F (RenderTool, TheTransportStopsOnItsSampleWhateverTheBlockSize)
{
    // One bar of four kicks at 120 BPM: the transport stops at 2 s, where bar 2's first kick
    // would fall; the same when a MIDI file's last event ends the transport there.
    juce::MidiMessageSequence oneBar;
    oneBar.addEvent (at (juce::MidiMessage::noteOn (10, 60, (juce::uint8) 100), 0));
    oneBar.addEvent (at (juce::MidiMessage::noteOff (10, 60), 4 * 480));
    writeMidiFile (file ("one-bar.mid"), oneBar);

    const juce::StringArray kicks { "--quiet", "--tail", "1", "--pattern", "1=x...x...x...x..." };
    const auto& bundle = e2e::bundles[0];

    for (const auto& ending : { juce::StringArray { "--bars", "1" }, juce::StringArray { path ("one-bar.mid") } })
    {
        SCOPED_TRACE (ending.joinIntoString (" ").toStdString());
        juce::AudioBuffer<float> first;

        for (const auto* block : { "100", "7", "256", "512" })
        {
            auto args = pluginArgs (bundle);
            args.addArray (kicks);
            args.addArray ({ "--block", block });
            args.addArray (ending);
            args.add (path ("out.wav"));
            const auto result = render (args);
            ASSERT_EQ (result.exitCode, 0) << result.errors;
            const auto out = readWav (file ("out.wav")).audio;

            const auto peakNear = [&out] (double seconds) { return out.getMagnitude ((int) (seconds * 48000.0), 960); };
            EXPECT_GT (peakNear (1.5), 0.1f) << "block " << block << ": the fourth kick";
            EXPECT_LT (peakNear (2.0), 0.5f * peakNear (1.5)) << "block " << block << ": a fifth kick after the transport stopped";

            if (first.getNumSamples() == 0)
                first = out;
            else
                EXPECT_EQ (e2e::largestDifference (out, first), 0.0f) << "block " << block;
        }
    }
}

TEST (GrooveGenerator, ReproducesTheCommittedDemoGroove)
{
    const auto generated = juce::File::createTempFile ("groove.mid");
    const auto result = run (ZUMBELO_GROOVE, { generated.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    juce::MemoryBlock made, committed;
    generated.loadFileAsData (made);
    groove.loadFileAsData (committed);
    generated.deleteFile();
    EXPECT_TRUE (made == committed) << "examples/groove.mid differs from what zumbelo-groove writes";

    // Two bars at 120 BPM that use every pad, on the default notes only.
    juce::MidiMessageSequence events;
    ASSERT_TRUE (zumbelo::readMidiFile (groove, events).wasOk());
    std::set<int> notes;

    for (const auto* event : events)
    {
        if (event->message.isNoteOn())
        {
            notes.insert (event->message.getNoteNumber());
            EXPECT_LT (event->message.getTimeStamp(), 4.0);
        }
    }

    EXPECT_EQ (notes, (std::set<int> { 36, 38, 40, 41, 43, 45, 47, 48 }));
}

} // namespace

//==============================================================================
namespace
{
/** A MIDI file of one note on each of the given notes, a quarter of a second apart. */
void writeNotes (const juce::File& file, const std::vector<int>& noteNumbers, int velocity = 100)
{
    juce::MidiMessageSequence notes;

    for (size_t i = 0; i < noteNumbers.size(); ++i)
        notes.addEvent (juce::MidiMessage::noteOn (10, noteNumbers[i], (juce::uint8) velocity), 240.0 * (double) i);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    juce::FileOutputStream stream (file);
    midi.writeTo (stream, 0);
}

double strongest (const juce::AudioBuffer<float>& audio, double rate, std::initializer_list<double> frequencies)
{
    const auto energy = [&] (double f)
    {
        const auto coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * f / rate);
        double s1 = 0.0, s2 = 0.0;

        for (int i = 2400; i < 7200; ++i)
        {
            const auto s0 = audio.getSample (0, i) + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }

        return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    };

    return *std::max_element (frequencies.begin(), frequencies.end(), [&] (double a, double b) { return energy (a) < energy (b); });
}
}

TEST_F (RenderTool, TheClapEditionsRenderBitForBitAsVst3)
{
    sound_files::ScopedHome home;
    sound_files::writeHydrogenKit (home.hydrogenKits.getChildFile ("Fixture"), "Fixture Kit",
                                   { { "Kick", 36, -1, { { 60.0, 0.0f, 1.0f } } },
                                     { "Snare", 38, -1, { { 300.0, 0.0f, 0.5f }, { 700.0, 0.5f, 1.0f } } } });

    const juce::StringArray everyEffect { "--set", "hpf=on", "--set", "lpf=on", "--set", "rev=on", "--set", "ef3=on",
                                          "--set", "ef4=on", "--set", "ef5=on", "--set", "ef6=on", "--set", "high=4000",
                                          "--block", "97" };
    const struct { const char* name; juce::StringArray options; bool groove; } cases[] {
        { "kit 2 (TR8)",                { "--kit", "2" },           true },
        { "kit 16 (H16-B)",             { "--kit", "16" },          true },
        { "kit 24 (Drumbrute)",         { "--kit", "24" },          true },
        { "kit 30 (Nord Drum)",         { "--kit", "30" },          true },
        { "the effect kit",             { "--kit", "35" },          true },
        { "a Hydrogen kit",             { "--kit", "Fixture Kit" }, true },
        { "every effect, odd blocks",   everyEffect,                true },
        { "a humanized chain of beats", { "--beat", "Funk/Main", "--pattern-number", "2", "--pattern", "1=x..x", "--chain", "1x1,2x2",
                                          "--humanize", "15,8", "--bars", "6", "--block", "1000" }, false },
    };

    const auto renderBoth = [this] (juce::StringArray args)
    {
        const std::pair<const char*, const char*> plugins[] { { ZUMBELO_VST3_BUNDLE, "vst3.wav" }, { ZUMBELO_CLAP, "clap.wav" } };

        for (const auto& [plugin, out] : plugins)
        {
            juce::StringArray all { "--plugin", plugin };
            all.addArray (args);
            all.add (path (out));
            const auto result = render (all);
            EXPECT_EQ (result.exitCode, 0) << result.errors;
        }
    };

    const auto sameBytes = [] (const juce::File& a, const juce::File& b)
    {
        juce::MemoryBlock first, second;
        return a.loadFileAsData (first) && b.loadFileAsData (second) && first == second;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto args = c.options;
        args.addArray ({ "--quiet", "--tail", "0.5" });

        if (c.groove)
            args.add (groove.getFullPathName());

        renderBoth (args);
        EXPECT_GT (e2e::peak (readWav (file ("clap.wav")).audio), 0.05f);
        EXPECT_TRUE (sameBytes (file ("vst3.wav"), file ("clap.wav"))) << "the CLAP render differs from the VST3 render";
    }

    // Zumbelo Multi's stems, each pad on its own port.
    const std::pair<const char*, const char*> multis[] { { ZUMBELO_MULTI_VST3_BUNDLE, "vst3" }, { ZUMBELO_MULTI_CLAP, "clap" } };

    for (const auto& [plugin, stems] : multis)
    {
        const auto result = render ({ "--plugin", plugin, "--quiet", "--set", "ef3=on", "--set", "rev=on", "--stems",
                                      path (stems), groove.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.errors;
    }

    for (const auto* name : { "Main", "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" })
    {
        SCOPED_TRACE (name);
        const auto stem = juce::String (name) + ".wav";
        EXPECT_TRUE (sameBytes (file ("vst3").getChildFile (stem), file ("clap").getChildFile (stem)));
    }
}

TEST_F (RenderTool, SampleAndKitNameOptionsPlayTheUsersOwnSounds)
{
    sound_files::ScopedHome home;
    sound_files::writeTone (file ("tone.wav"), 440.0);
    file ("text.wav").replaceWithText ("not audio");
    sound_files::writeHydrogenKit (home.hydrogenKits.getChildFile ("Fixture"), "Fixture Kit",
                                   { { "Kick", 36, -1, { { 60.0, 0.0f, 1.0f } } },
                                     { "Snare", 38, -1, { { 300.0, 0.0f, 0.5f }, { 700.0, 0.5f, 1.0f } } } });
    writeNotes (file ("snare.mid"), { 38 });

    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));
        const juce::StringArray tail { "--tail", "0.3" };

        auto extra = tail;
        extra.addArray ({ "--sample", "2=" + path ("tone.wav") });
        EXPECT_EQ (strongest (renderQuietly (bundle, extra, path ("snare.mid"), "sample.wav"), 48000.0, { 300.0, 440.0, 700.0 }), 440.0);

        extra = tail;
        extra.addArray ({ "--kit", "Fixture Kit" });
        EXPECT_EQ (strongest (renderQuietly (bundle, extra, path ("snare.mid"), "kit.wav"), 48000.0, { 300.0, 440.0, 700.0 }), 700.0);

        const struct { juce::StringArray args; const char* says; } failures[] {
            { { "--sample", "2=" + path ("text.wav") },    "pad 2 cannot play" },
            { { "--sample", "9=" + path ("tone.wav") },    "--sample's pad" },
            { { "--sample", "2=" + path ("nothing.wav") }, "no file" },
            { { "--kit", "No Such Kit" },                   "no user or Hydrogen kit named 'No Such Kit'" },
        };

        for (const auto& failure : failures)
        {
            auto args = pluginArgs (bundle);
            args.addArray (failure.args);
            args.addArray ({ "--quiet", path ("snare.mid"), path ("failed.wav") });
            const auto result = render (args);
            EXPECT_NE (result.exitCode, 0) << failure.says;
            EXPECT_TRUE (result.errors.contains (failure.says)) << result.errors;
            EXPECT_FALSE (file ("failed.wav").exists()) << failure.says;
        }
    }
}

/** A collection of Hydrogen kits named by ZUMBELO_TEST_HYDROGEN_COLLECTION (Debian's
    hydrogen-drumkits, say): each kit loads by its name and every pad plays. The tests never read
    the machine's own folders by themselves, so this one runs only where it is asked to. */
TEST_F (RenderTool, EveryKitOfAHydrogenCollectionPlaysOnEveryPad)
{
    const auto collection = juce::SystemStats::getEnvironmentVariable ("ZUMBELO_TEST_HYDROGEN_COLLECTION", {});
    const juce::File installed (juce::File::isAbsolutePath (collection) ? collection : "/nonexistent");
    const auto kits = installed.findChildFiles (juce::File::findDirectories, false);

    if (kits.isEmpty())
        GTEST_SKIP() << "no Hydrogen kits named by ZUMBELO_TEST_HYDROGEN_COLLECTION";

    const auto* previous = std::getenv ("ZUMBELO_HYDROGEN_KITS");
    const std::string kept = previous != nullptr ? previous : "";
    setenv ("ZUMBELO_HYDROGEN_KITS", installed.getFullPathName().toRawUTF8(), 1);

    const std::vector<int> padNotes { 36, 38, 40, 41, 43, 45, 47, 48 };
    writeNotes (file ("pads.mid"), padNotes);

    for (const auto& kit : kits)
    {
        const auto document = juce::parseXML (kit.getChildFile ("drumkit.xml"));
        const auto* nameElement = document != nullptr ? document->getChildByName ("name") : nullptr;

        if (nameElement == nullptr)
            continue;

        const auto name = nameElement->getAllSubText().trim();
        SCOPED_TRACE (name);
        const auto out = renderQuietly (e2e::bundles[0], { "--kit", name, "--tail", "0.3" }, path ("pads.mid"), "hydrogen.wav");

        for (size_t pad = 0; pad < padNotes.size(); ++pad)
            EXPECT_GT (out.getMagnitude (0, (int) pad * 12000, 6000), 1.0e-3f) << "pad " << pad + 1;
    }

    setenv ("ZUMBELO_HYDROGEN_KITS", kept.c_str(), 1);
}


TEST_F (RenderTool, GeneralMidiNotesPlayAGeneralMidiPartOnTheKitsPads)
{
    // Kit 16 has its closed hat on 47 and its clap on 43; a General MIDI part plays them on 42 and 39.
    writeNotes (file ("gm.mid"), { 36, 38, 42, 39 });
    writeNotes (file ("kit.mid"), { 36, 38, 47, 43 });

    for (const auto& bundle : e2e::bundles)
    {
        SCOPED_TRACE (e2e::nameOf (bundle));

        const auto onKitNotes = renderQuietly (bundle, { "--kit", "16", "--tail", "0.5" }, path ("kit.mid"), "kit.wav");
        const auto mapped = renderQuietly (bundle, { "--gm-notes", "--kit", "16", "--tail", "0.5" }, path ("gm.mid"), "mapped.wav");
        const auto unmapped = renderQuietly (bundle, { "--kit", "16", "--tail", "0.5" }, path ("gm.mid"), "unmapped.wav");
        ASSERT_EQ (mapped.getNumSamples(), onKitNotes.getNumSamples());

        EXPECT_LT (e2e::largestDifference (mapped, onKitNotes), 1.0e-6f) << "the part plays the pads it names";
        EXPECT_GT (e2e::largestDifference (unmapped, onKitNotes), 0.05f) << "without --gm-notes, 42 and 39 play no pad";
    }
}
