#pragma once

#include "AddressManager.h"
#include "FleetState.h"
#include "Scheduler.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace devsim {

// Where an accepted address assignment sends a device.
struct MoveTarget
{
    uint32_t address;
    uint32_t netmask;
    uint32_t gateway;
};

// The changes of a device over time: reboots and address moves, run as Scheduler jobs. Whenever
// the set of devices that serve HTTP (or their addresses) changes, `servingChanged` is called,
// without the fleet lock held, so the web server can open and close its listening sockets.
//
// Call these without holding the fleet lock.
class Lifecycle
{
public:
    Lifecycle(FleetState& state, Scheduler& scheduler, AddressManager& addresses, bool verbose);
    ~Lifecycle(); // stops the scheduler first: its pending jobs call back into this object
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Replaces the callback; returns only once a call of the previous one has finished.
    void SetServingChanged(std::function<void()> servingChanged);

    // Down now (no HTTP, no datagrams), back after the device's reboot_ms unless it never returns.
    void Reboot(std::size_t index);

    // After delayMs the device leaves its address for the target: the new address goes on the
    // interface, the old one comes off unless another device still has it. A later move of the
    // same device replaces one that is still pending.
    void ScheduleMove(std::size_t index, MoveTarget target, uint32_t delayMs);

private:
    void Changed();

    FleetState& m_state;
    Scheduler& m_scheduler;
    AddressManager& m_addresses;
    bool m_verbose;
    std::mutex m_callbackMutex;
    std::function<void()> m_servingChanged;
};

} // namespace devsim
