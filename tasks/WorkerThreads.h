#pragma once
// The threads of the program's workers: a task's per-device workers (its wait is for them),
// the manual device queries of each search, and threads that may run on after the task that
// started them (the address change's rediscovery watcher). Each thread gets a stop flag that
// its work may watch. Workers report through the UiThread, so every join below must run
// while that thread is served (or once AllEnded()).
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

class WorkerThreads
{
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    // Stops and joins what still runs.
    ~WorkerThreads();

    // Runs work on a thread of its own. With stopOthers, the threads still running are told
    // to stop first (they are not waited for).
    void Start(std::function<void(const std::atomic<bool>& stop)> work, bool stopOthers = false);
    void Start(std::function<void()> work);
    // Called on each thread right after its work has ended: how a wait learns of it without
    // polling. Set it before the first Start.
    void OnEnded(std::function<void()> handler) { m_onEnded = std::move(handler); }
    // Sets every running thread's stop flag.
    void StopAll();

    bool AllEnded() const;
    // Threads started and ended since construction, joined or not.
    std::size_t Count() const;
    std::size_t EndedCount() const;

    // Joins the threads that have ended, so a long-lived holder does not grow.
    void JoinEnded();
    void JoinAll();

private:
    void StopLocked();

    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    mutable std::mutex m_mutex;
    std::function<void()> m_onEnded;
    std::vector<Worker> m_workers;
    std::size_t m_started = 0;
    std::shared_ptr<std::atomic<std::size_t>> m_ended = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace quillon
