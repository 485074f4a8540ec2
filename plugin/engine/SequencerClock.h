#pragma once

// The sequencer's own clock, for where no host transport plays: the Standalone app, or a host
// whose transport stands still.

#include "Sequencer.h"

#include <atomic>

/** A transport of the sequencer's own, counted in samples from the moment it starts, at its own
    tempo. Any thread starts and stops it and sets the tempo; the audio thread reads it once per
    block through next(). */
class SequencerClock
{
public:
    static constexpr double minTempo = ClockTempo::lowest, maxTempo = ClockTempo::highest, defaultTempo = ClockTempo::initial;

    std::atomic<bool> running { false };
    std::atomic<double> tempo { defaultTempo };

    /** Where the clock stands as the next block of numSamples starts, at sampleRate; a clock
        that was stopped starts from position 0. Audio thread. */
    Transport next (int numSamples, double sampleRate) noexcept
    {
        Transport transport;
        transport.playing = running.load (std::memory_order_relaxed);

        if (! transport.playing)
        {
            wasRunning = false;
            return transport;
        }

        if (! wasRunning)
            position = 0.0;

        wasRunning = true;
        transport.hasPosition = true;
        transport.bpm = juce::jlimit (minTempo, maxTempo, tempo.load (std::memory_order_relaxed));
        transport.ppq = position;
        position += numSamples * transport.bpm / (60.0 * sampleRate);
        return transport;
    }

private:
    bool wasRunning = false;
    double position = 0.0;   // in quarter notes
};
