#include "TrackReverbs.h"

#include <algorithm>
#include <sys/mman.h>

namespace
{
// The room's delays at 44.1 kHz, scaled to the rate; the right side's are a little longer.
constexpr int combTunings[] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;
constexpr double smoothingSeconds = 0.01;
} // namespace

TrackReverbs::~TrackReverbs()
{
    releaseMemory();
}

//==============================================================================
bool TrackReverbs::Smoothed::isSmoothing (const Lanes& playing) const noexcept
{
    for (size_t lane = 0; lane < numLanes; ++lane)
        if (playing[lane] && lanes[lane].isSmoothing())
            return true;

    return false;
}

TrackReverbs::Vector TrackReverbs::Smoothed::targets() const noexcept
{
    return Vector { lanes[0].getTargetValue(), lanes[1].getTargetValue(), lanes[2].getTargetValue(), lanes[3].getTargetValue() };
}

TrackReverbs::Vector TrackReverbs::Smoothed::next (const Lanes& playing) noexcept
{
    // A lane that does not play does not glide: its value here is thrown away.
    Vector values {};

    for (size_t lane = 0; lane < numLanes; ++lane)
        values[lane] = playing[lane] ? lanes[lane].getNextValue() : 0.0f;

    return values;
}

//==============================================================================
void TrackReverbs::setParameters (int lane, const juce::Reverb::Parameters& p) noexcept
{
    const auto l = (size_t) lane;
    const float wet = p.wetLevel * 3.0f;
    dryGain.lanes[l].setTargetValue (p.dryLevel * 2.0f);
    wetGain1.lanes[l].setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.lanes[l].setTargetValue (0.5f * wet * (1.0f - p.width));

    const bool frozen = p.freezeMode >= 0.5f;
    gain[l] = frozen ? 0.0f : 0.015f;
    damping.lanes[l].setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
    feedback.lanes[l].setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
}

void TrackReverbs::prepare (double sampleRate)
{
    releaseMemory();

    const auto rate = (int) sampleRate;
    size_t numVectors = 0;

    const auto size = [&] (auto& lines, const auto& tunings, int spread)
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            lines[i] = { nullptr, juce::jmax (1, rate * (tunings[i] + spread) / 44100), 0 };
            numVectors += (size_t) lines[i].size;
        }
    };

    for (size_t side = 0; side < 2; ++side)
    {
        size (combs[side], combTunings, (int) side * stereoSpread);
        size (allPasses[side], allPassTunings, (int) side * stereoSpread);
    }

    // Anonymous pages read as zeros and take no memory until written: the lines start silent
    // without being cleared. Without memory the reverbs leave the signals alone.
    const auto bytes = numVectors * sizeof (Vector);
    auto* pages = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (pages != MAP_FAILED)
    {
        auto* next = static_cast<Vector*> (pages);

        const auto place = [&next] (auto& lines)
        {
            for (auto& line : lines)
            {
                line.buffer = next;
                next += line.size;
            }
        };

        for (size_t side = 0; side < 2; ++side)
        {
            place (combs[side]);
            place (allPasses[side]);
        }

        memoryBytes.store (bytes);
        memory.store (pages);
    }

    combFilters = {};
    samplesOutOfStep = {};
    holding = {};

    for (auto* smoothed : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        for (auto& value : smoothed->lanes)
            value.reset (sampleRate, smoothingSeconds);
}

void TrackReverbs::provideMemoryNow() const noexcept
{
    // Kernels before 5.14 refuse the advice; the pages then come as the reverbs write them.
    // Should a prepare on another thread replace the pages meanwhile, the advice reaches old or
    // unmapped ones, which is harmless.
    if (auto* pages = memory.load(); pages != nullptr)
        madvise (pages, memoryBytes.load(), MADV_POPULATE_WRITE);
}

void TrackReverbs::releaseMemory() noexcept
{
    if (auto* pages = memory.exchange (nullptr); pages != nullptr)
        munmap (pages, memoryBytes.load());
}

//==============================================================================
void TrackReverbs::process (Vector* left, Vector* right, const Lanes& playing, int numSamples) noexcept
{
    if (memory.load (std::memory_order_relaxed) == nullptr || std::none_of (playing.begin(), playing.end(), [] (bool p) { return p; }))
        return;

    // An empty room is the same whichever way it is turned: only rooms that hold something
    // count the samples they miss.
    for (size_t lane = 0; lane < numLanes; ++lane)
    {
        if (playing[lane] && samplesOutOfStep[lane] > 0)
            bringIntoStep ((int) lane);

        if (! playing[lane] && holding[lane])
            samplesOutOfStep[lane] += numSamples;

        holding[lane] = holding[lane] || playing[lane];
    }

    // Where every lane plays, nothing needs keeping; where one plays, it runs alone.
    const auto numPlaying = std::count (playing.begin(), playing.end(), true);

    if (numPlaying == numLanes)
        run<false> (left, right, playing, numSamples);
    else if (numPlaying > 1)
        run<true> (left, right, playing, numSamples);
    else
        runAlone ((int) std::distance (playing.begin(), std::find (playing.begin(), playing.end(), true)), left, right, numSamples);
}

void TrackReverbs::runAlone (int lane, Vector* left, Vector* right, int numSamples) noexcept
{
    // juce::Reverb's own loop, on one lane of the lines.
    const auto l = (size_t) lane;
    const auto at = [lane] (DelayLine& line) -> float& { return line.buffer[line.index][lane]; };
    const auto advance = [] (DelayLine& line) { if (++line.index == line.size) line.index = 0; };

    const auto comb = [&] (DelayLine& line, float& filter, float input, float damp, float feedbackLevel) noexcept
    {
        const float output = at (line);
        filter = (output * (1.0f - damp)) + (filter * damp);
        JUCE_UNDENORMALISE (filter);

        float written = input + (filter * feedbackLevel);
        JUCE_UNDENORMALISE (written);
        at (line) = written;
        advance (line);
        return output;
    };

    const auto allPass = [&] (DelayLine& line, float input) noexcept
    {
        const float delayed = at (line);
        float written = input + (delayed * 0.5f);
        JUCE_UNDENORMALISE (written);
        at (line) = written;
        advance (line);
        return delayed - input;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i][l] + right[i][l]) * gain[l];
        float outL = 0, outR = 0;

        const float damp = damping.lanes[l].getNextValue();
        const float feedbackLevel = feedback.lanes[l].getNextValue();

        for (size_t j = 0; j < numCombs; ++j)   // the combs in parallel
        {
            outL += comb (combs[0][j], combFilters[j][l], input, damp, feedbackLevel);
            outR += comb (combs[1][j], combFilters[numCombs + j][l], input, damp, feedbackLevel);
        }

        for (size_t j = 0; j < numAllPasses; ++j)   // the all-passes in series
        {
            outL = allPass (allPasses[0][j], outL);
            outR = allPass (allPasses[1][j], outR);
        }

        const float dry = dryGain.lanes[l].getNextValue();
        const float wet1 = wetGain1.lanes[l].getNextValue();
        const float wet2 = wetGain2.lanes[l].getNextValue();

        left[i][l]  = outL * wet1 + outR * wet2 + left[i][l]  * dry;
        right[i][l] = outR * wet1 + outL * wet2 + right[i][l] * dry;
    }
}

template <bool keeping>
void TrackReverbs::run (Vector* left, Vector* right, const Lanes& playing, int numSamples) noexcept
{
    using lanes::choose, lanes::undenormalise;

    const auto keep = lanes::keptWhereNot (playing);
    const auto kept = [&keep] (Vector old, Vector fresh) noexcept { return keeping ? choose (keep, old, fresh) : fresh; };
    const Vector inputGain { gain[0], gain[1], gain[2], gain[3] };
    const bool gliding = damping.isSmoothing (playing) || feedback.isSmoothing (playing) || dryGain.isSmoothing (playing)
                      || wetGain1.isSmoothing (playing) || wetGain2.isSmoothing (playing);
    Vector damp = damping.targets(), feedbackLevel = feedback.targets(), dry = dryGain.targets(),
           wet1 = wetGain1.targets(), wet2 = wetGain2.targets();

    const auto comb = [&kept] (DelayLine& line, Vector& filter, Vector input, Vector d, Vector f) noexcept
    {
        const Vector output = line.buffer[line.index];
        Vector filtered = (output * (1.0f - d)) + (filter * d);
        undenormalise (filtered);
        filter = kept (filter, filtered);

        Vector written = input + (filtered * f);
        undenormalise (written);
        line.buffer[line.index] = kept (output, written);

        if (++line.index == line.size)
            line.index = 0;

        return output;
    };

    const auto allPass = [&kept] (DelayLine& line, Vector input) noexcept
    {
        const Vector delayed = line.buffer[line.index];
        Vector written = input + (delayed * 0.5f);
        undenormalise (written);
        line.buffer[line.index] = kept (delayed, written);

        if (++line.index == line.size)
            line.index = 0;

        return delayed - input;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const Vector input = (left[i] + right[i]) * inputGain;
        Vector outL {}, outR {};

        if (gliding)
        {
            damp = damping.next (playing);
            feedbackLevel = feedback.next (playing);
        }

        for (size_t j = 0; j < numCombs; ++j)   // the combs in parallel
        {
            outL += comb (combs[0][j], combFilters[j], input, damp, feedbackLevel);
            outR += comb (combs[1][j], combFilters[numCombs + j], input, damp, feedbackLevel);
        }

        for (size_t j = 0; j < numAllPasses; ++j)   // the all-passes in series
        {
            outL = allPass (allPasses[0][j], outL);
            outR = allPass (allPasses[1][j], outR);
        }

        if (gliding)
        {
            dry = dryGain.next (playing);
            wet1 = wetGain1.next (playing);
            wet2 = wetGain2.next (playing);
        }

        left[i]  = outL * wet1 + outR * wet2 + left[i]  * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

void TrackReverbs::silence (int lane) noexcept
{
    // A room that never played is empty already, and its pages may not exist yet: writing its
    // zeros would have the system provide them on this thread.
    if (memory.load (std::memory_order_relaxed) == nullptr || ! holding[(size_t) lane])
        return;

    const auto empty = [lane] (DelayLine& line)
    {
        for (int k = 0; k < line.size; ++k)
            line.buffer[k][lane] = 0.0f;
    };

    for (size_t side = 0; side < 2; ++side)
    {
        for (auto& line : combs[side])
            empty (line);

        for (auto& line : allPasses[side])
            empty (line);
    }

    for (auto& filter : combFilters)
        filter[lane] = 0.0f;

    samplesOutOfStep[(size_t) lane] = 0;   // an empty room has no step to keep
    holding[(size_t) lane] = false;
}

void TrackReverbs::bringIntoStep (int lane) noexcept
{
    // The lane's lines stood still while the others moved on: each line's contents turn by the
    // samples it missed, so that what it would have read next is where the lines read next.
    const auto missed = samplesOutOfStep[(size_t) lane];

    const auto turn = [lane, missed] (DelayLine& line)
    {
        auto* floats = reinterpret_cast<float*> (line.buffer);
        const auto at = [floats, lane] (int k) -> float& { return floats[numLanes * k + lane]; };
        const auto reverse = [&at] (int from, int to) { for (--to; from < to; ++from, --to) std::swap (at (from), at (to)); };
        const auto by = (int) (missed % line.size);

        if (by == 0)
            return;

        reverse (0, line.size);   // a turn to the right by 'by': reverse all, then each part
        reverse (0, by);
        reverse (by, line.size);
    };

    for (size_t side = 0; side < 2; ++side)
    {
        for (auto& line : combs[side])
            turn (line);

        for (auto& line : allPasses[side])
            turn (line);
    }

    samplesOutOfStep[(size_t) lane] = 0;
}
