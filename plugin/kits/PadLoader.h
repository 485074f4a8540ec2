#pragma once

#include "PadSource.h"

#include <functional>

/** Loads pad sources on a thread of its own, one request at a time, and hands each finished sound
    to deliver, on that thread. A newer request for a pad replaces one still waiting. The thread
    starts with the first request, so an instance that never loads a file never has one. */
class PadLoader : private juce::Thread
{
public:
    struct Request
    {
        int pad = 0;
        juce::uint32 generation = 0;   // the requester's count, handed back to tell stale results
        PadSource source;
        double rate = 0.0;
        bool keepPadOnFailure = false;   // a user's try: a file that fails leaves the pad as it was
    };

    struct Result
    {
        Request request;
        LoadedSound sound;
    };

    explicit PadLoader (std::function<void (Result&&)> deliver);
    ~PadLoader() override;

    /** Any thread but the audio thread. */
    void request (Request);

    /** Waits until every request made so far has been delivered; false if the time ran out. */
    bool waitUntilIdle (int timeoutMilliseconds);

private:
    void run() override;

    std::function<void (Result&&)> deliver;
    juce::AudioFormatManager formats;   // the loader's own: readers are made on its thread only

    juce::CriticalSection lock;
    std::vector<Request> waiting;
    juce::WaitableEvent idle { true };
};
