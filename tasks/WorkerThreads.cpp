/*
 * Owns a set of worker threads, each with its own stop flag and ended flag. Start launches one,
 * StopAll raises every stop flag, JoinEnded joins the finished ones and JoinAll takes and joins
 * the rest. The destructor stops and then joins all of them. Stopping only sets a flag, so a
 * worker ends only when its work checks that flag and returns.
 */
#include "tasks/WorkerThreads.h"

#include <algorithm>

namespace quillon {

WorkerThreads::~WorkerThreads()
{
    StopAll();
    JoinAll();
}

void WorkerThreads::Start(std::function<void(const std::atomic<bool>& stop)> work, bool stopOthers)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    if (stopOthers)
        StopLocked();
    // The thread captures only shared pointers and copies of m_ended and m_onEnded, never this
    // object's members.
    std::thread thread([work = std::move(work), stop, ended, endedCount = m_ended, onEnded = m_onEnded] {
        work(*stop);
        *ended = true;
        ++*endedCount;
        if (onEnded)
            onEnded();
    });
    m_workers.push_back({std::move(thread), std::move(stop), std::move(ended)});
    // m_started counts every start and is never reduced by a join, so AllEnded compares it with
    // the shared ended counter.
    ++m_started;
}

void WorkerThreads::Start(std::function<void()> work)
{
    Start([work = std::move(work)](const std::atomic<bool>&) { work(); });
}

void WorkerThreads::StopAll()
{
    std::lock_guard lock(m_mutex);
    StopLocked();
}

void WorkerThreads::StopLocked()
{
    for (Worker& worker : m_workers)
        *worker.stop = true;
}

bool WorkerThreads::AllEnded() const
{
    return EndedCount() == Count();
}

std::size_t WorkerThreads::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

std::size_t WorkerThreads::EndedCount() const
{
    return m_ended->load();
}

void WorkerThreads::JoinEnded()
{
    std::vector<Worker> ended;
    {
        std::lock_guard lock(m_mutex);
        // stable_partition keeps the unfinished workers in order at the front; the ended ones are
        // joined outside the lock.
        const auto first = std::stable_partition(m_workers.begin(), m_workers.end(),
                                                 [](const Worker& worker) { return !worker.ended->load(); });
        std::move(first, m_workers.end(), std::back_inserter(ended));
        m_workers.erase(first, m_workers.end());
    }
    for (Worker& worker : ended)
        worker.thread.join();
}

void WorkerThreads::JoinAll()
{
    std::vector<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (Worker& worker : workers)
        worker.thread.join();
}

} // namespace quillon
