#pragma once

// The pattern sequencer: which steps of the playing pattern start in a block, and on which of
// its samples, from the transport's musical position. Audio thread.

#include "ChainStore.h"
#include "PatternStore.h"
#include "Trigger.h"
#include "model/Humanize.h"

#include <array>
#include <limits>
#include <vector>

/** Where the transport stands as a block starts. */
struct Transport
{
    bool playing = false;
    bool hasPosition = false;       // false: the host gave no position this block
    double ppq = 0.0;               // quarter notes from the transport's start; negative in a pre-roll
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;   // in quarter notes, while looping
};

/** Turns the playing pattern's steps into triggers, each on the sample where the transport's
    position crosses it.

    The step that sounds is found from the transport's position in every block, never by
    counting steps since the start, so the sequence stays locked through tempo changes, loops and
    relocations. At a steady tempo step s of a pattern sounds on sample
    round (s's position × 60 × rate / tempo) from the transport's start, whatever the blocks' sizes.

    With a chain, the bar the position falls in says which entry plays (Chain::placeOf), and the
    entry's pattern counts its steps from the entry's first bar. The chain is read afresh at every
    bar, so a chain edited while it plays takes over at the next bar; a jump or a loop's wrap
    reads it at once. While a chain plays, the pattern asked for is not.

    Each block's steps are those in a span of positions that starts where the last block's ended
    as long as the transport follows on, so that no step plays twice and none is lost; a position
    that jumps (a host's loop or relocation) starts a new span there. A loop whose end falls in
    a block is wrapped within it. A block without a position carries the last one forward at the
    last tempo. A pattern chosen while one plays takes over at the next bar.

    Row k of the pattern plays pad k. A step's chance of playing is drawn from a generator seeded
    by its pattern, pad, step and the pass of its row, so a render comes out the same every time.
    A humanized pattern's hits are moved as model/Humanize draws them for their bar; a hit made
    later is held, counted in samples from its step's own start, until the block it falls in,
    whatever the transport does meanwhile.
    prepare() reserves everything; process() neither allocates nor frees.
*/
class Sequencer
{
public:
    static constexpr int maxTriggersPerBlock = 2048;

    void prepare (double sampleRate);

    /** Stops: the next block that plays starts from its own position; hits held for later are
        dropped. */
    void stop() noexcept   { running = false; numHeld = 0; }

    /** The triggers of the next block of numSamples, in the order of their offsets; empty while
        the transport stands still. */
    const std::vector<Trigger>& process (const Transport&, int numSamples, const PatternStore&, int pattern,
                                         const ChainStore* chain = nullptr) noexcept;

    /** Where a sequence stands: the pattern playing and the step its position is in, counted
        from the pattern's start (a row of length n is at step % n). */
    struct Position
    {
        int pattern = -1;        // -1: stopped
        juce::int64 step = -1;   // -1: stopped, or before the transport's start
        int entry = -1;          // the chain's entry that plays; -1 where none does
    };

    /** The step a position lies in, for a pattern of steps of a length and a swing. */
    static Position positionAt (double ppq, StepLength, int swing) noexcept;

    /** The pattern that plays, or -1 while stopped, where the last block ended, in quarter notes,
        and where the pattern's first step lies (the start of its chain entry, else 0). */
    int patternPlaying() const noexcept   { return running ? playingPattern : -1; }
    double lastPosition() const noexcept   { return spanEnd; }
    double patternOrigin() const noexcept   { return origin; }

    /** The chain entry that plays, or -1 where no chain does. */
    int entryPlaying() const noexcept   { return running && chainPlaying ? place.entry : -1; }

private:
    /** One end of a span of positions: a position, or the block's own first or last sample. */
    struct Edge
    {
        double ppq = 0.0;
        bool isBlockEdge = false;
    };

    /** The deterministic draw behind a step's chance: a number from 0 to 99. */
    static int chanceDraw (int pattern, int pad, int step, juce::int64 pass) noexcept;

    void start (double ppq, double bpm) noexcept;
    bool follow (const Transport&) noexcept;
    void collectBetween (Edge from, Edge to, const Transport&, const PatternStore&, int wantedPattern) noexcept;
    void collectPatternSteps (Edge from, Edge to, const Transport&, const PatternStore&, int wantedPattern) noexcept;
    void collectChainSteps (Edge from, Edge to, const Transport&, const PatternStore&) noexcept;
    void placeInChain (long long bar, double barLength) noexcept;
    void collectSteps (Edge from, Edge to, const PatternStore&) noexcept;
    void collectGridSteps (Edge from, Edge to, const PatternStore&, double pairLength, double firstOfPair) noexcept;
    bool isWithin (double at, Edge from, Edge to) const noexcept;
    void add (const Trigger&) noexcept;
    void addHit (int pad, juce::int64 offset, int velocity, const humanize::Place&) noexcept;
    void releaseHeld (int numSamples) noexcept;

    double sampleAt (double ppq) const noexcept   { return anchorSample + (ppq - anchorPpq) * 60.0 * rate / bpm; }
    double ppqAt (double sample) const noexcept   { return anchorPpq + (sample - anchorSample) * quartersPerSample; }
    void setTempo (double newBpm) noexcept;

    double rate = 44100.0;
    bool running = false;

    // The position of the transport in samples: sampleAt() and ppqAt() convert at the tempo,
    // from an anchor that moves only when the tempo changes, the position jumps or a loop wraps.
    double bpm = 120.0, anchorPpq = 0.0, anchorSample = 0.0;
    double quartersPerSample = 120.0 / (60.0 * 44100.0);   // at bpm and rate
    juce::int64 blockStart = 0;   // the block's first sample, on the same count
    int blockLength = 0;
    double spanEnd = 0.0;         // where the next block's span starts, when it follows on
    double barQuarters = 4.0;     // the transport's bar, in quarter notes

    // Humanized hits made later than their block, held until theirs: the sample they sound on,
    // counted by every block processed.
    struct Held
    {
        juce::int64 sample;
        Trigger trigger;
    };

    static constexpr int maxHeld = 1024;
    std::array<Held, maxHeld> held {};
    int numHeld = 0;
    juce::int64 samplesProcessed = 0, blockFirstSample = 0;   // on the held hits' count
    Pattern::Humanize feel;       // the playing pattern's humanize, as the block read it

    int playingPattern = 0;
    double origin = 0.0;          // where the playing pattern's step 0 lies, in quarter notes
    std::vector<Trigger> triggers;

    // The chain while it plays: a copy read at each bar, the bar it was read for and its place.
    const ChainStore* chainStore = nullptr;
    bool chainPlaying = false;
    Chain chain;
    static constexpr long long noBar = std::numeric_limits<long long>::min();
    long long chainBar = noBar;
    Chain::Place place;

    /** The steps' places as a pattern's step length and swing lay them out. */
    struct Grid
    {
        int pattern = -1;
        double origin = 0.0;
        StepLength length = StepLength::sixteenth;
        int swing = 0;
        bool ratchets = false;   // whether hits fall inside steps too, or only on their starts
    };

    /** Positions after one place where a hit can fall, up to and including the next: a span
        inside holds no hit of any step of the grid. */
    struct QuietStretch
    {
        Grid grid;
        double after = 0.0, until = 0.0;

        bool holds (const Grid&, double from, double to) const noexcept;
    };

    static QuietStretch quietAround (double at, const Grid&, double pairLength, double firstOfPair) noexcept;

    QuietStretch quiet;
};
