#pragma once
// Every wait of a task goes through a Clock, so that tests can compress the 30 s, 90 s,
// 150 s and 5 s waits of the product, and the network time-outs that go with them. The
// product always uses RealClock.
#include <atomic>
#include <chrono>

namespace quillon {

class Clock
{
public:
    virtual ~Clock() = default;
    // Waits for the time; returns false at once when `abandon` is set (the program is closing).
    virtual bool Wait(std::chrono::milliseconds duration, const std::atomic<bool>* abandon = nullptr) = 0;
    // A network time-out of `ms` milliseconds as this clock counts it.
    virtual long TimeoutMs(long ms) const = 0;
};

class RealClock final : public Clock
{
public:
    bool Wait(std::chrono::milliseconds duration, const std::atomic<bool>* abandon = nullptr) override;
    long TimeoutMs(long ms) const override { return ms; }
};

// True when there is a flag and it is set.
inline bool IsSet(const std::atomic<bool>* flag)
{
    return flag && flag->load();
}

// A clock wait that also ends, within a second of clock time, when `stop` is set; false when
// either flag ended it.
bool WaitUnlessStopped(Clock& clock, std::chrono::milliseconds duration, const std::atomic<bool>* abandon,
                       const std::atomic<bool>* stop);

// The one clock of the running program.
RealClock& TheRealClock();

} // namespace quillon
