/*
 * Turns SIGINT and SIGTERM into a flag while an InterruptRequest exists: the constructor clears
 * the flag and installs the handler, saving the earlier actions, which the destructor puts back.
 */
#include "cli/InterruptRequest.h"

namespace quillon::cli {
namespace {

// A volatile sig_atomic_t is what a signal handler may write and ordinary code read.
volatile std::sig_atomic_t g_requested = 0;

void NoteRequest(int)
{
    g_requested = 1;
}

} // namespace

InterruptRequest::InterruptRequest()
{
    g_requested = 0;
    struct sigaction request = {};
    request.sa_handler = NoteRequest;
    // With an empty mask and no flags, no other signal is blocked during the handler.
    sigemptyset(&request.sa_mask);
    sigaction(SIGINT, &request, &m_previousInterrupt);
    sigaction(SIGTERM, &request, &m_previousTerminate);
}

InterruptRequest::~InterruptRequest()
{
    sigaction(SIGINT, &m_previousInterrupt, nullptr);
    sigaction(SIGTERM, &m_previousTerminate, nullptr);
}

bool InterruptRequest::Requested() const
{
    return g_requested != 0;
}

} // namespace quillon::cli
