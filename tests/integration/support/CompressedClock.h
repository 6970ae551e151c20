#pragma once
// A clock for tests: every wait and network time-out of the product, divided by a factor,
// so a two-minute reboot poll runs in seconds while keeping its proportions.
#include "app/Clock.h"

namespace quillon::testing {

class CompressedClock final : public Clock
{
public:
    explicit CompressedClock(long factor) : m_factor(factor) {}

    bool Wait(std::chrono::milliseconds duration, const std::atomic<bool>* abandon = nullptr) override
    {
        return m_real.Wait(duration / m_factor, abandon);
    }
    long TimeoutMs(long ms) const override { return ms / m_factor; }

private:
    long m_factor;
    RealClock m_real;
};

} // namespace quillon::testing
