/*
 * Runs posted jobs on one thread, taking them from a priority queue ordered by due time and then
 * by sequence number. Posting takes the queue mutex and wakes the thread. The thread sleeps until
 * the earliest job is due. It runs each job with the mutex released, so jobs may post further
 * jobs.
 */
#include "Scheduler.h"

namespace devsim {

// The thread starts in the initialiser list. m_thread is declared last, so the mutex, queue and
// flag exist before Run touches them.
Scheduler::Scheduler() : m_thread([this] { Run(); }) {}

Scheduler::~Scheduler()
{
    Stop();
}

void Scheduler::Post(Clock::time_point due, Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push({due, m_sequence++, std::move(job)});
    }
    m_wake.notify_one();
}

void Scheduler::PostAll(std::vector<std::pair<Clock::time_point, Job>> jobs)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& [due, job] : jobs)
            m_queue.push({due, m_sequence++, std::move(job)});
    }
    m_wake.notify_one();
}

void Scheduler::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // joinable makes a second Stop, such as the destructor's after an explicit one, return without
    // joining again. A job already running finishes first.
    if (m_thread.joinable())
        m_thread.join();
}

void Scheduler::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const Clock::time_point due = m_queue.top().due;
        if (Clock::now() < due) {
            // The loop goes round again after a wake, because an earlier job may have been posted
            // or the wake may be spurious.
            m_wake.wait_until(lock, due);
            continue;
        }
        // priority_queue::top is const; the job is moved out just before pop removes it.
        Job job = std::move(const_cast<Entry&>(m_queue.top()).job);
        m_queue.pop();
        // The lock is dropped while the job runs, so a job can call Post without deadlocking.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace devsim
