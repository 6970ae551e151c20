#pragma once
// The frame every batch task runs in: the selection rule, and the threads of the running
// task that its wait (the wait box, or the command-line tool's progress wait) waits for.
#include "devices/DeviceList.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

namespace TaskWarning {
constexpr int NothingTicked = 549;
constexpr int BlockedTicked = 550;
} // namespace TaskWarning

// 0 when the ticked devices may run the task; else the warning: nothing ticked, or (unless
// the task accepts them) a ticked device that is blocked.
int CheckSelection(const DeviceList& list, bool refuseBlocked);

// Threads that a wait is for. Each runs one worker; the task has ended when all have.
class TaskThreads
{
public:
    TaskThreads() = default;
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;
    // Joins what is still running: the workers report through the UiThread, so destroy it
    // only once AllEnded() (or while that thread is served).
    ~TaskThreads();

    void Start(std::function<void()> work);
    bool AllEnded() const;
    std::size_t Count() const;
    std::size_t EndedCount() const;
    // Joins every thread; serve the UiThread meanwhile or call it after AllEnded().
    void JoinAll();

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    mutable std::mutex m_mutex;
    std::vector<Worker> m_workers;
};

} // namespace quillon
