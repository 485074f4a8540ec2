#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Remakes pad sounds whose making settings moved (a recipe pad's decay), on a thread of its
    own, one sound at a time: a knob swept quickly makes at most one sound at a time, and the
    last one made is always of the last value.

    It looks every few milliseconds rather than being woken: a host may move a parameter on
    the audio thread, which must never wake another thread. The thread starts with start(), once
    there is a rate to make sounds at.
*/
class SoundRemaker : private juce::Thread
{
public:
    static constexpr int lookEveryMilliseconds = 10;

    /** remakeNext makes one sound that is out of date and says whether there was one. */
    explicit SoundRemaker (std::function<bool()> remakeNext);
    ~SoundRemaker() override;

    /** Starts looking, if it is not already. Not on the audio thread. */
    void start();

private:
    void run() override;

    std::function<bool()> remakeNext;
};
