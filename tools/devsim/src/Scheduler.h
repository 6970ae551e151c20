#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace devsim {

// One thread that runs jobs at their due time, in due-time order and, for equal times, in the
// order they were posted. Answers to a request are posted here so that sending a thousand of
// them never holds up the receiving of the next datagram; the ends of reboots and the address
// moves of assignment run here too.
class Scheduler
{
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void()>;

    Scheduler();
    ~Scheduler(); // drops the jobs that are not due yet
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void Post(Clock::time_point due, Job job);
    // Posts many jobs under one lock.
    void PostAll(std::vector<std::pair<Clock::time_point, Job>> jobs);

    void Stop();

private:
    struct Entry
    {
        Clock::time_point due;
        uint64_t sequence;
        Job job;
        bool operator>(const Entry& other) const
        {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> m_queue;
    uint64_t m_sequence = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace devsim
