#pragma once
// A clock for tests whose time only moves when every thread taking part is waiting on it:
// it then jumps to the earliest wake-up. Waits of minutes take no real time, and what
// happens at which virtual time does not depend on how fast the machine is.
#include "app/Clock.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace quillon::testing {

class VirtualClock final : public Clock
{
public:
    // `activeThreads` tells how many threads take part right now (those not yet ended).
    explicit VirtualClock(std::function<std::size_t()> activeThreads, long realTimeoutMs = 2000)
        : m_active(std::move(activeThreads)), m_realTimeoutMs(realTimeoutMs)
    {
    }

    bool Wait(std::chrono::milliseconds duration, const std::atomic<bool>* abandon = nullptr) override
    {
        std::unique_lock lock(m_mutex);
        const std::chrono::milliseconds wake = m_now + duration;
        const auto entry = m_wakes.insert(wake);
        bool completed = false;
        for (;;) {
            if (abandon && abandon->load())
                break;
            if (m_now >= wake) {
                completed = true;
                break;
            }
            // Threads woken at the present time must leave before time moves on.
            if (m_wakes.size() >= m_active() && *m_wakes.begin() > m_now) {
                m_now = *m_wakes.begin();
                m_changed.notify_all();
                continue;
            }
            // Polls too, since a thread may end or an abandon flag be set without a notice.
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
        }
        m_wakes.erase(entry);
        m_changed.notify_all();
        return completed;
    }

    // Network time-outs stay short real times: the servers of the tests answer or close at once.
    long TimeoutMs(long) const override { return m_realTimeoutMs; }

    std::chrono::milliseconds Now() const
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

private:
    std::function<std::size_t()> m_active;
    const long m_realTimeoutMs;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::milliseconds m_now{0};
    std::multiset<std::chrono::milliseconds> m_wakes;
};

} // namespace quillon::testing
