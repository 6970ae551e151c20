/*
 * Makes the constructing thread the user-interface thread. Send from any other thread goes through
 * a UiCallQueue and blocks. The owner runs queued calls only while it is inside ServeFor,
 * ServeUntil or ServeWhile.
 */
#include "app/QueuedUiThread.h"

#include <atomic>

namespace quillon {

QueuedUiThread::QueuedUiThread() : m_owner(std::this_thread::get_id()) {}

void QueuedUiThread::Send(std::function<void()> call)
{
    // Queuing on the owner thread would wait forever, since only this thread serves the queue.
    if (std::this_thread::get_id() == m_owner)
        call();
    else
        m_calls.SendAndWait(std::move(call));
}

void QueuedUiThread::ServeFor(std::chrono::steady_clock::duration duration)
{
    m_calls.RunCalls(std::chrono::steady_clock::now() + duration, false);
}

void QueuedUiThread::ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    while (!done())
        m_calls.RunCalls(std::chrono::steady_clock::now() + poll, true);
}

void QueuedUiThread::ServeWhile(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    ServeUntil([&] { return done.load(); });
    worker.join();
}

} // namespace quillon
