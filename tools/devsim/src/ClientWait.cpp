/*
 * Waits on, or checks at once, a client connection and devsim's stop event with poll. Either one
 * signalling, by the peer hanging up or the event becoming readable, ends the wait with false.
 */
#include "ClientWait.h"

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace devsim {

bool WaitWhileConnected(int fd, int stopEvent, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    pollfd fds[2] = {{fd, POLLRDHUP, 0}, {stopEvent, POLLIN, 0}};
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            // Rounded up so that a fraction of a millisecond left never becomes a zero-timeout
            // poll that returns early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return true;
            wait = static_cast<int>(left);
        }
        const int n = poll(fds, 2, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            continue; // the deadline is checked above
        return false; // the client hung up, or devsim is stopping
    }
}

bool ClientGoneOrStopping(int fd, int stopEvent)
{
    pollfd fds[2] = {{fd, POLLRDHUP, 0}, {stopEvent, POLLIN, 0}};
    return poll(fds, 2, 0) != 0;
}

} // namespace devsim
