// The user's own sounds: a file on a pad, every kind of bad file, Hydrogen kits (mapping, layers
// by velocity, mute groups, the path rule), user kits, and how projects save and reopen them.
// Every file is written by the test, in a home of its own.

#include "AudioTestHelpers.h"
#include "SoundFiles.h"
#include "kits/HydrogenKit.h"
#include "kits/UserKits.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

using namespace testing_audio;
using namespace sound_files;

namespace
{
constexpr double hostRate = 48000.0;
// Counted from 0, so this pad's parameters are the ones ending in 2, such as "pitch2" and "vol2".
constexpr int snarePad = 1;

struct Synth
{
    Synth()
    {
        synth.prepareToPlay (hostRate, 512);
    }

    /** Waits for the loader, then shows its results as the message loop would. */
    void settle()
    {
        // A failed ASSERT returns only from settle, not from the test that called it. The failure
        // is still recorded, and the checks after it then run on whatever has been loaded by then.
        ASSERT_TRUE (synth.machine().waitForPadSounds (30000));
        synth.machine().showLoadedSounds();
    }

    juce::AudioBuffer<float> hit (int pad, int velocity = 127, double seconds = 0.3)
    {
        return render (synth, { { synth.engine.livePads[(size_t) pad].note.load(), velocity } }, (int) (seconds * hostRate), hostRate, 512, 2, false);
    }

    /** Which of the frequencies a hit on pad sounds strongest. */
    double strongestOf (int pad, std::initializer_list<double> frequencies, int velocity = 127)
    {
        // One hit serves every comparison, so the candidates are judged on the same sound, from
        // 100 ms to 200 ms. The caller gets back one of its own numbers and can compare it
        // exactly.
        const auto out = hit (pad, velocity);
        return *std::max_element (frequencies.begin(), frequencies.end(), [&] (double a, double b)
        {
            return toneEnergy (out, 0, a, hostRate, 4800, 4800) < toneEnergy (out, 0, b, hostRate, 4800, 4800);
        });
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        synth.getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        // Unlike settle, this does not wait for the loader. The tests hit pads right after a
        // restore, so setStateInformation must have the sounds ready when it returns.
        synth.setStateInformation (block.getData(), (int) block.getSize());
        synth.machine().showLoadedSounds();
    }

    ZumbeloProcessor synth;
};

// Looks at the first channel only. The limit of 0.01 is -40 dB against full scale, so faint
// residue counts as silence.
bool sounds (const juce::AudioBuffer<float>& b)   { return peak (b, 0) > 0.01f; }

/** A WAV file whose header claims a rate and a data length, followed by a little data. */
juce::File lyingWav (const juce::File& file, juce::uint32 rate, juce::uint32 dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF length covers 4 bytes of "WAVE", 24 of format chunk and 8 of data header, 36 in
    // all, plus the data. With a claim of 0xfffffff0 the unsigned sum wraps round to 20, so this
    // field contradicts the data length as well.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);                // PCM
    out.writeShort (1);                // mono
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * 2));
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    // The 1000 bytes are just 500 mono frames of 16 bits, whatever the header claims. A loader
    // that reserved memory by the header would ask for about 4 GB.
    out.writeRepeatedByte (0x20, 1000);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}
}

//==============================================================================
TEST (PadSample, PlaysTheFileAtThePadsPitchUntilResetToTheKit)
{
    ScopedHome home;
    const auto file = writeTone (home.folder.getChildFile ("Low Boom.wav"), 440.0);
    Synth s;

    s.synth.machine().loadPadSample (snarePad, file);
    s.settle();

    EXPECT_EQ (s.synth.machine().kit().pads[snarePad].name, "Low Boom");
    EXPECT_EQ (s.synth.machine().panelTexts().padNames[snarePad], "Low Boom");
    EXPECT_EQ (s.strongestOf (snarePad, { 440.0, 622.25 }), 440.0);

    // Six semitones are a factor of 2 to the power 6/12, and 440 Hz * 1.4142 is 622.25 Hz. Both
    // checks offer the same two frequencies, so the answer has to change with the pitch.
    setParameter (s.synth, "pitch2", 6.0f);   // six semitones up
    EXPECT_EQ (s.strongestOf (snarePad, { 440.0, 622.25 }), 622.25);
    setParameter (s.synth, "pitch2", 0.0f);

    s.synth.machine().resetPadToKit (snarePad);
    EXPECT_EQ (s.synth.machine().kit().pads[snarePad].name, "Snare");
    EXPECT_TRUE (s.synth.machine().padSourceOf (snarePad).isKit());
    // No settle comes before this: the kit's own sound must be back as soon as resetPadToKit
    // returns, with nothing left of the 440 Hz file.
    EXPECT_LT (toneEnergy (s.hit (snarePad), 0, 440.0, hostRate, 4800, 4800), 1.0e-6);
}

TEST (PadSample, BadFilesLeaveThePadAsItWasAndSayWhy)
{
    ScopedHome home;
    const auto folder = home.folder;
    const auto fifo = folder.getChildFile ("pipe.wav");
    // Opening a pipe for reading blocks until something opens it for writing, which nothing here
    // does. The loader has to see that it is not a regular file before opening it, or settle would
    // run into its timeout.
    mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);

    // A 2 GB file costs nothing on disk: it is refused by its size before a byte is read.
    const auto huge = folder.getChildFile ("huge.wav");
    writeTone (huge, 440.0);
    // The cast comes first so that the product is computed as off_t: 2 * 1024 * 1024 * 1024 is
    // 2147483648, one more than a 32-bit int can hold.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), (off_t) 2 * 1024 * 1024 * 1024), 0);

    // A tone of 0 s gives a proper audio file without a single frame, so this case gets past the
    // format check and must be caught by its length.
    const auto noFrames = writeTone (folder.getChildFile ("empty.wav"), 440.0, 0.0);
    folder.getChildFile ("text.wav").replaceWithText ("this is no audio");
    folder.getChildFile ("sub").createDirectory();

    // The files are written while this table is being built. Each text is only part of the
    // expected message, and "gone.wav" is the one path at which nothing is created.
    const struct { juce::File file; const char* says; } cases[] {
        { folder.getChildFile ("text.wav"),                                    "not an audio file" },
        { cutShort (writeTone (folder.getChildFile ("cut.wav"), 440.0), 0.5),   "cut short" },
        { cutShort (writeTone (folder.getChildFile ("cut.flac"), 440.0), 0.5),  "cut short" },
        { cutShort (writeTone (folder.getChildFile ("cut.aiff"), 440.0), 0.5),  "cut short" },
        { noFrames,                                                             "no audio" },
        { lyingWav (folder.getChildFile ("long.wav"), 44100, 0xfffffff0u),      "long.wav: holds no audio" },
        { lyingWav (folder.getChildFile ("fast.wav"), 0xfffffff0u, 0xfffffff0u), "fast.wav: not an audio file" },
        { huge,                                                                 "larger than 100 MB" },
        { folder.getChildFile ("gone.wav"),                                     "not found" },
        { folder.getChildFile ("sub"),                                          "a folder" },
        { fifo,                                                                 "not a file" },
    };

    Synth s;
    // Taken before the first bad file, so each case is compared with the untouched kit sound. All
    // cases share one instance, so damage done by one would also show in those after it.
    const auto kitSnare = s.hit (snarePad);

    for (const auto& c : cases)
    {
        s.synth.machine().loadPadSample (snarePad, c.file);
        s.settle();

        EXPECT_TRUE (s.synth.machine().displayMessage().contains (c.says)) << c.file.getFileName() << ": " << s.synth.machine().displayMessage();
        // A file refused while loading leaves no reference on the pad. A project that names a lost
        // file behaves differently: there the pad keeps its source and falls silent.
        EXPECT_TRUE (s.synth.machine().padSourceOf (snarePad).isKit()) << c.file.getFileName();
        EXPECT_EQ (s.synth.machine().kit().pads[snarePad].name, "Snare") << c.file.getFileName();
        EXPECT_NEAR (rms (s.hit (snarePad), 0), rms (kitSnare, 0), 1.0e-4f) << c.file.getFileName();
    }
}

TEST (PadSample, AFileLongerThanTenSecondsPlaysItsFirstTenAndSaysSo)
{
    ScopedHome home;
    // The file has 8000 frames per second, so the limit has to be counted in time: ten seconds are
    // 80000 frames of the file but 480000 at the host's rate.
    const auto file = writeTone (home.folder.getChildFile ("drone.wav"), 200.0, 12.0, 8000.0);
    Synth s;

    s.synth.machine().loadPadSample (snarePad, file);
    s.settle();

    EXPECT_TRUE (s.synth.machine().displayMessage().contains ("first 10 s")) << s.synth.machine().displayMessage();
    // Rendering 11 s leaves a second after the expected end. A render of just 10 s would stop at
    // the right place even if the sound did not.
    const auto out = s.hit (snarePad, 127, 11.0);
    EXPECT_NEAR (lastAudible (out, 0) / hostRate, 10.0, 0.05);
}

TEST (PadSample, AFolderOrSeveralFilesFillConsecutivePadsWithTheirAudioFiles)
{
    ScopedHome home;
    const auto folder = home.folder.getChildFile ("drop");
    // Written before a.wav on purpose: the pads must follow the names, not the order in which the
    // files were created.
    writeTone (folder.getChildFile ("b.wav"), 300.0);
    writeTone (folder.getChildFile ("a.wav"), 300.0);
    folder.getChildFile ("notes.txt").replaceWithText ("not audio");
    const auto single = writeTone (home.folder.getChildFile ("c.flac"), 300.0);
    Synth s;

    // Only pads 4 to 7 are left from here on. The dropped folder fills two of them, its text file
    // being passed over, and c.flac takes the third. The home folder also holds c.flac, which
    // explains the second "c" in the result.
    s.synth.machine().loadPadSamples (4, { folder.getFullPathName(), single.getFullPathName(), home.folder.getFullPathName() });
    s.settle();

    // The folder's two audio files by name, then the file; the pads run out before the home's files.
    const juce::StringArray names { s.synth.machine().kit().pads[4].name, s.synth.machine().kit().pads[5].name, s.synth.machine().kit().pads[6].name, s.synth.machine().kit().pads[7].name };
    EXPECT_EQ (names.joinIntoString (","), "a,b,c,c");
}

//==============================================================================
namespace
{
// Each layer has a frequency of its own, so a test can hear which one played. There are nine
// instruments for eight pads, so one is left over. Only the two hats share a mute group, and the
// open one is longer so that it can be cut while ringing.
const std::vector<Instrument> fixtureKit {
    { "Kick",       36, -1, { { 60.0, 0.0f, 1.0f } } },
    { "Snare",      38, -1, { { 300.0, 0.0f, 0.5f }, { 700.0, 0.5f, 1.0f } } },
    { "Cowbell",    56, -1, { { 800.0, 0.0f, 1.0f } } },
    { "Hat Open",   46,  3, { { 5000.0, 0.0f, 1.0f } }, 1.0 },
    { "Hat Closed", 42,  3, { { 6000.0, 0.0f, 1.0f } } },
    { "Tom Hi",     50, -1, { { 200.0, 0.0f, 1.0f } } },
    { "Ride",       51, -1, { { 3000.0, 0.0f, 1.0f } } },
    { "Crash",      49, -1, { { 4000.0, 0.0f, 1.0f } } },
    { "Tambourine", 54, -1, { { 7000.0, 0.0f, 1.0f } } },
};
}

TEST (HydrogenKits, MapByKindPlayLayersByVelocityAndChokeByMuteGroup)
{
    ScopedHome home;
    const auto folder = writeHydrogenKit (home.hydrogenKits.getChildFile ("Fixture"), "Fixture Kit", fixtureKit);
    const auto entry = KitLibrary::find ("Fixture Kit");
    // Fatal on purpose: the entry is dereferenced below, which an empty optional does not allow.
    ASSERT_TRUE (entry.has_value());
    Synth s;

    s.synth.machine().loadLibraryKit (*entry);
    s.settle();

    // Kick, snare, tom, open and closed hat and crash by what they are; pads 4 and 5 take what
    // is left, in the kit's order.
    const juce::StringArray expected { "Kick", "Snare", "Tom Hi", "Cowbell", "Ride", "Hat Open", "Hat Closed", "Crash" };

    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (s.synth.machine().kit().pads[k].name, expected[(int) k]) << "pad " << k + 1;

    EXPECT_EQ (s.synth.machine().panelTexts().kitName, "Fixture Kit");
    EXPECT_EQ (s.synth.machine().panelTexts().machine, "Hydrogen");

    // Velocity 40 is about 0.31 of the range and falls in the layer from 0 to 0.5. Velocity 110 is
    // about 0.87 and falls in the one from 0.5 to 1.
    EXPECT_EQ (s.strongestOf (snarePad, { 300.0, 700.0 }, 40), 300.0);
    EXPECT_EQ (s.strongestOf (snarePad, { 300.0, 700.0 }, 110), 700.0);

    // The hats share a mute group: the closed one cuts the ringing open one, also after the
    // KITS page reloaded the kit under them.
    s.synth.machine().reloadKit();
    const auto openHat = s.synth.engine.livePads[5].note.load(), closedHat = s.synth.engine.livePads[6].note.load();
    const auto alone = render (s.synth, { { openHat, 100 } }, 24000, hostRate, 512, 2, false);
    // The closed hat strikes at 0.1 s and the energy is measured from 0.3 s to 0.4 s. It is
    // measured at 5000 Hz, the open hat's tone, so the closed hat's own 6000 Hz does not count as
    // the open one still ringing.
    const auto cut = render (s.synth, { { openHat, 100 }, { closedHat, 100, 4800 } }, 24000, hostRate, 512, 2, false);
    EXPECT_GT (toneEnergy (alone, 0, 5000.0, hostRate, 14400, 4800), 1.0e-4);
    EXPECT_LT (toneEnergy (cut, 0, 5000.0, hostRate, 14400, 4800), 1.0e-8);

    // Any other instrument of the kit, for one pad.
    EXPECT_TRUE (s.synth.machine().padInstruments (4).contains ("Tambourine"));
    // The instrument is chosen by its name in the kit and has to be loaded first, hence the
    // settle. The pad played the Ride at 3000 Hz before, which is why that frequency is offered
    // beside 7000 Hz.
    s.synth.machine().choosePadInstrument (4, "Tambourine");
    s.settle();
    EXPECT_EQ (s.synth.machine().kit().pads[4].name, "Tambourine");
    EXPECT_EQ (s.strongestOf (4, { 3000.0, 7000.0 }), 7000.0);
}

TEST (HydrogenKits, BadKitsAreRefusedWithAReason)
{
    ScopedHome home;
    const auto root = home.folder.getChildFile ("kits");
    // A real, playable file. The layers that point to it can therefore be refused only for where
    // it lies, not because it is missing or damaged.
    const auto secret = writeTone (home.folder.getChildFile ("secret.wav"), 100.0);

    const auto notXml = root.getChildFile ("NotXml");
    notXml.createDirectory();
    notXml.getChildFile ("drumkit.xml").replaceWithText ("Kick=kick.wav\nSnare=snare.wav\n");

    const auto empty = writeHydrogenKit (root.getChildFile ("Empty"), "Empty", {});
    // From kits/Escape the two steps up lead to the home folder, exactly where secret.wav lies, so
    // following this path would find the file.
    const auto escaping = writeHydrogenKit (root.getChildFile ("Escape"), "Escape", { fixtureKit[0] }, "../../secret.wav");
    const auto absolute = writeHydrogenKit (root.getChildFile ("Absolute"), "Absolute", { fixtureKit[0] }, secret.getFullPathName());
    const auto linked = writeHydrogenKit (root.getChildFile ("Linked"), "Linked", { fixtureKit[0] }, "link.wav");
    // The layer's name, link.wav, looks as if it stayed inside the folder. Only resolving the link
    // shows that it leads out, so a check of the path's text alone would let it through.
    ASSERT_TRUE (secret.createSymbolicLink (linked.getChildFile ("link.wav"), true));
    const auto entity = root.getChildFile ("Entity");
    entity.createDirectory();
    // The root element is the one a Hydrogen kit has, and without the document type this would
    // count as a kit without instruments. The declared entity must already be enough for the file
    // to be turned away.
    entity.getChildFile ("drumkit.xml").replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><drumkit_info/>");

    const struct { juce::File folder; const char* says; } cases[] {
        { notXml,   "not a Hydrogen kit" },
        { entity,   "not a Hydrogen kit" },
        { empty,    "no instruments" },
        { escaping, "outside the kit's folder" },
        { absolute, "outside the kit's folder" },
        { linked,   "outside the kit's folder" },   // a link inside that leads out
        { root.getChildFile ("Nothing"), "no drumkit.xml" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (HydrogenKit::read (c.folder).error.contains (c.says)) << c.folder.getFileName() << ": " << HydrogenKit::read (c.folder).error;

    // A kit that names a missing layer reads, and the pad that plays it says what is missing.
    const auto missing = writeHydrogenKit (root.getChildFile ("Missing"), "Missing", { fixtureKit[0] }, "nowhere.wav");
    Synth s;
    // The entry is put together by hand, so the kit need not lie in a folder that the library
    // searches.
    s.synth.machine().loadLibraryKit ({ PadSource::Kind::hydrogen, "Missing", missing });
    s.settle();
    EXPECT_EQ (s.synth.machine().kit().pads[0].name, "?Kick");
    EXPECT_TRUE (s.synth.machine().displayMessage().contains ("nowhere.wav: not found")) << s.synth.machine().displayMessage();
    // A pad whose layer is missing stays silent. It does not fall back to the sound it had before
    // the kit was loaded.
    EXPECT_FALSE (sounds (s.hit (0)));
}

TEST (HydrogenKits, FoldersOfThousandsOfEntriesListKitsUpToTheMenusShareAcrossAllFolders)
{
    ScopedHome home;

    // Two kit folders, as a machine with Debian's kits and the user's own has: together they
    // hold more kits than the menu lists, and far more entries that are no kit.
    const auto system = home.folder.getChildFile ("system"), user = home.folder.getChildFile ("user");
    setenv (HydrogenKit::foldersVariable, (system.getFullPathName() + ":" + user.getFullPathName()).toRawUTF8(), 1);

    for (int i = 0; i < 1500; ++i)
        system.getChildFile ("junk" + juce::String (i)).createDirectory();

    // Even numbers go to one folder and odd ones to the other, so each holds half the limit plus
    // 10 kits and the limit has to count both together. The kits have no instruments, which must
    // not keep them off the list.
    for (int i = 0; i < KitLibrary::maxEntriesPerKind + 20; ++i)
        writeHydrogenKit ((i % 2 == 0 ? system : user).getChildFile ("kit" + juce::String (i)), ("Kit " + juce::String (i)).toRawUTF8(), {});

    // Scanned in the background, as the editor asks; the folders that hold no kit are passed over.
    KitLibrary library;
    library.scan();

    std::vector<KitLibrary::Entry> found;

    // Polls for at most 300 * 20 ms, that is 6 s, and stops at the first list that is not empty.
    // The scan must therefore publish its entries all at once: a half-filled list would end the
    // loop and fail the count.
    for (int i = 0; i < 300 && found.empty(); ++i)
    {
        juce::Thread::sleep (20);
        found = library.entries();
    }

    EXPECT_EQ ((int) found.size(), KitLibrary::maxEntriesPerKind);
}

TEST (HydrogenKits, TheFoldersVariableReplacesTheBuiltInFolders)
{
    ScopedHome home;

    // The value is split at colons, a space stays part of a name, and folders need not exist to be
    // returned. In the last case the relative path and the empty parts drop out, which leaves
    // "/kept".
    const struct { const char* value; juce::StringArray folders; } cases[] {
        { "/a/kits:/b/more kits", { "/a/kits", "/b/more kits" } },
        { "/only",                { "/only" } },
        { "",                     {} },
        { "relative:/kept::",     { "/kept" } },
    };

    for (const auto& c : cases)
    {
        setenv (HydrogenKit::foldersVariable, c.value, 1);
        juce::StringArray folders;

        for (const auto& folder : HydrogenKit::searchFolders())
            folders.add (folder.getFullPathName());

        EXPECT_EQ (folders, c.folders) << "'" << c.value << "'";
    }

    // Unset, the machine's own folders: the system's, the local system's, the user's.
    unsetenv (HydrogenKit::foldersVariable);
    EXPECT_EQ (HydrogenKit::searchFolders().size(), 3);
}

TEST (HydrogenKits, APadsVolumeChangesItsLevelNeverTheLayerItPlays)
{
    ScopedHome home;
    writeHydrogenKit (home.hydrogenKits.getChildFile ("Fixture"), "Fixture Kit", fixtureKit);
    const auto entry = KitLibrary::find ("Fixture Kit");
    ASSERT_TRUE (entry.has_value());
    Synth s;
    s.synth.machine().loadLibraryKit (*entry);
    s.settle();

    // The snare's soft layer is 300 Hz, its loud one 700 Hz: a hit at 127 plays the loud one at
    // every fader position, a copy of the full-volume hit scaled by the fader.
    setParameter (s.synth, "vol2", 1.0f);
    const auto full = s.hit (snarePad);

    // If the fader scaled the velocity, 0.25 would turn 127 into about 32. That lies in the soft
    // layer's half, and the pad would play 300 Hz instead of a quieter 700 Hz.
    for (const auto volume : { 0.5f, 0.25f, 0.01f })
    {
        setParameter (s.synth, "vol2", volume);
        const auto played = s.hit (snarePad);
        float largestError = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < played.getNumSamples(); ++i)
                largestError = std::max (largestError, std::abs (played.getSample (ch, i) - volume * full.getSample (ch, i)));

        // The limit is a millionth of the full hit's peak, plus a little for rounding in floats.
        // Another layer would miss it by far, since the samples are compared one by one and not by
        // their overall level.
        EXPECT_LT (largestError, 1.0e-6f * peak (full, 0) + 1.0e-7f) << "volume " << volume;
        EXPECT_GT (peak (played, 0), 0.5f * volume * peak (full, 0)) << "volume " << volume;
    }
}

//==============================================================================
TEST (UserKits, SaveAndLoadBringBackNamesNotesPitchesVolumesGroupsAndSounds)
{
    ScopedHome home;
    Synth s;
    s.synth.machine().loadPadSample (0, writeTone (home.folder.getChildFile ("Boom.wav"), 150.0));
    s.settle();
    // Each setting goes to a different pad, so a value restored to the wrong one would show. The
    // parameter ids count from 1: "pitch3" and "vol4" come back below as pit[2] and vol[3].
    s.synth.machine().setPadNote (1, 50);
    setParameter (s.synth, "pitch3", -2.0f);
    setParameter (s.synth, "vol4", 0.5f);
    s.synth.machine().setChokeGroup (7, 3);

    ASSERT_TRUE (s.synth.machine().saveUserKit ("My Kit").wasOk()) << s.synth.machine().displayMessage();
    const auto folder = home.folder.getChildFile ("data/Zumbelo/Kits/My Kit");
    EXPECT_TRUE (folder.getChildFile ("kit.xml").existsAsFile());

    // The new kit must be found by name straight after saving, without the test asking for a scan.
    const auto entry = KitLibrary::find ("My Kit");
    ASSERT_TRUE (entry.has_value());
    EXPECT_EQ (entry->kind, PadSource::Kind::userKit);

    Synth other;
    other.synth.machine().loadLibraryKit (*entry);
    other.settle();

    EXPECT_EQ (other.synth.machine().kit().pads[0].name, "Boom");
    EXPECT_EQ (other.synth.machine().kit().pads[1].name, "Snare");
    EXPECT_EQ (other.synth.machine().kit().pads[1].note, 50);
    EXPECT_EQ (other.synth.parameters.pit[2].load(), -2);
    EXPECT_FLOAT_EQ (other.synth.parameters.vol[3].load(), 0.5f);
    EXPECT_EQ (other.synth.engine.livePads[7].chokeGroup.load(), 3);
    EXPECT_EQ (other.synth.machine().panelTexts().machine, "User");

    // The snare was the kit's, written from what the pad played: it sounds the same.
    EXPECT_NEAR (rms (other.hit (1), 0), rms (s.hit (1), 0), 1.0e-4f);
    EXPECT_EQ (other.strongestOf (0, { 150.0, 400.0 }), 150.0);
}

//==============================================================================
TEST (PadSourceState, EveryKindOfSourceReopensWithItsSoundAndSavesTheSameBytes)
{
    ScopedHome home;
    writeHydrogenKit (home.hydrogenKits.getChildFile ("Fixture"), "Fixture Kit", fixtureKit);
    Synth s;
    s.synth.machine().loadLibraryKit (*KitLibrary::find ("Fixture Kit"));
    s.settle();
    ASSERT_TRUE (s.synth.machine().saveUserKit ("Saved").wasOk());
    s.synth.machine().loadLibraryKit (*KitLibrary::find ("Saved"));   // every pad now from the user kit
    s.settle();
    // Back to the Hydrogen kit before one pad gets a file, so the first project saved here mixes
    // two kinds of source. The user kit written above gets a round of its own at the end.
    s.synth.machine().loadLibraryKit (*KitLibrary::find ("Fixture Kit"));
    s.settle();
    s.synth.machine().loadPadSample (2, writeTone (home.folder.getChildFile ("Tone.wav"), 500.0));
    s.settle();

    auto saved = s.save();
    Synth other;
    other.restore (saved);

    for (int k = 0; k < 8; ++k)
    {
        // The fingerprint and the name are compared next to sameSound, because both have to
        // survive the project as well.
        const auto a = s.synth.machine().padSourceOf (k), b = other.synth.machine().padSourceOf (k);
        EXPECT_TRUE (a.sameSound (b) && a.fingerprint == b.fingerprint && a.name == b.name) << "pad " << k + 1;
        EXPECT_NEAR (rms (other.hit (k), 0), rms (s.hit (k), 0), 1.0e-4f) << "pad " << k + 1;
    }

    EXPECT_EQ (other.synth.machine().panelTexts().kitName, "Fixture Kit");
    // Saving again must give the very same bytes, so reopening neither drops nor adds anything in
    // the project.
    EXPECT_TRUE (other.save() == saved);

    // A user kit's pads too.
    s.synth.machine().loadLibraryKit (*KitLibrary::find ("Saved"));
    s.settle();
    saved = s.save();
    // Restores into an instance that already holds the first project, so the earlier Hydrogen and
    // file sources have to be replaced completely.
    other.restore (saved);
    EXPECT_EQ (other.synth.machine().padSourceOf (5).kind, PadSource::Kind::userKit);
    EXPECT_NEAR (rms (other.hit (5), 0), rms (s.hit (5), 0), 1.0e-4f);
    EXPECT_TRUE (other.save() == saved);
}

TEST (PadSourceState, AMissingOrChangedFileLeavesASilentPadThatKeepsItsReference)
{
    ScopedHome home;
    const auto file = writeTone (home.folder.getChildFile ("Kick.wav"), 100.0);
    Synth s;
    s.synth.machine().loadPadSample (0, file);
    s.settle();
    const auto saved = s.save();
    // What an untouched instance saves. The last check needs it to show that a reset pad leaves no
    // trace of its former file.
    const auto fresh = Synth().save();

    // The order matters: the file is first rewritten and only then deleted. The rewritten tone
    // differs by 1 Hz and keeps its name, length and format, so the change can be noticed only by
    // the content.
    for (const auto& change : { "changed", "missing" })
    {
        // The loop variable is a plain char pointer, and comparing it with == would compare
        // addresses. The String makes it a comparison of text.
        if (juce::String (change) == "missing")
            file.deleteFile();
        else
            writeTone (file, 101.0);

        Synth other;
        other.restore (saved);

        EXPECT_EQ (other.synth.machine().kit().pads[0].name, "?Kick") << change;
        EXPECT_TRUE (other.synth.machine().panelTexts().padNames[0] == "?Kick") << change;
        EXPECT_FALSE (sounds (other.hit (0))) << change;
        EXPECT_TRUE (sounds (other.hit (1))) << change;   // nothing else is lost
        EXPECT_TRUE (other.synth.machine().displayMessage().startsWith ("Kick.wav")) << other.synth.machine().displayMessage();
        // Saving with the sound missing must not lose the reference. The project stays byte for
        // byte the same and can find its file again once that is back.
        EXPECT_TRUE (other.save() == saved) << change;
    }

    // Back to the kit's sound, the project saves what a fresh one does.
    s.synth.machine().resetPadToKit (0);
    EXPECT_TRUE (s.save() == fresh);
}

TEST (PadSourceState, OddReferencesAreIgnoredOrReportedNeverFollowed)
{
    ScopedHome home;
    const auto fresh = Synth().save();
    // The path is 5005 characters long, more than the 4096 that Linux allows for one, so it cannot
    // name a file there.
    const auto enormous = "/" + juce::String::repeatedString ("a", 5000) + ".wav";

    // There are two outcomes. A reference that makes no sense is dropped and the pad plays the
    // kit. One that is well formed but gives no sound stays on the pad, marked with "?". Reading
    // /dev/zero would never reach an end, so it has to be refused before that.
    const struct { const char* src; juce::String path; bool keptAsMissing; } cases[] {
        { "file",     "",                  false },
        { "file",     enormous,            false },
        { "sampler",  "/tmp/x.wav",        false },
        { "hydrogen", "/tmp",              false },   // no instrument named
        { "file",     "relative/x.wav",    true },
        { "file",     "/dev/zero",         true },
        { "file",     "/nonexistent/x.wav", true },
    };

    for (const auto& c : cases)
    {
        // Each case starts from a fresh project and changes only the first pad's attributes, so
        // any difference afterwards comes from that one reference.
        auto document = juce::AudioProcessor::getXmlFromBinary (fresh.getData(), (int) fresh.getSize());
        document->setAttribute ("src0", c.src);
        document->setAttribute ("path0", c.path);
        juce::MemoryBlock block;
        // Packs the edited document into the same binary form that getStateInformation writes, so
        // the reference arrives the way it would from a host.
        juce::AudioProcessor::copyXmlToBinary (*document, block);

        Synth s;
        s.restore (block);
        const auto source = s.synth.machine().padSourceOf (0);

        EXPECT_EQ (! source.isKit(), c.keptAsMissing) << c.path.substring (0, 40);
        EXPECT_EQ (s.synth.machine().kit().pads[0].name.startsWith ("?"), c.keptAsMissing) << c.path.substring (0, 40);

        if (! c.keptAsMissing)
        {
            // A dropped reference must not return with the next save: the project is again the
            // same, byte for byte, as one that never held it.
            EXPECT_TRUE (s.save() == fresh) << c.path.substring (0, 40);
        }
    }
}
