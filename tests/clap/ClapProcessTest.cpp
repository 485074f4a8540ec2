// The CLAP edition in a host of our own that plays blocks on an audio thread of its own: the
// thread rules under ThreadSanitizer, no heap calls in process, automation on its sample, and
// loading and unloading it many times over.

#include "ClapHost.h"
#include "realtime/HeapCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
const juce::File clapFile (ZUMBELO_CLAP);
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Kind = zumbelo::ClapEvent::Kind;

float peak (const juce::AudioBuffer<float>& audio)
{
    return audio.getMagnitude (0, audio.getNumSamples());
}

/** The events of a busy block, with the ids the plug-in gives its parameters: notes on every
    pad's key (as CLAP notes and as MIDI), and automation of a volume and a pitch. */
std::vector<zumbelo::ClapEvent> busyBlock (const zumbelo::ClapInstance& clap, int round)
{
    const auto vol1 = clap.parameterId (19), pitch2 = clap.parameterId (2);
    // Round 0 sets the volume to 0.2 and the pitch to -2.0, round 6 to 0.8 and -1.0. The last
    // event falls on sample 511, the end of a 512-sample block.
    std::vector<zumbelo::ClapEvent> events { { 0, Kind::parameter, 0, 0.2 + 0.1 * (round % 7), vol1 },
                                             { 17, Kind::parameter, 0, (double) (round % 5) - 2.0, pitch2 },
                                             { 511, Kind::parameter, 0, 0.8, vol1 } };

    for (int pad = 0; pad < 8; ++pad)
    {
        // The notes spread over the block and move 7 samples later each round, wrapping at its
        // end: in round 20 pad 0 plays at 140, but pad 7 at 567 % 512 = 55.
        const auto sample = (pad * 61 + round * 7) % blockSize;
        const auto key = 36 + pad;

        // Even pads go as CLAP notes, with a number (round * 8 + pad) that no other note of the
        // run has. Odd pads go as MIDI note-ons, velocities 50 to 110.
        if (pad % 2 == 0)
            events.push_back ({ sample, Kind::noteOn, key, 0.3 + 0.08 * pad, 0, round * 8 + pad });
        else
            events.push_back ({ sample, Kind::midi, 0, 0.0, 0, -1, { 0x90, (uint8_t) key, (uint8_t) (40 + 10 * pad) } });
    }

    // CLAP wants a block's events in sample order, which the event at 511 and the wrapped notes
    // break.
    std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return events;
}

// A transport that rolls at 120 bpm in 4/4, with the song position worked out from the samples
// played so far.
clap_event_transport_t playingAt (juce::int64 sample)
{
    clap_event_transport_t t {};
    t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    t.tempo = 120.0;
    // At 48000 Hz and 120 bpm a beat lasts 24000 samples, so sample 12000 is half a beat, stored
    // as fixed point. The 24000 has to follow any change of sampleRate or the tempo.
    t.song_pos_beats = (clap_beattime) std::llround ((double) sample / 24000.0 * (double) CLAP_BEATTIME_FACTOR);
    t.tsig_num = t.tsig_denom = 4;
    return t;
}
} // namespace

TEST (ClapProcess, TheAudioThreadPlaysWhileTheMainThreadSavesLoadsAndReadsParameters)
{
    zumbelo::ClapInstance clap (clapFile);
    ASSERT_TRUE (clap.isValid()) << clap.error();
    ASSERT_TRUE (clap.activate (sampleRate, blockSize));
    const auto saved = clap.saveState();
    const auto seq = clap.parameterId (36);

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    // Not atomic: only the audio thread writes it, and the main thread reads it after the join.
    float loudest = 0.0f;

    std::thread audio ([&]
    {
        // The thread takes the audio role before its first process call; the main thread takes it
        // back once this one has ended.
        clap.audioThread = std::this_thread::get_id();
        juce::AudioBuffer<float> out (2, blockSize);

        // Plays for as long as the main thread is busy, and at least 50 blocks even if that
        // finishes early.
        for (int round = 0; playing || round < 50; ++round, ++blocks)
        {
            auto events = busyBlock (clap, round);
            // Switches between 1.0 for 20 rounds and 0.0 for the next 20, so 50 blocks meet both
            // values. Appended after busyBlock has sorted its events, it needs the second sort; a
            // stable one keeps events on the same sample in their order.
            events.push_back ({ 100, Kind::parameter, 0, round % 40 < 20 ? 1.0 : 0.0, seq });
            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

            const auto transport = playingAt ((juce::int64) round * blockSize);
            ASSERT_TRUE (clap.process (out.getArrayOfWritePointers(), 2, blockSize, events, &transport));
            loudest = std::max (loudest, peak (out));
        }

        // CLAP wants processing stopped on the audio thread, so it happens here and not after the
        // join.
        clap.stopProcessing();
    });

    // What a host's main thread does meanwhile: saves and restores the project, shows values.
    for (int i = 0; i < 20; ++i)
    {
        const auto state = clap.saveState();
        // Even turns go back to the state from before playing, odd turns load the one just saved.
        EXPECT_TRUE (clap.loadState (i % 2 == 0 ? saved : state));

        for (uint32_t p = 0; p < clap.params()->count (clap.plugin); ++p)
        {
            double value = 0.0;
            char text[64] {};
            const auto id = clap.parameterId (p);
            ASSERT_TRUE (clap.params()->get_value (clap.plugin, id, &value));
            ASSERT_TRUE (clap.params()->value_to_text (clap.plugin, id, value, text, sizeof (text)));
        }

        clap.runMainLoop (1);
    }

    // The order matters: the flag ends the loop, the join waits for the last block, and only then
    // may this thread take the audio role and read the results.
    playing = false;
    audio.join();
    clap.audioThread = std::this_thread::get_id();

    EXPECT_GE (blocks.load(), 50);
    EXPECT_GT (loudest, 0.05f);
}

#if ZUMBELO_COUNT_ALLOCATIONS
TEST (ClapProcess, ProcessNeverTouchesTheHeapWithNotesAutomationAndTransport)
{
    // The volatile pointer keeps the compiler from removing the malloc and free pair. Without this
    // check, a counter that sees nothing would let the zeros below pass.
    static void* volatile kept = nullptr;
    ASSERT_EQ (heap_calls::during ([] { kept = std::malloc (16); std::free (kept); }).allocations, 1) << "the counting itself works";

    zumbelo::ClapInstance clap (clapFile);
    ASSERT_TRUE (clap.activate (sampleRate, blockSize));
    // The test calls the plug-in's process directly, so it also has to start processing itself.
    ASSERT_TRUE (clap.plugin->start_processing (clap.plugin));

    size_t numReported = 0;
    // Counts the events the plug-in sends and stores none, so the host's side allocates nothing
    // inside the counted call. The lambda captures nothing, as it must to become a C function
    // pointer; the count travels through ctx.
    const clap_output_events_t output { &numReported, [] (const clap_output_events_t* list, const clap_event_header_t*)
    {
        ++*static_cast<size_t*> (list->ctx);
        return true;
    } };

    juce::AudioBuffer<float> out (2, blockSize);
    clap_audio_buffer_t port { const_cast<float**> (out.getArrayOfWritePointers()), nullptr, 2, 0, 0 };

    for (int round = 0; round < 300; ++round)
    {
        // The host's side of the block is made before the count starts.
        const zumbelo::ClapInputEvents events (busyBlock (clap, round));
        const auto transport = playingAt ((juce::int64) round * blockSize);
        // No steady time (-1), no audio input and one stereo output.
        const clap_process_t process { -1, (uint32_t) blockSize, &transport, nullptr, &port, 0, 1, &events.input, &output };

        const auto heap = heap_calls::during ([&] { clap.plugin->process (clap.plugin, &process); });
        ASSERT_EQ (heap.allocations, 0) << "round " << round;
        ASSERT_EQ (heap.releases, 0) << "round " << round;
    }

    EXPECT_GT (numReported, 0u) << "note ends were reported";
    EXPECT_GT (peak (out), 0.0f);
    clap.stopProcessing();
}
#endif

TEST (ClapProcess, AutomationChangesTheOutputFromItsOwnSampleOn)
{
    // Plays one note over three blocks, in a new instance each time so that no state carries over.
    // Without a changeAt it gives the reference; otherwise the volume drops to 0 that many samples
    // into the second block.
    const auto render = [] (std::optional<int> changeAt)
    {
        zumbelo::ClapInstance clap (clapFile);
        EXPECT_TRUE (clap.activate (sampleRate, blockSize));
        std::vector<zumbelo::ClapEvent> events { { 0, Kind::noteOn, 36, 1.0, 0 } };

        if (changeAt.has_value())
            events.push_back ({ blockSize + *changeAt, Kind::parameter, 0, 0.0, clap.parameterId (19) });   // vol1 to 0

        return clap.render (3 * blockSize, blockSize, events);
    };

    const auto unchanged = render ({});

    // The first sample of a block, one inside it and the last.
    for (const auto offset : { 0, 17, 511 })
    {
        SCOPED_TRACE (offset);
        const auto changed = render (offset);
        int firstDifference = -1;

        for (int i = 0; i < changed.getNumSamples() && firstDifference < 0; ++i)
            if (changed.getSample (0, i) != unchanged.getSample (0, i))
                firstDifference = i;

        // The samples are compared exactly: for offset 17 all up to 528 must equal the reference,
        // and 529 must be the first to differ. An earlier or later change both fail.
        EXPECT_EQ (firstDifference, blockSize + offset);
    }
}

TEST (ClapProcess, LoadingPlayingAndUnloadingItAHundredTimesLeavesNoThreadBehind)
{
    // Linux keeps one folder per thread of the process in /proc/self/task.
    const auto threads = []
    {
        int count = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
            count += entry.isDirectory() ? 1 : 0;

        return count;
    };

    // The first load may start what stays for the process (none of it the plug-in's).
    {
        zumbelo::ClapInstance clap (clapFile);
        ASSERT_TRUE (clap.activate (sampleRate, blockSize));
        clap.render (4 * blockSize, blockSize, { { 0, Kind::noteOn, 36, 1.0, 0 } });
    }

    // Counted after the block above has closed, so that its instance is already gone.
    const auto before = threads();

    for (int i = 0; i < 100; ++i)
    {
        zumbelo::ClapInstance clap (clapFile);
        ASSERT_TRUE (clap.isValid()) << clap.error();
        ASSERT_TRUE (clap.activate (sampleRate, blockSize));
        // The turn number serves as the round, so the notes and values vary between loads.
        ASSERT_GT (peak (clap.render (4 * blockSize, blockSize, busyBlock (clap, i))), 0.0f);
    }

    EXPECT_EQ (threads(), before);
}
