/*
 * Runs work on owned threads, each with its own stop and ended flags, and joins them later. Start
 * joins the threads whose work has returned and can raise the stop flag of all others. The
 * destructor stops and then joins everything, so each work function must watch its stop flag for
 * the destructor to return.
 */
#include "address/BackgroundThreads.h"

#include <algorithm>

namespace quillon {

BackgroundThreads::~BackgroundThreads()
{
    StopAll();
    JoinAll();
}

void BackgroundThreads::Start(std::function<void(const std::atomic<bool>& stop)> work, bool stopOthers)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // ended is set only after work returns, so a thread seen as ended is joined without a long
    // wait.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    if (stopOthers) {
        for (Runner& runner : m_runners)
            *runner.stop = true;
    }
    // Threads that have ended are joined here (at once), so the list does not grow.
    const auto firstFinished = std::stable_partition(
        m_runners.begin(), m_runners.end(), [](const Runner& runner) { return !runner.ended->load(); });
    for (auto it = firstFinished; it != m_runners.end(); ++it)
        it->thread.join();
    m_runners.erase(firstFinished, m_runners.end());
    std::thread thread([work = std::move(work), stop, ended] {
        work(*stop);
        *ended = true;
    });
    m_runners.push_back({std::move(thread), std::move(stop), std::move(ended)});
}

void BackgroundThreads::StopAll()
{
    std::lock_guard lock(m_mutex);
    for (Runner& runner : m_runners)
        *runner.stop = true;
}

bool BackgroundThreads::AllEnded() const
{
    std::lock_guard lock(m_mutex);
    return std::all_of(m_runners.begin(), m_runners.end(),
                       [](const Runner& runner) { return runner.ended->load(); });
}

void BackgroundThreads::JoinAll()
{
    std::vector<Runner> runners;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock and joined outside it, so Start and AllEnded are not blocked
        // while threads finish.
        runners.swap(m_runners);
    }
    for (Runner& runner : runners)
        runner.thread.join();
}

} // namespace quillon
