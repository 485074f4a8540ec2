/*
 * Lets the host's main loop drive JUCE's message queue. The constructor prefers descriptor
 * watching and tries a timer only where that extension is absent or incomplete. While watching, a
 * change in JUCE's descriptors comes back through fdCallbacksChanged, which rebuilds the watched
 * list.
 */
#include "HostEventLoop.h"

namespace juce
{
// JUCE's own dispatch on Linux: handles what is ready, and with true returns at once when
// nothing is.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

HostEventLoop::HostEventLoop (const clap_host_t& h) : host (h)
{
    fds = static_cast<const clap_host_posix_fd_support_t*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT));
    timers = static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));

    if (fds != nullptr && fds->register_fd != nullptr && fds->unregister_fd != nullptr)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        watch (juce::LinuxEventLoopInternal::getRegisteredFds());
        watching = true;
    }
    else if (timers != nullptr && timers->register_timer != nullptr
             && ! timers->register_timer (&host, 10, &timer))
    {
        // A refused registration leaves no usable id, and runs() must then answer false.
        timer = CLAP_INVALID_ID;
    }
}

HostEventLoop::~HostEventLoop()
{
    if (watching)
    {
        // Deregistering first keeps a late descriptor change from filling the list again after it
        // is emptied.
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        watch ({});
    }

    if (timer != CLAP_INVALID_ID && timers->unregister_timer != nullptr)
        timers->unregister_timer (&host, timer);
}

void HostEventLoop::dispatch()
{
    // Bounded, so that a flood of messages cannot hold the host's main thread for long.
    for (int i = 0; i < 256 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void HostEventLoop::fdCallbacksChanged()
{
    watch (juce::LinuxEventLoopInternal::getRegisteredFds());
}

void HostEventLoop::watch (const std::vector<int>& wanted)
{
    // Everything is dropped and registered anew, so an empty list simply stops the watching; only
    // descriptors the host accepted are remembered for the next round.
    for (auto fd : watched)
        fds->unregister_fd (&host, fd);

    watched.clear();

    for (auto fd : wanted)
        if (fds->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            watched.push_back (fd);
}
