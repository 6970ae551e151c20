/*
 * Hands calls to the user-interface thread through a mutex-guarded deque of Call pointers, in
 * arrival order. SendAndWait queues a Call on its own stack and blocks on m_ran until the runner
 * marks it done. Post queues a heap Call that the runner deletes after running it. RunCalls runs
 * each call with the lock released, so a call can queue more calls or serve the queue again.
 */
#include "app/UiCallQueue.h"

#include <memory>

namespace quillon {

UiCallQueue::UiCallQueue(std::function<void()> wakeUp) : m_wakeUp(std::move(wakeUp)) {}

UiCallQueue::~UiCallQueue()
{
    for (Call* call : m_calls) {
        if (call->posted)
            delete call;
    }
}

void UiCallQueue::SendAndWait(std::function<void()> call)
{
    // The Call can live on this stack because the wait below returns only after the runner has set
    // done under the lock.
    Call queued{std::move(call)};
    std::unique_lock lock(m_mutex);
    Queue(&queued);
    m_ran.wait(lock, [&] { return queued.done; });
}

void UiCallQueue::Post(std::function<void()> call)
{
    auto queued = std::make_unique<Call>(Call{std::move(call), false, true});
    std::lock_guard lock(m_mutex);
    Queue(queued.release());
}

void UiCallQueue::Queue(Call* call)
{
    m_calls.push_back(call);
    m_queued.notify_one();
    if (m_wakeUp)
        m_wakeUp();
}

void UiCallQueue::RunCalls(std::chrono::steady_clock::time_point deadline, bool justOne)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_queued.wait_until(lock, deadline, [&] { return !m_calls.empty(); }))
            return;
        Call* call = m_calls.front();
        m_calls.pop_front();
        // Released while the call runs, so the call can send, post or run a nested RunCalls
        // without blocking on this mutex.
        lock.unlock();
        call->function();
        if (call->posted) {
            delete call;
            lock.lock();
        } else {
            lock.lock();
            call->done = true;
            m_ran.notify_all();
        }
        if (justOne)
            return;
    }
}

} // namespace quillon
