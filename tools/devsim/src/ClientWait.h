#pragma once

namespace devsim {

// Waits up to timeoutMs (-1: for ever) while the client on connection fd stays connected and
// devsim runs (stopEvent not yet readable). False when the client went away or devsim is stopping.
bool WaitWhileConnected(int fd, int stopEvent, int timeoutMs);

// The client hung up or devsim is stopping, right now (no wait).
bool ClientGoneOrStopping(int fd, int stopEvent);

} // namespace devsim
