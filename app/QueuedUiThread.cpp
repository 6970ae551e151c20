#include "app/QueuedUiThread.h"

#include <atomic>

namespace quillon {

QueuedUiThread::QueuedUiThread() : m_owner(std::this_thread::get_id()) {}

void QueuedUiThread::Send(std::function<void()> call)
{
    if (std::this_thread::get_id() == m_owner) {
        call();
        return;
    }
    Pending pending{std::move(call)};
    std::unique_lock lock(m_mutex);
    m_queue.push_back(&pending);
    m_queued.notify_one();
    m_finished.wait(lock, [&] { return pending.done; });
}

void QueuedUiThread::Serve(std::chrono::steady_clock::time_point deadline, bool returnAfterCall)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_queued.wait_until(lock, deadline, [&] { return !m_queue.empty(); }))
            return;
        Pending* pending = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        pending->call();
        lock.lock();
        pending->done = true;
        m_finished.notify_all();
        if (returnAfterCall)
            return;
    }
}

void QueuedUiThread::ServeFor(std::chrono::steady_clock::duration duration)
{
    Serve(std::chrono::steady_clock::now() + duration, false);
}

void QueuedUiThread::ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    while (!done())
        Serve(std::chrono::steady_clock::now() + poll, true);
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
