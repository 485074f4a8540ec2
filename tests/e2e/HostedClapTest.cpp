// The CLAP editions, loaded by a CLAP host of our own: what a host finds in them, and that they
// play, change parameters and keep their state as the VST3 build does.

#include "ClapHost.h"
#include "HostedAudio.h"

#include <gtest/gtest.h>

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace
{
const juce::File clapFile (ZUMBELO_CLAP), multiClapFile (ZUMBELO_MULTI_CLAP);

std::set<std::string> featuresOf (const clap_plugin_descriptor_t& d)
{
    std::set<std::string> features;

    // CLAP ends the feature array with a null pointer. Collecting into a set makes the comparison
    // independent of the order in which the plug-in lists them.
    for (auto* f = d.features; f != nullptr && *f != nullptr; ++f)
        features.insert (*f);

    return features;
}

/** Note 36 at velocity 100 on sample 17, the kick's level at sample 3000, in blocks of 512. */
std::vector<zumbelo::ClapEvent> kickWithAChange (clap_id volume)
{
    // CLAP velocities run from 0 to 1, so MIDI velocity 100 becomes 100 / 127. Sample 3000 lies in
    // the block from 2560 to 3071, at offset 440, so a change applied at a block's edge would be
    // audible as a difference.
    return { { 17, zumbelo::ClapEvent::Kind::noteOn, 36, 100.0 / 127.0, 0 },
             { 3000, zumbelo::ClapEvent::Kind::parameter, 0, 0.3, volume } };
}
} // namespace

// Checks the identity of both editions first, then walks the parameters of the single edition side
// by side with those of the VST3 build, matching them by index.
TEST (HostedClap, EachEditionShowsItsIdFeaturesPortsAndEveryParameterAsVst3Does)
{
    for (const auto* file : { &clapFile, &multiClapFile })
    {
        zumbelo::ClapInstance clap (*file);
        ASSERT_TRUE (clap.isValid()) << clap.error();
        const auto& d = *clap.descriptor();
        EXPECT_STREQ (d.id, file == &clapFile ? "org.zumbelo.zumbelo" : "org.zumbelo.zumbelo-multi");
        EXPECT_EQ (featuresOf (d), (std::set<std::string> { "instrument", "drum-machine", "sampler", "stereo" }));
    }

    zumbelo::ClapInstance clap (clapFile);
    auto vst3 = e2e::load (e2e::bundles[0]);
    ASSERT_NE (vst3, nullptr);

    juce::Array<juce::AudioProcessorParameter*> shown;

    // The host-side list can include a bypass parameter that has no counterpart in the CLAP list.
    // Leaving it out makes index i mean the same parameter in both.
    for (auto* p : vst3->getParameters())
        if (p != vst3->getBypassParameter())
            shown.add (p);

    const auto* params = clap.params();
    ASSERT_NE (params, nullptr);
    // Has to stop the test on a mismatch, because the loop below uses the CLAP index to read the
    // VST3 list.
    ASSERT_EQ ((int) params->count (clap.plugin), shown.size());

    for (uint32_t i = 0; i < params->count (clap.plugin); ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (clap.plugin, i, &info));
        SCOPED_TRACE (info.name);
        EXPECT_EQ (juce::String (info.id), dynamic_cast<juce::HostedAudioProcessorParameter*> (shown[(int) i])->getParameterID())
            << "the parameter's id is the number VST3 knows it by";
        EXPECT_EQ (juce::String (info.name), shown[(int) i]->getName (256));

        // The default's text, and the text read back to the value, as VST3 shows them.
        char text[256] {};
        // CLAP passes the value in the parameter's own range, while JUCE's default is normalised
        // to 0 to 1. The two are therefore compared by their text.
        ASSERT_TRUE (params->value_to_text (clap.plugin, info.id, info.default_value, text, sizeof (text)));
        EXPECT_EQ (juce::String (text), shown[(int) i]->getText (shown[(int) i]->getDefaultValue(), 256));

        double value = -1.0;
        ASSERT_TRUE (params->text_to_value (clap.plugin, info.id, text, &value));
        // The text may round the value, so the tolerance scales with the range: a range of 24
        // allows a deviation of 0.0024.
        EXPECT_NEAR (value, info.default_value, 1.0e-4 * (info.max_value - info.min_value));
    }

    char text[16] {};
    EXPECT_FALSE (params->value_to_text (clap.plugin, 9999, 0.0, text, sizeof (text))) << "an unknown id";
}

// Renders a note and a parameter change through CLAP and compares them with a hand-driven VST3
// instance, then follows the state through saving, reopening, refusal of foreign data and exchange
// with VST3. The later steps reuse the instances and the state of the earlier ones, so their order
// matters.
TEST (HostedClap, ANoteAndAParameterChangeSoundAsInVst3OnTheirSamplesAndTheStateReopens)
{
    zumbelo::ClapInstance clap (clapFile);
    ASSERT_TRUE (clap.isValid()) << clap.error();
    // The process structure is null, so an inactive plug-in has to refuse the call before it reads
    // the structure.
    EXPECT_EQ (clap.plugin->process (clap.plugin, nullptr), CLAP_PROCESS_ERROR) << "process before activate";
    ASSERT_TRUE (clap.activate (e2e::sampleRate, 512));

    // Indices count from 0: 1 level, 8 pitches, 3 effects, 4 tracks and 3 switches fill 0 to 18.
    // The name check below catches a parameter inserted before this one.
    const auto vol1 = clap.parameterId (19);   // after level, eight pitches, high, notch, reverb, four tracks and three switches
    clap_param_info_t info {};
    ASSERT_TRUE (clap.params()->get_info (clap.plugin, 19, &info));
    ASSERT_STREQ (info.name, "vol 1");

    const auto played = clap.render (8192, 512, kickWithAChange (vol1));

    // The same through VST3: the note on sample 17, and the fader moved by the host at 3000.
    auto vst3 = e2e::load (e2e::bundles[0]);
    ASSERT_NE (vst3, nullptr);
    vst3->prepareToPlay (e2e::sampleRate, 512);
    auto* volume = zumbelo::findParameter (*vst3, "vol1");
    ASSERT_NE (volume, nullptr);
    juce::AudioBuffer<float> expected (2, 8192), block (2, 512);

    for (int start = 0; start < 8192; start += 512)
    {
        juce::MidiBuffer midi;

        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 17);

        // A host moving the parameter at 3000 splits its block there.
        const auto split = start < 3000 && start + 512 > 3000 ? 3000 - start : 512;

        // The block from 2560 runs as two pieces, 0 to 440 and 440 to 512; the other blocks run as
        // one. The fader moves between the two pieces, so it takes effect exactly at sample 3000.
        for (int from = 0; from < 512;)
        {
            const auto to = from < split ? split : 512;

            if (start + from == 3000)
                volume->setValueNotifyingHost (0.3f);   // a range of 0 to 1

            // Refers to the memory of block rather than copying it, so each piece lands at its own
            // offset and the whole block can be copied out afterwards.
            juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), 2, from, to - from);
            piece.clear();
            vst3->processBlock (piece, midi);
            // The events belong to the first piece, whose start their positions count from.
            midi.clear();
            from = to;
        }

        for (int ch = 0; ch < 2; ++ch)
            expected.copyFrom (ch, start, block, ch, 0, 512);
    }

    // Without this, two silent renders would pass the exact comparison that follows.
    ASSERT_GT (e2e::peak (expected), 0.1f);
    EXPECT_EQ (e2e::largestDifference (played, expected), 0.0f);

    // Its state, saved and loaded into a fresh instance, saves the same again and plays the same.
    const auto state = clap.saveState();
    // Guards the equality checks below, which two empty states would also satisfy.
    ASSERT_GT (state.getSize(), 100u);
    zumbelo::ClapInstance reopened (clapFile);
    ASSERT_TRUE (reopened.loadState (state));
    EXPECT_EQ (reopened.saveState(), state);

    // An instance set up by the host and saved before it plays, and its state reopened: the two
    // play alike.
    const auto kickOn = [] (zumbelo::ClapInstance& instance)
    {
        // EXPECT, because the lambda returns a buffer and ASSERT needs a void function.
        EXPECT_TRUE (instance.activate (e2e::sampleRate, 512));
        return instance.render (8192, 512, { { 17, zumbelo::ClapEvent::Kind::noteOn, 36, 100.0 / 127.0, 0 } });
    };

    zumbelo::ClapInstance original (clapFile), fromItsState (clapFile);
    // Sets the values through a flush while the instance is not yet active. Index 1 is the first
    // pitch, right after the level.
    original.flush ({ { 0, zumbelo::ClapEvent::Kind::parameter, 0, 0.3, vol1 },
                      { 0, zumbelo::ClapEvent::Kind::parameter, 0, 3.0, original.parameterId (1) } });
    ASSERT_TRUE (fromItsState.loadState (original.saveState()));
    const auto asSaved = kickOn (original);
    EXPECT_EQ (e2e::largestDifference (kickOn (fromItsState), asSaved), 0.0f);
    // Both instances hold volume 0.3, but the pitch was changed in the original alone. The audible
    // difference proves that the equality above is not met by a pitch that has no effect.
    EXPECT_GT (e2e::largestDifference (kickOn (reopened), asSaved), 0.01f) << "the pitch came with the state";

    juce::MemoryBlock notOurs ("not a state", 11);
    // The load reports success although the content is not a state; what counts is that the next
    // save is unchanged.
    EXPECT_TRUE (reopened.loadState (notOurs));
    EXPECT_EQ (reopened.saveState(), state) << "a state from elsewhere changes nothing";
    EXPECT_TRUE (reopened.loadState (juce::MemoryBlock (state.getData(), state.getSize() / 2)));
    EXPECT_EQ (reopened.saveState(), state) << "a truncated state changes nothing";

    // What the other formats saved (the plug-in's own document inside the VST3 host's copy), as
    // a project made before the CLAP editions holds it, reopens in them.
    volume->setValueNotifyingHost (0.55f);
    juce::MemoryBlock vst3State;
    vst3->getStateInformation (vst3State);
    std::optional<juce::XmlElement> document;
    // The callback copies the document out. The optional stays empty if the callback is never run,
    // which the next check catches.
    zumbelo::editPluginDocument (vst3State, zumbelo::PluginFormat::vst3, [&document] (juce::XmlElement& d) { document = d; });
    ASSERT_TRUE (document.has_value());
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (*document, inner);
    ASSERT_TRUE (reopened.loadState (inner));
    // Saving gives back the same bytes, so both formats have to write the same document in the
    // same way.
    EXPECT_EQ (reopened.saveState(), inner);
    double vol1Value = 0.0;
    ASSERT_TRUE (reopened.params()->get_value (reopened.plugin, vol1, &vol1Value));
    EXPECT_NEAR (vol1Value, 0.55, 1.0e-6);
}

// Plays a seven-step row under a looping transport and compares it with a render of the same hits
// sent as notes. The expected hits are worked out from the song position alone, so the sequencer
// has to follow the transport and not count the steps it has played.
TEST (HostedClap, TheSequencerFollowsALoopingClapTransportStepForStep)
{
    // One bar from 0.2 to 4.2 quarters, off the grid, at 120 BPM; pad 1's seven-step row.
    constexpr double bpm = 120.0, loopStart = 0.2, loopEnd = 4.2;
    // 60 * 48000 / 120 gives 24000 samples per quarter, and the four quarters of the loop make
    // 96000. Rounding is needed because 4.2 - 0.2 is not exactly 4 in floating point.
    const auto perQuarter = 60.0 * e2e::sampleRate / bpm;
    const auto loopSamples = (juce::int64) std::llround ((loopEnd - loopStart) * perQuarter);
    constexpr int passes = 3, velocities[] { 40, 60, 80, 100, 120, 70, 90 };

    const auto transportAt = [&] (juce::int64 sample)
    {
        // CLAP stores beats as fixed-point integers, so quarters are multiplied by its factor and
        // rounded.
        const auto beats = [] (double b) { return (clap_beattime) std::llround (b * (double) CLAP_BEATTIME_FACTOR); };
        clap_event_transport_t t {};
        t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        // The flags tell the plug-in which fields hold valid data. No seconds timeline is
        // announced, so the plug-in has to work from beats and tempo.
        t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
                | CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_LOOP_ACTIVE;
        t.tempo = bpm;
        // The remainder wraps the position: sample 24000 is at 1.2 quarters, and sample 96000 is
        // back at 0.2.
        t.song_pos_beats = beats (loopStart + (double) (sample % loopSamples) / perQuarter);
        t.loop_start_beats = beats (loopStart);
        t.loop_end_beats = beats (loopEnd);
        t.tsig_num = t.tsig_denom = 4;
        return std::optional (t);
    };

    // The same hits as notes: each of the sixteen sixteenths of a pass, on its sample.
    std::vector<zumbelo::ClapEvent> notes;

    // The first sixteenth after 0.2 is at 0.25, which is sample 1200; the sixteenth one is at 4.0,
    // sample 91200. The step is the sixteenth modulo 7, so a pass ends on step 2 (velocity 80) and
    // the next starts again on step 1 (velocity 60).
    for (int pass = 0; pass < passes; ++pass)
        for (int sixteenth = 1; sixteenth <= 16; ++sixteenth)
            notes.push_back ({ pass * loopSamples + std::llround ((sixteenth / 4.0 - loopStart) * perQuarter), zumbelo::ClapEvent::Kind::noteOn,
                               36, velocities[sixteenth % 7] / 127.0, 0 });

    zumbelo::ClapInstance asNotes (clapFile);
    ASSERT_TRUE (asNotes.activate (e2e::sampleRate, 1024));
    const auto expected = asNotes.render (passes * loopSamples, 1024, notes);
    ASSERT_GT (e2e::peak (expected), 0.1f);

    for (const auto hostSplits : { true, false })
    {
        SCOPED_TRACE (hostSplits ? "blocks split at the loop's end" : "the loop's end inside a block");
        zumbelo::ClapInstance clap (clapFile);
        ASSERT_TRUE (clap.isValid()) << clap.error();

        // The row and the sequencer switched on, as a saved project holds them.
        auto document = juce::AudioProcessor::getXmlFromBinary (clap.saveState().getData(), (int) clap.saveState().getSize());
        ASSERT_NE (document, nullptr);
        auto* row = document->createNewChildElement ("Patterns")->createNewChildElement ("Pattern");
        row->setAttribute ("number", 1);
        row = row->createNewChildElement ("Row");
        row->setAttribute ("pad", 1);
        row->setAttribute ("length", 7);
        row->setAttribute ("steps", "40 60 80 100 120 70 90");
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*document, state);
        ASSERT_TRUE (clap.loadState (state));
        ASSERT_TRUE (clap.activate (e2e::sampleRate, 1024));

        // The 19 parameters before vol 1 and the eight volumes make 27; eight pans fill 27 to 34,
        // the pattern is 35 and the sequencer switch 36.
        const auto seq = clap.parameterId (36);   // after the 27 and the eight pans: pattern, then seq
        clap_param_info_t info {};
        ASSERT_TRUE (clap.params()->get_info (clap.plugin, 36, &info));
        ASSERT_STREQ (info.name, "Sequencer");

        clap.transport = transportAt;

        // Caps each block at the samples left in the current pass, so no block reaches past the
        // loop's end.
        if (hostSplits)
            clap.blockLength = [&] (juce::int64 sample, int length) { return (int) std::min ((juce::int64) length, loopSamples - sample % loopSamples); };

        // The switch is turned on at sample 0, ahead of the first hit at 1200. Blocks of 1000
        // rather than the 1024 used for the notes put the hits at other offsets within their
        // blocks.
        const auto played = clap.render (passes * loopSamples, 1000, { { 0, zumbelo::ClapEvent::Kind::parameter, 0, 1.0, seq } });
        EXPECT_LT (e2e::largestDifference (played, expected), 1.0e-6f);
    }
}

TEST (HostedClap, OddEventsAreIgnoredAndTheMultiEditionShowsAPortPerPad)
{
    {
        // Blocks outside activation are refused.
        zumbelo::ClapInstance clap (clapFile);
        std::vector<float> left (64), right (64);
        float* channels[] { left.data(), right.data() };
        EXPECT_FALSE (clap.process (channels, 2, 64, {})) << "before activate";
        ASSERT_TRUE (clap.activate (e2e::sampleRate, 64));
        EXPECT_TRUE (clap.process (channels, 2, 64, {}));
        // The buffers hold 64 samples, so the refusal has to come before anything is written.
        EXPECT_FALSE (clap.process (channels, 2, 65, {})) << "a block longer than activate allowed";
        clap.deactivate();
        EXPECT_FALSE (clap.process (channels, 2, 64, {})) << "after deactivate";
    }

    // Notes on keys outside 0 to 127, a parameter no plug-in has, values that are no numbers,
    // MIDI that is no channel message: the render is the kick's alone.
    const std::vector<zumbelo::ClapEvent> kick { { 17, zumbelo::ClapEvent::Kind::noteOn, 36, 100.0 / 127.0, 0 } };
    // Serves just to turn parameter indices into ids; it is never activated.
    zumbelo::ClapInstance ids (clapFile);
    // Keeps the kick and adds the odd events after it in rising sample order, as CLAP requires of
    // an event list.
    auto odd = kick;
    odd.push_back ({ 30, zumbelo::ClapEvent::Kind::noteOn, 200, 1.0, 0 });
    odd.push_back ({ 31, zumbelo::ClapEvent::Kind::noteOn, -5, 1.0, 0 });
    odd.push_back ({ 40, zumbelo::ClapEvent::Kind::parameter, 0, 0.5, 9999 });
    odd.push_back ({ 41, zumbelo::ClapEvent::Kind::parameter, 0, std::numeric_limits<double>::quiet_NaN(), ids.parameterId (19) });
    odd.push_back ({ 42, zumbelo::ClapEvent::Kind::parameter, 0, std::numeric_limits<double>::infinity(), ids.parameterId (0) });
    odd.push_back ({ 43, zumbelo::ClapEvent::Kind::midi, 0, 0.0, 0, -1, { 0x45, 0x10, 0x20 } });   // no status byte
    odd.push_back ({ 44, zumbelo::ClapEvent::Kind::midi, 0, 0.0, 0, -1, { 0xf0, 0x7e, 0x7f } });   // the start of a system message

    // A note for every channel (-1) is the same note.
    auto everyChannel = kick;
    everyChannel[0].channel = -1;

    juce::AudioBuffer<float> renders[3];

    // A fresh instance for each render, so that neither a ringing sound nor a changed parameter
    // carries over into the next.
    for (size_t i = 0; i < 3; ++i)
    {
        zumbelo::ClapInstance clap (clapFile);
        ASSERT_TRUE (clap.activate (e2e::sampleRate, 512));
        renders[i] = clap.render (4096, 512, i == 0 ? kick : i == 1 ? odd : everyChannel);
    }

    ASSERT_GT (e2e::peak (renders[0]), 0.1f);
    EXPECT_EQ (e2e::largestDifference (renders[0], renders[1]), 0.0f);
    EXPECT_EQ (e2e::largestDifference (renders[0], renders[2]), 0.0f);

    // Zumbelo Multi: Main and a stereo port per pad, named as its other formats name them.
    zumbelo::ClapInstance multi (multiClapFile);
    ASSERT_TRUE (multi.isValid()) << multi.error();
    const auto* ports = static_cast<const clap_plugin_audio_ports_t*> (multi.plugin->get_extension (multi.plugin, CLAP_EXT_AUDIO_PORTS));
    ASSERT_NE (ports, nullptr);
    // The flag selects inputs when true and outputs when false. The nine outputs are Main and
    // eight pads, so index 9 below is the first one out of range.
    EXPECT_EQ (ports->count (multi.plugin, true), 0u);
    ASSERT_EQ (ports->count (multi.plugin, false), 9u);

    clap_audio_port_info_t first {}, kickPort {};
    ASSERT_TRUE (ports->get (multi.plugin, 0, false, &first));
    ASSERT_TRUE (ports->get (multi.plugin, 1, false, &kickPort));
    EXPECT_STREQ (first.name, "Main");
    EXPECT_STREQ (kickPort.name, "Kick1");
    EXPECT_EQ (kickPort.channel_count, 2u);
    EXPECT_FALSE (ports->get (multi.plugin, 9, false, &first));
}

// Finds the end of the kick's sound in one instance, then checks in a second one when the ends of
// three notes are reported: a pad with a note id, a key without a pad and a note sent as raw MIDI.
TEST (HostedClap, EachNoteEndIsReportedOnceTheSoundOfItsKeyHasEnded)
{
    using Kind = zumbelo::ClapEvent::Kind;
    constexpr int block = 512;

    // The kick and its note-off alone, to find where its sound ends.
    zumbelo::ClapInstance alone (clapFile);
    ASSERT_TRUE (alone.activate (e2e::sampleRate, block));
    const auto kick = alone.render (96000, block, { { 17, Kind::noteOn, 36, 100.0 / 127.0, 0, 7 }, { 500, Kind::noteOff, 36, 0.0, 0, 7 } });
    int lastSound = kick.getNumSamples() - 1;

    // Compares with exact zero in both channels, so even the faintest tail still counts as sound.
    while (lastSound > 0 && kick.getSample (0, lastSound) == 0.0f && kick.getSample (1, lastSound) == 0.0f)
        --lastSound;

    // The lower bound shows that the kick was heard at all; the upper one leaves at least 6000
    // samples for its end to be reported.
    ASSERT_GT (lastSound, 1000);
    ASSERT_LT (lastSound, 90000) << "the kick must end within the render";

    // The kick (note id 7) and its note-off, a key no pad plays (id 8), and the snare as MIDI.
    zumbelo::ClapInstance clap (clapFile);
    ASSERT_TRUE (clap.activate (e2e::sampleRate, block));
    // Status 0x92 is a note-on on the third channel, here for key 38 at velocity 90. It gets no
    // note-off, yet its end is expected too, since that follows the sound.
    clap.render (96000, block, { { 17, Kind::noteOn, 36, 100.0 / 127.0, 0, 7 },
                                 { 500, Kind::noteOff, 36, 0.0, 0, 7 },
                                 { 1000, Kind::noteOn, 100, 1.0, 0, 8 },
                                 { 1100, Kind::midi, 0, 0.0, 0, -1, { 0x92, 38, 90 } } });

    std::vector<zumbelo::ClapReport> ends;

    for (const auto& report : clap.reports)
        if (report.type == CLAP_EVENT_NOTE_END)
            ends.push_back (report);

    // Exactly three, so a repeated report fails here. endOf may be asked only for a key that has a
    // report, because it dereferences what it finds.
    ASSERT_EQ (ends.size(), 3u);
    const auto endOf = [&ends] (int key) { return *std::find_if (ends.begin(), ends.end(), [key] (const auto& r) { return r.key == key; }); };

    EXPECT_EQ (endOf (100).noteId, 8);
    // The note at sample 1000 falls in the block from 512 to 1023, and its end is stamped with the
    // last sample of that block.
    EXPECT_EQ (endOf (100).sample, 1023) << "a key no pad plays ends in its own block";

    EXPECT_EQ (endOf (36).noteId, 7);
    EXPECT_GE (endOf (36).sample, lastSound) << "not before the kick's last sound";
    // Two blocks, 1024 samples, allow for the end being noticed and reported at block level rather
    // than on the exact sample.
    EXPECT_LT (endOf (36).sample, lastSound + 2 * block) << "soon after it";

    EXPECT_EQ (endOf (38).noteId, -1) << "a MIDI note has no id";
    EXPECT_GT (endOf (38).sample, 1100 + block);
}

// Tries hosts with different ways of running the plug-in's messages, then checks window sizes,
// scaling and refusals on one instance. The steps of the second part build on each other: the
// scale of 2 set early applies to the later sizes.
TEST (HostedClap, TheWindowOpensWhereTheHostRunsItsMessagesAtTheHostsScaleAndSizes)
{
    const struct { const char* name; zumbelo::ClapHostFeatures features; } hosts[] {
        { "fd and timer support", { true, true } },
        { "timer support alone", { false, true } },
        { "neither", { false, false } },
    };

    for (const auto& host : hosts)
    {
        SCOPED_TRACE (host.name);
        zumbelo::ClapInstance clap (clapFile, host.features);
        ASSERT_TRUE (clap.isValid()) << clap.error();
        const auto* gui = clap.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);

        // JUCE's descriptors are watched where the host can, else its timer dispatches.
        EXPECT_EQ (clap.descriptors.empty(), ! host.features.fdSupport);
        // A timer is expected only from the host that offers timers but no descriptors: 0, 1 and 0
        // for the three hosts in order.
        EXPECT_EQ (clap.timers.size(), host.features.fdSupport || ! host.features.timerSupport ? 0u : 1u);
        clap.runMainLoop();

        // With neither way to run its messages a window could not respond, so creating one has to
        // fail while audio still works.
        const auto opens = host.features.fdSupport || host.features.timerSupport;
        EXPECT_EQ (gui->create (clap.plugin, CLAP_WINDOW_API_X11, false), opens);

        if (opens)
            gui->destroy (clap.plugin);

        // It plays all the same.
        ASSERT_TRUE (clap.activate (e2e::sampleRate, 512));
        EXPECT_GT (e2e::peak (clap.render (4096, 512, { { 17, zumbelo::ClapEvent::Kind::noteOn, 36, 100.0 / 127.0, 0 } })), 0.1f);
    }

    zumbelo::ClapInstance clap (clapFile);
    const auto* gui = clap.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    EXPECT_TRUE (gui->is_api_supported (clap.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (clap.plugin, CLAP_WINDOW_API_X11, true)) << "floating";
    EXPECT_FALSE (gui->is_api_supported (clap.plugin, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui->create (clap.plugin, CLAP_WINDOW_API_WAYLAND, false));
    ASSERT_TRUE (gui->create (clap.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->create (clap.plugin, CLAP_WINDOW_API_X11, false)) << "a second window";

    const auto size = [&]
    {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui->get_size (clap.plugin, &width, &height));
        return std::pair (width, height);
    };

    EXPECT_EQ (size(), std::pair (997u, 159u)) << "the panel at 100 %";
    EXPECT_TRUE (gui->can_resize (clap.plugin));

    // The host's scale doubles every size; the window keeps to its steps within it.
    ASSERT_TRUE (gui->set_scale (clap.plugin, 2.0));
    // Twice 997 by 159.
    EXPECT_EQ (size(), std::pair (1994u, 318u));

    // At scale 2 this asks for 750 by 120. The 75 % step is 747.75 by 119.25, cut to 747 by 119
    // and doubled to 1494 by 238. adjust_size writes the result back into both variables.
    uint32_t width = 1500, height = 240;   // nearest to the 75 % step, at twice the pixels
    ASSERT_TRUE (gui->adjust_size (clap.plugin, &width, &height));
    EXPECT_EQ (std::pair (width, height), std::pair (1494u, 238u));
    ASSERT_TRUE (gui->set_size (clap.plugin, width, height));
    EXPECT_EQ (size(), std::pair (width, height));

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (clap.plugin, &hints));
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    // The tolerance leaves room for a ratio taken from whole pixels: 1494 / 238 is about 6.277,
    // against 6.270 for the full panel.
    EXPECT_NEAR ((double) hints.aspect_ratio_width / hints.aspect_ratio_height, 997.0 / 159.0, 0.02);

    // A factor that is too large and one that is not a number must both leave the earlier scale of
    // 2 in force, which the size check below confirms.
    EXPECT_FALSE (gui->set_scale (clap.plugin, 5.0));
    EXPECT_FALSE (gui->set_scale (clap.plugin, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ (size(), std::pair (width, height)) << "a refused scale changes nothing";
    EXPECT_TRUE (clap.resizeRequests.empty()) << "sizes the host set are not asked of it";

    const clap_window_t wayland { CLAP_WINDOW_API_WAYLAND, { nullptr } };
    // The window was created for X11, so a parent of another window system has to be refused.
    EXPECT_FALSE (gui->set_parent (clap.plugin, &wayland));

    // Runs the message loop while the window is open, so work queued by the sizing above is
    // handled before the window is destroyed.
    for (int i = 0; i < 5; ++i)
        clap.runMainLoop (2);

    gui->destroy (clap.plugin);
    EXPECT_FALSE (gui->get_size (clap.plugin, &width, &height)) << "no window after destroy";
}
