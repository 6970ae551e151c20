#include "tasks/TaskFrame.h"

#include <algorithm>

namespace quillon {

int CheckSelection(const DeviceList& list, bool refuseBlocked)
{
    const std::vector<DeviceKey> ticked = list.TickedDevices();
    if (ticked.empty())
        return TaskWarning::NothingTicked;
    if (refuseBlocked) {
        for (const DeviceKey key : ticked) {
            if (list.Find(key)->blocked)
                return TaskWarning::BlockedTicked;
        }
    }
    return 0;
}

TaskThreads::~TaskThreads()
{
    JoinAll();
}

void TaskThreads::Start(std::function<void()> work)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), ended] {
        work();
        *ended = true;
    });
    std::lock_guard lock(m_mutex);
    m_workers.push_back({std::move(thread), std::move(ended)});
}

bool TaskThreads::AllEnded() const
{
    return EndedCount() == Count();
}

std::size_t TaskThreads::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_workers.size();
}

std::size_t TaskThreads::EndedCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_workers.begin(), m_workers.end(), [](const Worker& worker) { return worker.ended->load(); }));
}

void TaskThreads::JoinAll()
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
