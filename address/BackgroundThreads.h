#pragma once
// Threads that may run on after the task that started them (the address change's
// rediscovery watcher). The front end keeps one holder for the program's life and, at
// exit, stops and joins it.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

class BackgroundThreads
{
public:
    BackgroundThreads() = default;
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;
    // Stops and joins what still runs; the same care as for JoinAll applies.
    ~BackgroundThreads();

    // Runs work on a thread of its own; work ends early once `stop` is set. With
    // stopOthers, the threads still running are told to stop first (they are not waited for).
    void Start(std::function<void(const std::atomic<bool>& stop)> work, bool stopOthers);
    // Sets every running thread's stop flag.
    void StopAll();
    bool AllEnded() const;
    // Joins every thread. Threads may be waiting for the UiThread: serve it meanwhile.
    void JoinAll();

private:
    struct Runner
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    mutable std::mutex m_mutex;
    std::vector<Runner> m_runners;
};

} // namespace quillon
