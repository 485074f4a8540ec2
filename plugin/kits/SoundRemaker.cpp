/*
 * Runs the callback back to back while it reports work, pausing ten milliseconds when it finds
 * none, until destruction ends the thread.
 */
#include "SoundRemaker.h"

SoundRemaker::SoundRemaker (std::function<bool()> remake)
    : Thread ("Zumbelo sound remaker"), remakeNext (std::move (remake))
{
}

SoundRemaker::~SoundRemaker()
{
    signalThreadShouldExit();
    notify();
    stopThread (10000);
}

void SoundRemaker::start()
{
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
}

void SoundRemaker::run()
{
    while (! threadShouldExit())
        if (! remakeNext())
            wait (lookEveryMilliseconds);
}
