#pragma once

// The engine: pad sounds and their voices, the pads' synthesisers, the effect tracks and the
// rendering of a block. Rendering runs on the audio thread; sounds are built elsewhere.

#include "PadEvents.h"
#include "PadSynthesiser.h"
#include "Sequencer.h"
#include "SequencerClock.h"
#include "LaneFilter.h"
#include "TrackReverbs.h"
#include "PluginParameters.h"
#include "model/Pad.h"

#include <array>
#include <atomic>
#include <thread>

/** Renders a block: eight pads, each its own synthesiser, pads 2 to 5 through optional effect
    tracks (high-pass, low-pass, reverb), mixed to one stereo pair or, pad by pad, to pairs of
    their own.

    Whatever starts a pad is a Trigger: the note map makes one of every MIDI note-on for each pad
    on its note (PadEvents), and the sequencer one of every step that plays (Sequencer). Each block reads the pads' settings once (PadSnapshot), and each
    pad plays its triggers and the MIDI its voices follow on their very samples.

    prepare() runs while no block renders; render() runs on the audio thread and neither
    allocates nor frees. The engine reads the parameters' mirrors and the pads' notes as atomics.
*/
class DrumEngine
{
public:
    static constexpr int numPads = PluginParameters::numPads;
    static constexpr int numTracks = PluginParameters::numTracks;
    static constexpr int minPitch = Pad::minPitch, maxPitch = Pad::maxPitch;
    static constexpr int reservedMidiBytes = 32 * 1024;
    static constexpr int maxEventsPerBlock = 8192;   // triggers, chokes and MIDI messages

    explicit DrumEngine (const PluginParameters&);

    void prepare (double sampleRate, int maxBlockSize);

    using TrackFlags = std::array<bool, numTracks>;

    /** Has the system provide the reverb memory of the tracks that can now play their reverb,
        so that its first blocks do not wait for pages; for a switch that changed. A block may be
        rendering. On the thread that renders blocks (automation a host applies there) it does
        nothing: the pages come as the reverb first writes them. */
    void provideReverbMemory (const TrackFlags& playable) const noexcept;

    bool isPrepared() const noexcept   { return preparedBlockSize > 0; }
    double getSampleRate() const noexcept   { return sampleRate; }

    /** Where each pad is heard: the first of the (up to two) output channels it adds to, or
        unheard. Pads that name the same channel are mixed there. */
    static constexpr int unheard = -1;
    using PadChannels = std::array<int, numPads>;
    static constexpr PadChannels allOnFirstPair { 0, 0, 0, 0, 0, 0, 0, 0 };

    /** Adds the block's notes, and the sequencer's steps while it is on, at the pads' volumes
        and pitches to the output, which the caller has cleared, each pad to its channels, and
        applies the master level to every channel pair. The transport is where the host's stands
        as the block starts; only the sequencer reads it. */
    void render (juce::AudioBuffer<float>& output, const juce::MidiBuffer& notes,
                 const PadChannels& channels = allOnFirstPair, const Transport& transport = {});

    /** The pads' settings as a block reads them. */
    PadEvents::Snapshot snapshot() const noexcept;

    /** Whether a pad on this note still sounds. Audio thread, between renders. */
    bool isNoteSounding (int note) const noexcept;

    std::array<PadSynthesiser, numPads> synth;

    static constexpr int noChokeGroup = Pad::noChokeGroup, numChokeGroups = Pad::numChokeGroups;

    /** What the audio thread reads of each pad besides its parameters, mirrored from the kit
        (model/Pad) by the loaded kit (machine/LoadedKit): the note its sound answers to, its
        choke group (noChokeGroup, or 1 to numChokeGroups; a note-on of a pad fades out the other
        pads of its group), the order it plays equal layers in, and the output it plays on, which
        the processor reads. The engine writes the pitch the pad's latest note started at, which a
        rebuilt sound starts from. */
    struct LivePad
    {
        std::atomic<int> note { 0 }, chokeGroup { noChokeGroup }, appliedPitch { 0 };
        std::atomic<LayerOrder> layerOrder { LayerOrder::inTurn };
        std::atomic<PadOutput> output { PadOutput::automatic };
    };

    std::array<LivePad, numPads> livePads;

    /** The patterns: any thread writes them, the rendering thread reads them. The parameters
        say whether the sequencer plays and which pattern; one chosen while another plays takes
        over at the next bar. */
    PatternStore patterns;

    /** The chain of patterns, which plays in place of the pattern chosen while the parameter
        chain is on: any thread writes it, the rendering thread reads it. */
    ChainStore chain;

    /** The sequencer's own transport, which plays wherever the host's does not. */
    SequencerClock clock;

    /** The sixteen notes below the pads' range choose a pattern while the sequencer plays, as
        the pattern parameter does: this note the first, the next the second, and so on. The
        later of a note and a change of the parameter wins. */
    static constexpr int firstPatternNote = 20;

    /** Whether a track's effects stop working once its input is silent and its tail has died
        away below -120 dBFS, until its input sounds again. Tests switch it off to measure what
        that changes; it is set while no block renders. */
    bool effectsSleep = true;

    /** Where the sequence stands, for the window: the pattern that plays (-1 while stopped), the
        position the last block ended at and where the pattern's first step lies, in quarter
        notes, and the chain entry that plays (-1 where none does). The rendering thread writes
        them after each block; playingPosition() gives the step. */
    struct PlayingPosition
    {
        std::atomic<int> pattern { -1 }, entry { -1 };
        std::atomic<double> ppq { 0.0 }, origin { 0.0 };
    };

    PlayingPosition playing;

    /** The pattern that plays and its step, or -1 each while the sequencer is stopped. Any thread. */
    Sequencer::Position playingPosition() const noexcept;

private:
    struct TrackSettings
    {
        bool highPass = false, lowPass = false, reverb = false;
    };

    void renderPiece (juce::AudioBuffer<float>& output, int start, int numSamples, const PadChannels&);
    void pointPadsAt (juce::AudioBuffer<float>& output, int start, int numSamples, const PadChannels&);
    void renderTracks (const lanes::Flags& withEffects, const TrackSettings&, int numSamples);
    void silenceEffects (int track) noexcept;
    void renderPad (size_t pad, juce::AudioBuffer<float>& target, int numSamples);
    void renderUntil (size_t pad, juce::AudioBuffer<float>& target, int& rendered, int offset);
    void addSequencerSteps (const Transport& host, const juce::MidiBuffer& notes, int numSamples) noexcept;
    int wantedPattern (const juce::MidiBuffer& notes) noexcept;
    void publishPosition() noexcept;
    void updateFilterDesigns();
    void provideMemoryOf (const TrackFlags&) const noexcept;

    const PluginParameters& parameters;

    std::array<juce::AudioBuffer<float>, numTracks> fxBuffers;   // a pair for each effect track
    // Each pad's view of the piece of output it renders into: pointing them elsewhere frees
    // nothing. Pads sharing channels share the first one's view; unheard pads play into a
    // scratch pair whose sound is thrown away, so that their voices keep time.
    std::array<juce::AudioBuffer<float>, numPads> padView;
    std::array<juce::AudioBuffer<float>*, numPads> padTarget {};
    juce::AudioBuffer<float> unheardBuffer, unheardView;
    PadEvents events;
    Sequencer sequencer;
    bool followingHost = false;
    int patternParameterSeen = -1, patternWanted = 0;
    PadEvents::Snapshot pads {};
    int pieceStart = 0;
    std::pair<const PadEvents::Event*, const PadEvents::Event*> pieceEvents {};   // the piece's events
    // The first pad on each pad's channels, worked out again only when the channels change;
    // pointedChannels starts as no pad could name them, so the first piece works them out.
    std::array<size_t, numPads> firstOnChannels {};
    PadChannels pointedChannels { unheard - 1 };
    juce::HeapBlock<lanes::Vector> laneSignals;   // the tracks side by side, left then right
    std::array<LaneFilter, 2> highPass, lowPass;   // left and right
    TrackReverbs reverbs;
    std::array<bool, numTracks> trackIdle {};
    juce::Reverb::Parameters reverbParameters;

    double sampleRate = 44100.0;
    double designedHighCut = 0.0, designedLowCut = 0.0;
    int preparedBlockSize = 0;
    std::atomic<std::thread::id> renderingThread {};
};
