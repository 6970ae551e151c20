#pragma once
// Ctrl+C (SIGINT) and SIGTERM as a request to end cleanly, for a command that runs until
// the user stops it: while one exists, the signals set a flag instead of ending the process.
#include <csignal>

namespace quillon::cli {

class InterruptRequest
{
public:
    InterruptRequest();
    ~InterruptRequest();
    InterruptRequest(const InterruptRequest&) = delete;
    InterruptRequest& operator=(const InterruptRequest&) = delete;

    bool Requested() const;

private:
    struct sigaction m_previousInterrupt = {};
    struct sigaction m_previousTerminate = {};
};

} // namespace quillon::cli
