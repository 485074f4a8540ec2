// The audio thread's promises: no heap traffic inside processBlock once prepared, and no data
// race when the message thread changes pads, notes, kits and parameters while blocks render.

#include "AudioTestHelpers.h"
#include "SoundFiles.h"
#include "realtime/HeapCalls.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <random>
#include <thread>

using namespace testing_audio;

namespace
{
/** A busy block: every pad, some twice, and notes the kit has no pad for. */
juce::MidiBuffer denseBlock (int blockSize, int round)
{
    juce::MidiBuffer midi;

    for (size_t k = 0; k < ZumbeloProcessor::numPads; ++k)
    {
        const auto note = DrumMachine::defaultPadNote[k];
        const auto position = (int) ((k * 13 + (size_t) round * 7) % (size_t) blockSize);
        midi.addEvent (juce::MidiMessage::noteOn (1 + (int) k, note, (juce::uint8) (60 + k * 8)), position);
        midi.addEvent (juce::MidiMessage::noteOff (1 + (int) k, note), std::min (blockSize - 1, position + 5));
    }

    midi.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 9);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 11);
    return midi;
}

/** Renders busy stereo blocks on a thread of its own, as a host's audio thread does, until
    stopped; counts them and notes whether any sample was not finite. */
class BlocksOnAnotherThread
{
public:
    BlocksOnAnotherThread (ZumbeloProcessor& synth, int blockSize)
        : thread ([this, &synth, blockSize]
          {
              juce::AudioBuffer<float> buffer (2, blockSize);

              for (int round = 0; running.load(); ++round)
              {
                  auto midi = denseBlock (blockSize, round);
                  synth.processBlock (buffer, midi);

                  if (! std::isfinite (buffer.getMagnitude (0, blockSize)))
                      finite = false;

                  blocks.fetch_add (1);
              }
          })
    {
    }

    ~BlocksOnAnotherThread()   { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> running { true }, finite { true };
    std::atomic<int> blocks { 0 };

private:
    std::thread thread;   // last, so that it starts after the counters exist
};
}

#if ZUMBELO_COUNT_ALLOCATIONS
namespace
{
using HeapCalls = heap_calls::Counts;

/** Renders one block, counting the allocations and frees made on this thread meanwhile. */
HeapCalls heapCallsDuring (ZumbeloProcessor& synth, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    return heap_calls::during ([&] { synth.processBlock (buffer, midi); });
}
} // namespace

TEST (Realtime, ProcessBlockNeverTouchesTheHeap)
{
    constexpr int blockSize = 128;
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> block (2, blockSize), longBlock (2, 5 * blockSize + 17);
    const std::array<const char*, 7> switches { "hpf", "lpf", "rev", "ef3", "ef4", "ef5", "ef6" };

    for (int round = 0; round < 400; ++round)
    {
        // Changes made between blocks, as a host or the editor would make them.
        setParameter (synth, "pitch" + juce::String (round % 8 + 1), (float) (round % 13 - 6));
        setParameter (synth, switches[(size_t) round % switches.size()], (float) ((round / 7) % 2));
        setParameter (synth, "high", (float) (50 + round * 40));
        setParameter (synth, "notch", (float) (10000 - round * 20));

        if (round % 5 == 0)
            synth.keyboardState.noteOn (1, 36 + round % 17, 0.2f);

        if (round % 5 == 3)
            synth.keyboardState.allNotesOff (1);

        auto midi = denseBlock (blockSize, round);
        auto& buffer = round % 50 == 49 ? longBlock : block;

        const auto heap = heapCallsDuring (synth, buffer, midi);
        ASSERT_EQ (heap.allocations, 0) << "round " << round;
        ASSERT_EQ (heap.releases, 0) << "round " << round;
    }

    EXPECT_GT (block.getMagnitude (0, blockSize), 0.0f);
}

TEST (Realtime, ProcessBlockNeverTouchesTheHeapWhileThePadsAreShaped)
{
    // A recipe kit: every decay moved is made again on the remaker's thread, and installed
    // while blocks play.
    constexpr int blockSize = 128;
    ZumbeloProcessor synth;
    synth.machine().chooseFactoryKit (3);
    synth.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);

    for (int round = 0; round < 400; ++round)
    {
        const auto pad = juce::String (round % 8 + 1);
        setParameter (synth, "decay" + pad, (float) (round * 37 % 201));
        setParameter (synth, "tone" + pad, (float) (round * 53 % 201 - 100));
        setParameter (synth, "vsens" + pad, (float) (round * 29 % 101));

        if (round % 50 == 25)
        {
            synth.machine().setPadReversed (round % 8, round % 100 == 25);
            synth.machine().setPadLayerOrder (round % 8, round % 100 == 25 ? LayerOrder::random : LayerOrder::inTurn);
        }

        auto midi = denseBlock (blockSize, round);
        const auto heap = heapCallsDuring (synth, block, midi);
        ASSERT_EQ (heap.allocations, 0) << "round " << round;
        ASSERT_EQ (heap.releases, 0) << "round " << round;
    }

    EXPECT_GT (block.getMagnitude (0, blockSize), 0.0f);
}

TEST (Realtime, TheSequencerNeverTouchesTheHeapWhilePatternsAreEdited)
{
    constexpr int blockSize = 256;
    constexpr double rate = 48000.0;

    // A looping transport at a fast tempo, for every step of every pad to sound in ratchets.
    struct LoopingHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setIsLooping (true);
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 0.1, 2.1 });
            info.setBpm (280.0);
            info.setPpqPosition (0.1 + std::fmod ((double) sample * 280.0 / (60.0 * rate), 2.0));
            return info;
        }

        juce::int64 sample = 0;
    } head;

    ZumbeloProcessor synth;
    synth.setPlayHead (&head);
    synth.prepareToPlay (rate, blockSize);

    Pattern dense;
    dense.stepLength = StepLength::thirtySecond;

    for (auto& row : dense.rows)
        for (auto& step : row.steps)
            step = { 100, Step::maxRatchets, 90 };

    dense.humanize = { Pattern::maxVelocitySpread, Pattern::maxTimingSpread, 3 };   // hits held across blocks
    synth.engine.patterns.store (0, dense);
    setParameter (synth, "seq", 1.0f);
    juce::AudioBuffer<float> block (2, blockSize);

    for (int round = 0; round < 400; ++round)
    {
        // Edits made between blocks, as the window makes them.
        synth.engine.patterns.storeStep (0, round % 8, round % 64, { round % 2 == 0 ? 0 : 127, 1 + round % 4, 100 });
        setParameter (synth, "pattern", (float) (1 + (round / 100) % 2));

        // From round 200 a chain of patterns 1 and 2, edited between blocks as its view edits it.
        Chain chain;
        chain.size = 1 + round % Chain::maxEntries;
        chain.loops = round % 3 != 0;

        for (int i = 0; i < chain.size; ++i)
            chain.entries[(size_t) i] = { i % 2, 1 + (round + i) % 3 };

        synth.engine.chain.store (chain);
        setParameter (synth, "chain", round >= 200 ? 1.0f : 0.0f);

        juce::MidiBuffer midi;
        const auto heap = heapCallsDuring (synth, block, midi);
        head.sample += blockSize;
        ASSERT_EQ (heap.allocations, 0) << "round " << round;
        ASSERT_EQ (heap.releases, 0) << "round " << round;
    }

    EXPECT_GT (block.getMagnitude (0, blockSize), 0.0f);
    synth.setPlayHead (nullptr);
}

TEST (Realtime, TheMultiEditionNeverTouchesTheHeapAsOutputsAndThePadsChoicesComeAndGo)
{
    constexpr int blockSize = 128, numOutputs = ZumbeloProcessor::numPads + 1;
    ZumbeloProcessor synth (ZumbeloProcessor::Edition::multiOutput);
    synth.prepareToPlay (48000.0, blockSize);
    setParameter (synth, "rev", 1.0f);
    setParameter (synth, "ef4", 1.0f);

    juce::AudioBuffer<float> block (2 * numOutputs, blockSize);

    for (int round = 0; round < 200; ++round)
    {
        // A host enables a new set of outputs between blocks, and hands over a buffer that
        // matches it, or, now and then, one that still has the old size.
        juce::AudioProcessor::BusesLayout layout;

        for (int bus = 0; bus < numOutputs; ++bus)
            layout.outputBuses.add (((round * 37) >> bus) % 2 != 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());

        const auto previous = synth.getTotalNumOutputChannels();
        ASSERT_TRUE (synth.setBusesLayout (layout));

        // And the window sends a pad to Auto, Main or its own output.
        synth.machine().setPadOutput (round % ZumbeloProcessor::numPads, (PadOutput) ((round / 3) % 3));
        const auto channels = round % 7 == 6 ? previous : synth.getTotalNumOutputChannels();
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, blockSize);
        auto midi = denseBlock (blockSize, round);

        const auto heap = heapCallsDuring (synth, view, midi);
        ASSERT_EQ (heap.allocations, 0) << "round " << round;
        ASSERT_EQ (heap.releases, 0) << "round " << round;
    }
}
TEST (Realtime, ProcessBlockNeverTouchesTheHeapWhileAPadsSampleIsReplaced)
{
    constexpr int blockSize = 128;
    sound_files::ScopedHome home;
    const std::array<juce::File, 2> files { sound_files::writeTone (home.folder.getChildFile ("a.wav"), 200.0, 0.5, 44100.0, 2),
                                            sound_files::writeTone (home.folder.getChildFile ("b.flac"), 300.0, 0.5, 48000.0) };
    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    int replaced = 0;

    for (int round = 0; round < 3000; ++round)
    {
        // The message thread's part, between blocks: a new file for pad 2 now and then, and the
        // loader's results shown and the replaced sounds freed. The loader installs on its own
        // thread, while blocks render.
        if (round % 40 == 0)
            synth.machine().loadPadSample (1, files[(size_t) (round / 40) % files.size()]);

        if (round % 40 == 39)
        {
            ASSERT_TRUE (synth.machine().waitForPadSounds (10000));
            synth.machine().showLoadedSounds();
            replaced += synth.machine().kit().pads[1].name == files[(size_t) (round / 40) % files.size()].getFileNameWithoutExtension() ? 1 : 0;
        }

        auto midi = denseBlock (blockSize, round);
        const auto heap = heapCallsDuring (synth, block, midi);
        ASSERT_EQ (heap.allocations, 0) << "round " << round;
        ASSERT_EQ (heap.releases, 0) << "round " << round;
    }

    EXPECT_EQ (replaced, 3000 / 40);   // every file really was exchanged under the blocks
}

namespace
{
/** The page faults this thread has taken: its first write to a fresh page is one. */
long pageFaultsOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
} // namespace

TEST (Realtime, AReverbSwitchedOnOutsideTheAudioThreadPlaysWithoutWaitingForMemory)
{
    constexpr int blockSize = 128, blocksToCount = 100;
    const juce::StringArray reverbSwitches { "rev", "ef3", "ef4", "ef5", "ef6" };

    // Every effect played once beforehand, so that the program's code and the kit's frames
    // are mapped before anything is counted.
    {
        ZumbeloProcessor warm;
        warm.prepareToPlay (48000.0, blockSize);

        for (const auto& id : reverbSwitches)
            setParameter (warm, id, 1.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int round = 0; round < 50; ++round)
        {
            auto midi = denseBlock (blockSize, round);
            warm.processBlock (buffer, midi);
        }
    }

    ZumbeloProcessor synth;
    synth.prepareToPlay (48000.0, blockSize);
    std::atomic<int> stage { 0 };   // 1: the audio thread has played; 2: the reverbs are on
    long faultsWithReverbs = -1;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        const auto play = [&] (int rounds)
        {
            for (int round = 0; round < rounds; ++round)
            {
                auto midi = denseBlock (blockSize, round);
                synth.processBlock (buffer, midi);
            }
        };

        play (50);
        stage = 1;

        while (stage.load() != 2)
            std::this_thread::yield();

        const auto before = pageFaultsOfThisThread();
        play (blocksToCount);
        faultsWithReverbs = pageFaultsOfThisThread() - before;
    });

    while (stage.load() != 1)
        std::this_thread::yield();

    // This thread is the message thread: switching a reverb on here readies its memory.
    for (const auto& id : reverbSwitches)
        setParameter (synth, id, 1.0f);

    stage = 2;
    audio.join();

    EXPECT_EQ (faultsWithReverbs, 0);
}
#endif

TEST (Realtime, MessageThreadChangesWhileBlocksRender)
{
    constexpr int blockSize = 256;
    ZumbeloProcessor synth;
    synth.prepareToPlay (44100.0, blockSize);
    BlocksOnAnotherThread audio (synth, blockSize);

    // This thread is the message thread: it owns the pad buttons, edits the kit and the pads,
    // and undoes and redoes the edits.
    // Each step waits for a block to have rendered since the one before, so that the changes
    // land between blocks however fast either side runs.
    std::mt19937 random (7);
    const auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    auto awaitBlock = [&audio, previous = 0] () mutable
    {
        while (audio.blocks.load() == previous)
            std::this_thread::yield();

        previous = audio.blocks.load();
    };

    for (int step = 0; step < 300; ++step)
    {
        awaitBlock();
        const auto pad = pick (1, 8);
        setParameter (synth, "pitch" + juce::String (pad), (float) pick (-6, 6));
        setParameter (synth, "vol" + juce::String (pad), (float) pick (0, 100) / 100.0f);
        setParameter (synth, "ef" + juce::String (pick (3, 6)), (float) pick (0, 1));
        setParameter (synth, "rev", (float) pick (0, 1));
        setParameter (synth, "hpf", (float) pick (0, 1));
        setParameter (synth, "high", (float) pick (50, 20000));
        synth.keyboardState.noteOn (1, pick (36, 52), 0.2f);

        // The pads shaped: a decay the remaker's thread makes again, a pad turned round here.
        setParameter (synth, "decay" + juce::String (pad), (float) pick (0, 200));
        setParameter (synth, "tone" + juce::String (pad), (float) pick (-100, 100));
        setParameter (synth, "vsens" + juce::String (pad), (float) pick (0, 100));

        if (step % 7 == 0)
        {
            synth.machine().setPadReversed (pad - 1, pick (0, 1) == 1);
            synth.machine().setPadLayerOrder (pad - 1, pick (0, 1) == 1 ? LayerOrder::random : LayerOrder::inTurn);
        }

        if (step % 3 == 0)
            synth.machine().setPadNote (pad - 1, pick (36, 48));

        // The sequencer on its own clock, its pattern edited as the STEPS strip edits it, and
        // the playing step read as the strip's timer reads it.
        if (step % 5 == 0)
        {
            synth.machine().playClock (pick (0, 3) > 0);
            synth.machine().patterns().setTempo (pick (60, 300));
            auto pattern = synth.machine().patterns().pattern (0);
            pattern.rows[(size_t) pad - 1].steps[(size_t) pick (0, 15)] = { pick (0, 127), pick (1, 4), pick (1, 100) };
            pattern.swing = pick (50, 75);
            synth.machine().patterns().edit (0, pattern, "pattern");
            [[maybe_unused]] const auto playing = synth.machine().playingPosition();

            // And its chain, played now and then.
            Chain chain;
            chain.size = pick (0, 4);

            for (int i = 0; i < chain.size; ++i)
                chain.entries[(size_t) i] = { pick (0, 1), pick (1, 2) };

            synth.machine().patterns().editChain (chain, "chain");
            setParameter (synth, "chain", (float) pick (0, 1));
        }

        // The same kit again (its sounds rebuilt from what the pads hold), and now and then
        // another kit, decoded while blocks render.
        if (step % 25 == 0)
            synth.machine().chooseFactoryKit (step % 100 == 50 ? 3 : 2);

        // Edits taken back and done again: kits restored, sounds remade, notes and steps moved.
        if (step % 4 == 0)
            synth.machine().history().undo();
        else if (step % 9 == 0)
            synth.machine().history().redo();
    }

    audio.stop();
    EXPECT_TRUE (audio.finite.load());
    EXPECT_GT (audio.blocks.load(), 10);
}

namespace juce
{
// JUCE's own message pump on Linux: dispatches one message, or returns false when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void dispatchMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace

TEST (Realtime, MessageThreadOpensWindowsWhileAnotherThreadRestoresStates)
{
    // A host may restore a project on a thread of its own while the window is open: the window
    // hears of it through the message loop and reads the processor's texts there, so that no
    // component is touched off this thread.
    ZumbeloProcessor synth;
    synth.prepareToPlay (44100.0, 256);

    std::array<juce::MemoryBlock, 2> states;
    std::array<juce::String, 2> kitNames;
    synth.getStateInformation (states[0]);
    kitNames[0] = synth.machine().panelTexts().kitName;
    synth.machine().chooseFactoryKit (17);
    synth.machine().setPadNote (1, 60);
    synth.getStateInformation (states[1]);
    kitNames[1] = synth.machine().panelTexts().kitName;
    ASSERT_NE (kitNames[0], kitNames[1]);

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread restorer ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            const auto& state = states[(size_t) (i % 2)];
            synth.setStateInformation (state.getData(), (int) state.getSize());
            restores.fetch_add (1);
        }
    });

    // Edits, and their undos, while the restores clear the history from under them.
    for (int round = 0; round < 12; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (synth.createEditor());
        synth.machine().setChokeGroup (round % 8, 1 + round % 4);
        synth.machine().patterns().setTempo (100.0 + round);
        dispatchMessages();
        synth.machine().history().undo();
        synth.machine().history().redo();
        editor.reset();
    }

    while (restores.load() < 4)
        std::this_thread::yield();

    stop = true;
    restorer.join();
    dispatchMessages();

    const auto shown = synth.machine().panelTexts().kitName;
    EXPECT_TRUE (shown == kitNames[0] || shown == kitNames[1]) << shown;
}

TEST (Realtime, OutputsEnabledWhileBlocksRender)
{
    // Hosts are asked to change the outputs between blocks, but some do it while blocks render.
    constexpr int blockSize = 256, numOutputs = ZumbeloProcessor::numPads + 1;
    ZumbeloProcessor synth (ZumbeloProcessor::Edition::multiOutput);
    synth.prepareToPlay (44100.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2 * numOutputs, blockSize);

        for (int round = 0; running.load(); ++round)
        {
            // The buffer has the size of some layout, not always the current one.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2 * (1 + round % numOutputs), blockSize);
            auto midi = denseBlock (blockSize, round);
            synth.processBlock (view, midi);

            for (int ch = 0; ch < view.getNumChannels(); ++ch)
                if (! std::isfinite (view.getMagnitude (ch, 0, blockSize)))
                    finite = false;

            blocks.fetch_add (1);
        }
    });

    std::mt19937 random (11);

    while (blocks.load() < 300)
    {
        juce::AudioProcessor::BusesLayout layout;

        for (int bus = 0; bus < numOutputs; ++bus)
            layout.outputBuses.add (random() % 2 != 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());

        EXPECT_TRUE (synth.setBusesLayout (layout));
    }

    running = false;
    audio.join();

    EXPECT_TRUE (finite.load());
}

TEST (Realtime, MessageThreadLoadsSamplesWhileBlocksRender)
{
    constexpr int blockSize = 256;
    sound_files::ScopedHome home;
    const std::array<juce::File, 2> files { sound_files::writeTone (home.folder.getChildFile ("a.wav"), 200.0, 0.3),
                                            sound_files::writeTone (home.folder.getChildFile ("b.flac"), 300.0, 0.3, 48000.0, 2) };
    ZumbeloProcessor synth;
    synth.prepareToPlay (44100.0, blockSize);
    BlocksOnAnotherThread audio (synth, blockSize);

    // This thread is the message thread; the pad loader's thread installs what it decoded while
    // blocks render, and a restore waits for it.
    for (int step = 0; step < 60; ++step)
    {
        const auto pad = step % ZumbeloProcessor::numPads;
        synth.machine().loadPadSample (pad, files[(size_t) step % files.size()]);

        if (step % 7 == 3)
            synth.machine().resetPadToKit ((pad + 3) % ZumbeloProcessor::numPads);

        if (step % 10 == 9)
        {
            juce::MemoryBlock state;
            synth.getStateInformation (state);
            synth.setStateInformation (state.getData(), (int) state.getSize());
        }

        synth.machine().showLoadedSounds();
    }

    // After all that, a load still lands.
    synth.machine().loadPadSample (7, files[0]);
    EXPECT_TRUE (synth.machine().waitForPadSounds (20000));
    synth.machine().showLoadedSounds();
    audio.stop();

    EXPECT_TRUE (audio.finite.load());
    EXPECT_FALSE (synth.machine().padSourceOf (7).isKit());
}
