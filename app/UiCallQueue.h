#pragma once
// The calls that other threads hand to the user-interface thread, in the order they came.
// A sender waits until its call has run; a poster does not. Each front end keeps the thread
// check and the way the thread is woken; the queue and its hand-over are the same for all.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quillon {

class UiCallQueue
{
public:
    // `wakeUp` runs under the queue's lock each time a call is queued.
    explicit UiCallQueue(std::function<void()> wakeUp = {});
    // Posted calls that never ran are freed; no sender may still be waiting.
    ~UiCallQueue();
    UiCallQueue(const UiCallQueue&) = delete;
    UiCallQueue& operator=(const UiCallQueue&) = delete;

    // Queues the call and returns after the user-interface thread has run it.
    void SendAndWait(std::function<void()> call);
    // Queues the call and returns at once.
    void Post(std::function<void()> call);

    // On the user-interface thread: runs the calls as they come until the deadline passes,
    // or returns after the first one with `justOne`. A call may open a local event loop that
    // runs the calls queued after it.
    void RunCalls(std::chrono::steady_clock::time_point deadline, bool justOne);

private:
    struct Call
    {
        std::function<void()> function;
        bool done = false;
        bool posted = false; // owned by the queue, nobody waits for it
    };

    void Queue(Call* call);

    std::function<void()> m_wakeUp;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_ran;
    std::deque<Call*> m_calls;
};

} // namespace quillon
