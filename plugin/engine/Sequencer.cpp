#include "Sequencer.h"

#include <cmath>
#include <limits>

namespace
{
/** A host's position that differs from where the last block ended by more than this follows on
    all the same: tempo ramps and rounding; beyond it, the transport jumped. */
constexpr double followTolerance = 0.010;   // seconds

/** Loops shorter than this play as if there were none; a block wraps a loop this many times at most. */
constexpr double shortestLoop = 1.0 / 64.0;   // quarter notes
constexpr int maxWrapsPerBlock = 64;

/** A block spans this many bars of a chain at most, each read for its own entry; the rest of a
    block beyond them (only bars of a sixty-fourth note could be so many) keeps the last entry. */
constexpr int maxBarsPerBlock = 1024;

/** Re-anchoring for a host whose positions wander by less than this would only add rounding. */
constexpr double anchorTolerance = 1.0e-3;  // samples

bool isUsableTempo (double bpm)   { return std::isfinite (bpm) && bpm >= 1.0 && bpm <= 1000.0; }

double barLength (const Transport& t)
{
    const auto numerator = t.numerator > 0 ? t.numerator : 4;
    const auto denominator = t.denominator > 0 ? t.denominator : 4;
    return numerator * 4.0 / denominator;
}

/** Where step index of the pattern falls in a row of rowLength steps. A block asks this of every
    pad for every step it spans: the division is done in 32 bits while the index fits. */
int placeInRow (juce::int64 index, int rowLength) noexcept
{
    return index <= (juce::int64) std::numeric_limits<juce::uint32>::max() ? (int) ((juce::uint32) index % (juce::uint32) rowLength)
                                                                            : (int) (index % rowLength);
}

/** Where in a step its hits can fall, whatever its ratchets (1 to 4): a span of positions that
    holds none of these places of any step plays nothing, and need not look at the pads. Without
    ratchets in the pattern only the first, the step's start, counts. */
constexpr double hitPlaces[] { 0.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0 };
static_assert (Step::maxRatchets == 4, "hitPlaces lists the places of up to four hits");

/** Positions beyond this many quarter notes (more than a year at 300 BPM) are no position. */
constexpr double farthestPosition = 1.0e8;

bool isUsablePosition (double ppq)   { return std::isfinite (ppq) && std::abs (ppq) <= farthestPosition; }

/** The transport as far as it can be trusted: a position or loop that is no number, or lies
    beyond any session, counts as none. */
Transport usable (Transport t) noexcept
{
    t.hasPosition = t.hasPosition && isUsablePosition (t.ppq);
    t.looping = t.looping && isUsablePosition (t.loopStart) && isUsablePosition (t.loopEnd);
    return t;
}
} // namespace

void Sequencer::prepare (double sampleRate)
{
    rate = sampleRate;
    setTempo (bpm);
    triggers.reserve ((size_t) maxTriggersPerBlock);
    running = false;
}

int Sequencer::chanceDraw (int pattern, int pad, int step, juce::int64 pass) noexcept
{
    using humanize::mix;   // the same hash as the humanize's draws
    auto seed = mix ((std::uint64_t) pattern);
    seed = mix (seed ^ (std::uint64_t) pad);
    seed = mix (seed ^ (std::uint64_t) step);
    seed = mix (seed ^ (std::uint64_t) pass);
    return (int) (seed % 100);
}

const std::vector<Trigger>& Sequencer::process (const Transport& hostTransport, int numSamples,
                                                const PatternStore& patterns, int pattern, const ChainStore* chainToPlay) noexcept
{
    triggers.clear();
    releaseHeld (numSamples);

    if ((chainToPlay != nullptr) != chainPlaying || chainToPlay != chainStore)
    {
        // Into or out of a chain: from the place the position says, at once.
        chainStore = chainToPlay;
        chainPlaying = chainToPlay != nullptr;
        chainBar = noBar;
        origin = 0.0;
    }

    const auto transport = usable (hostTransport);
    const auto wanted = juce::jlimit (0, numPatterns - 1, pattern);

    if (! transport.playing)
    {
        running = false;
        return triggers;
    }

    if (numSamples <= 0)
        return triggers;

    barQuarters = barLength (transport);

    // Where the last block's span ended is known exactly, as a sample, while the conversion
    // stays as it was; otherwise as a position.
    auto startsOnSample = true;

    if (! running)
    {
        start (transport.hasPosition ? transport.ppq : 0.0, isUsableTempo (transport.bpm) ? transport.bpm : bpm);
        playingPattern = wanted;
    }
    else
    {
        startsOnSample = follow (transport);
    }

    blockLength = numSamples;
    const Edge first { spanEnd, startsOnSample }, last { ppqAt ((double) (blockStart + numSamples) - 0.5), true };
    collectBetween (first, last, transport, patterns, wanted);

    blockStart += numSamples;
    spanEnd = ppqAt ((double) blockStart - 0.5);
    return triggers;
}

Sequencer::Position Sequencer::positionAt (double ppq, StepLength length, int swing) noexcept
{
    if (ppq < 0.0)
        return { -1, -1 };

    const auto pairLength = 2.0 * quarterNotesOf (length);
    const auto pair = (juce::int64) std::floor (ppq / pairLength);
    const auto isSecond = ppq - (double) pair * pairLength >= pairLength * swing / 100.0;
    return { -1, 2 * pair + (isSecond ? 1 : 0) };
}

void Sequencer::setTempo (double newBpm) noexcept
{
    bpm = newBpm;
    quartersPerSample = bpm / (60.0 * rate);
}

void Sequencer::start (double ppq, double newBpm) noexcept
{
    setTempo (newBpm);
    chainBar = noBar;   // a chain plays on from where the position now is
    anchorPpq = ppq;
    blockStart = (juce::int64) std::llround (ppq * 60.0 * rate / bpm);
    anchorSample = (double) blockStart;
    spanEnd = ppqAt ((double) blockStart - 0.5);   // a step right on the start sounds
    running = true;
}

bool Sequencer::follow (const Transport& transport) noexcept
{
    const auto expected = ppqAt ((double) blockStart);

    if (! transport.hasPosition)
        return true;   // on, at the last tempo

    // How far the host is from where the last block ended, in seconds times its tempo: compared
    // with the tolerances at that tempo, without a division in every block.
    const auto newBpm = isUsableTempo (transport.bpm) ? transport.bpm : bpm;
    const auto offBy = std::abs (transport.ppq - expected) * 60.0;

    if (offBy > followTolerance * newBpm)
    {
        start (transport.ppq, newBpm);
        return true;
    }

    // Following on: the next span starts where the last ended; the anchor moves to the host's
    // position only when the tempo or the position really changed.
    if (newBpm == bpm && offBy * rate <= anchorTolerance * newBpm)
        return true;

    setTempo (newBpm);
    anchorPpq = transport.ppq;
    anchorSample = (double) blockStart;
    return false;
}

void Sequencer::collectBetween (Edge from, Edge to, const Transport& transport, const PatternStore& patterns, int wanted) noexcept
{
    // A loop that ends inside the span wraps to its start there, as often as it ends.
    const auto loopLength = transport.loopEnd - transport.loopStart;
    const auto loops = transport.looping && loopLength >= shortestLoop;

    for (int wraps = 0; loops && from.ppq < transport.loopEnd && to.ppq > transport.loopEnd && wraps < maxWrapsPerBlock; ++wraps)
    {
        collectPatternSteps (from, { transport.loopEnd, false }, transport, patterns, wanted);

        anchorSample = sampleAt (transport.loopEnd);
        anchorPpq = transport.loopStart;
        chainBar = noBar;
        from = { transport.loopStart, false };
        to.ppq = ppqAt ((double) (blockStart + blockLength) - 0.5);
    }

    collectPatternSteps (from, to, transport, patterns, wanted);
}

void Sequencer::collectPatternSteps (Edge from, Edge to, const Transport& transport, const PatternStore& patterns, int wanted) noexcept
{
    if (chainPlaying)
        return collectChainSteps (from, to, transport, patterns);

    // A pattern chosen while another plays takes over at the next bar.
    if (wanted != playingPattern)
    {
        const auto bar = barLength (transport);
        const auto nextBar = std::ceil (from.ppq / bar) * bar;

        if (nextBar < to.ppq)
        {
            collectSteps (from, { nextBar, false }, patterns);
            playingPattern = wanted;
            from = { nextBar, false };
        }
    }

    collectSteps (from, to, patterns);
}

void Sequencer::placeInChain (long long bar, double length) noexcept
{
    if (bar == chainBar)
        return;

    // A chain being written keeps the copy read before until the write is done.
    chainStore->tryRead (chain);
    chainBar = bar;
    place = chain.placeOf (bar);

    if (place.entry >= 0)
    {
        playingPattern = chain.entries[(size_t) place.entry].pattern;
        origin = (double) place.firstBar * length;
    }
}

void Sequencer::collectChainSteps (Edge from, Edge to, const Transport& transport, const PatternStore& patterns) noexcept
{
    // Bar by bar, each with the entry its bar falls in; an empty chain plays nothing.
    const auto length = barLength (transport);

    for (int bars = 0;; ++bars)
    {
        const auto bar = (long long) std::floor (from.ppq / length);
        placeInChain (bar, length);
        const auto barEnd = (double) (bar + 1) * length;
        const auto last = barEnd >= to.ppq || bars >= maxBarsPerBlock;

        if (place.entry >= 0)
            collectSteps (from, last ? to : Edge { barEnd, false }, patterns);

        if (last)
            return;

        from = { barEnd, false };
    }
}

bool Sequencer::isWithin (double at, Edge from, Edge to) const noexcept
{
    // At the block's own edges a step belongs to the block its sample lies in, so that whatever
    // rounding puts on a step's sample also decides its block.
    const auto sample = std::llround (sampleAt (at));
    return (from.isBlockEdge ? sample >= blockStart : at >= from.ppq)
        && (to.isBlockEdge ? sample < blockStart + blockLength : at < to.ppq);
}

bool Sequencer::QuietStretch::holds (const Grid& other, double from, double to) const noexcept
{
    return grid.pattern == other.pattern && grid.origin == other.origin && grid.length == other.length && grid.swing == other.swing
        && grid.ratchets == other.ratchets && from > after && to <= until;
}

Sequencer::QuietStretch Sequencer::quietAround (double at, const Grid& grid, double pairLength, double firstOfPair) noexcept
{
    QuietStretch stretch { grid, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };
    const auto pair = std::floor ((at - grid.origin) / pairLength);

    for (auto p = pair - 1.0; p <= pair + 1.0; p += 1.0)
    {
        for (int half = 0; half < 2; ++half)
        {
            const auto stepStart = grid.origin + p * pairLength + (half == 0 ? 0.0 : firstOfPair);
            const auto stepLength = half == 0 ? firstOfPair : pairLength - firstOfPair;

            for (const auto fraction : hitPlaces)
            {
                if (fraction > 0.0 && ! grid.ratchets)
                    break;

                const auto hit = stepStart + stepLength * fraction;

                if (hit < at)
                    stretch.after = std::max (stretch.after, hit);
                else
                    stretch.until = std::min (stretch.until, hit);
            }
        }
    }

    return stretch;
}

void Sequencer::collectSteps (Edge from, Edge to, const PatternStore& patterns) noexcept
{
    const auto margin = quartersPerSample;   // a sample
    const auto lowest = from.ppq - margin, highest = to.ppq + margin;

    if (highest <= lowest || highest <= origin)
        return;

    // Most blocks lie between two places where a hit can fall.
    const Grid grid { playingPattern, origin, patterns.stepLength (playingPattern), patterns.swing (playingPattern),
                      patterns.hasRatchets (playingPattern) };

    if (quiet.holds (grid, lowest, highest))
        return;

    const auto pairLength = 2.0 * quarterNotesOf (grid.length);
    const auto firstOfPair = pairLength * grid.swing / 100.0;
    collectGridSteps (from, to, patterns, pairLength, firstOfPair);
    quiet = quietAround (highest, grid, pairLength, firstOfPair);
}

void Sequencer::collectGridSteps (Edge from, Edge to, const PatternStore& patterns, double pairLength, double firstOfPair) noexcept
{
    const auto margin = quartersPerSample;
    const auto p = playingPattern;
    feel = patterns.humanize (p);

    // The steps that overlap the span: a step's hits all lie inside it.
    const auto firstPair = std::max ((juce::int64) 0, (juce::int64) std::floor ((from.ppq - origin - margin) / pairLength));

    for (auto pair = firstPair;; ++pair)
    {
        for (int half = 0; half < 2; ++half)
        {
            const auto index = 2 * pair + half;
            const auto stepStart = origin + (double) pair * pairLength + (half == 0 ? 0.0 : firstOfPair);
            const auto stepLength = half == 0 ? firstOfPair : pairLength - firstOfPair;

            if (stepStart >= to.ppq + margin)
                return;

            if (stepStart + stepLength <= from.ppq - margin)
                continue;

            for (int pad = 0; pad < Pattern::numPads; ++pad)
            {
                const auto rowLength = patterns.length (p, pad);
                const auto inRow = placeInRow (index, rowLength);

                if (! patterns.isOn (p, pad, inRow))
                    continue;

                const auto step = patterns.step (p, pad, inRow);

                if (! step.isOn() || (step.probability < 100 && chanceDraw (p, pad, inRow, index / rowLength) >= step.probability))
                    continue;

                for (int hit = 0; hit < step.ratchets; ++hit)
                {
                    const auto at = stepStart + stepLength * hit / step.ratchets;

                    if (isWithin (at, from, to))
                    {
                        const auto offset = juce::jlimit ((juce::int64) 0, (juce::int64) blockLength - 1, std::llround (sampleAt (at)) - blockStart);
                        addHit (pad, offset, step.velocity, { p, pad, index, hit, (long long) std::floor (at / barQuarters) });
                    }
                }
            }
        }
    }
}

void Sequencer::addHit (int pad, juce::int64 offset, int velocity, const humanize::Place& where) noexcept
{
    if (! feel.isOn())
        return add ({ pad, (int) offset, velocity, 1 });

    const auto moved = humanize::feelOf (feel, where, velocity);
    const auto at = offset + std::llround (moved.delaySeconds * rate);
    const Trigger trigger { pad, (int) at, moved.velocity, 1 };

    if (at < blockLength)
        return add (trigger);

    if (numHeld < maxHeld)
        held[(size_t) numHeld++] = { blockFirstSample + at, trigger };
}

void Sequencer::releaseHeld (int numSamples) noexcept
{
    // The held hits whose sample this block reaches, in the order they came; the others wait.
    blockFirstSample = samplesProcessed;
    int kept = 0;

    for (int i = 0; i < numHeld; ++i)
    {
        auto h = held[(size_t) i];

        if (h.sample < samplesProcessed + numSamples)
        {
            h.trigger.sampleOffset = (int) std::max ((juce::int64) 0, h.sample - samplesProcessed);
            add (h.trigger);
        }
        else
        {
            held[(size_t) kept++] = h;
        }
    }

    numHeld = kept;
    samplesProcessed += std::max (0, numSamples);
}

void Sequencer::add (const Trigger& trigger) noexcept
{
    if (triggers.size() >= triggers.capacity())
        return;

    // Kept in the order of their offsets, those of one offset in the order they came.
    auto position = triggers.end();

    while (position != triggers.begin() && (position - 1)->sampleOffset > trigger.sampleOffset)
        --position;

    triggers.insert (position, trigger);
}
