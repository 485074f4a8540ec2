/*
 * Keeps a queue of load requests, at most one for each pad, and works through it in order on one
 * thread that sleeps while the queue is empty. The queue and the changes a request or the thread
 * makes to idle share one lock, so a new request cannot be overlooked between the two.
 */
#include "PadLoader.h"

PadLoader::PadLoader (std::function<void (Result&&)> deliverTo)
    : Thread ("Zumbelo pad loader"), deliver (std::move (deliverTo))
{
    formats.registerBasicFormats();
    // Nothing waits yet, so waitUntilIdle() returns at once before the first request.
    idle.signal();
}

PadLoader::~PadLoader()
{
    signalThreadShouldExit();
    notify();
    stopThread (10000);
}

void PadLoader::request (Request r)
{
    {
        const juce::ScopedLock sl (lock);
        const auto samePad = [&r] (const Request& w) { return w.pad == r.pad; };
        waiting.erase (std::remove_if (waiting.begin(), waiting.end(), samePad), waiting.end());
        waiting.push_back (std::move (r));
        idle.reset();
    }

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);

    notify();
}

bool PadLoader::waitUntilIdle (int timeoutMilliseconds)
{
    return idle.wait (timeoutMilliseconds);
}

void PadLoader::run()
{
    while (! threadShouldExit())
    {
        std::optional<Request> next;

        {
            const juce::ScopedLock sl (lock);

            if (! waiting.empty())
            {
                next = std::move (waiting.front());
                waiting.erase (waiting.begin());
            }
            else
            {
                // Reached only after the previous result was delivered, so idle covers the load in
                // progress too.
                idle.signal();
            }
        }

        if (! next.has_value())
        {
            wait (-1);
            continue;
        }

        auto sound = loadSource (next->source, formats, next->rate);
        deliver ({ std::move (*next), std::move (sound) });
    }
}
