#pragma once

#include <clap/ext/posix-fd-support.h>

#include <clap/ext/timer-support.h>
#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

/** JUCE's messages (the window's input and painting, timers, asynchronous updates) run on the
    host's main thread, as CLAP asks: the host watches JUCE's file descriptors through its
    posix-fd support, or, where it has none, calls back on a timer of its own, and each call
    dispatches whatever is ready without waiting. A host with neither runs no messages: the
    plug-in plays, and its window does not open. Main thread.
*/
class HostEventLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit HostEventLoop (const clap_host_t&);
    ~HostEventLoop() override;

    /** Whether messages run: the host watches descriptors or calls a timer. */
    bool runs() const noexcept   { return watching || timer != CLAP_INVALID_ID; }

    /** What the host's calls do: dispatch every message that is ready. */
    void dispatch();

    bool isOurTimer (clap_id id) const noexcept   { return id == timer; }

private:
    void fdCallbacksChanged() override;
    void watch (const std::vector<int>&);

    const clap_host_t& host;
    const clap_host_posix_fd_support_t* fds = nullptr;
    const clap_host_timer_support_t* timers = nullptr;
    std::vector<int> watched;
    bool watching = false;
    clap_id timer = CLAP_INVALID_ID;
};
