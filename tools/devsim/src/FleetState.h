#pragma once

#include "CgiStore.h"
#include "Fleet.h"
#include "Scheduler.h"
#include "UpdateState.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace devsim {

enum class Phase
{
    Up,
    Rebooting // refuses connections and answers no datagram until it is back (or for good)
};

// What changes about a device while devsim runs, beside its address and credentials (which
// stay in its Device).
struct DeviceRuntime
{
    explicit DeviceRuntime(const Device& device)
        : store(device), update(InitialUpdateState(device)), capabilityBusyLeft(device.capabilityBusy)
    {
    }

    Phase phase = Phase::Up;
    CgiStore store;
    UpdateState update;
    Scheduler::Clock::time_point bootedAt = Scheduler::Clock::now();
    uint32_t boots = 1;
    uint32_t capabilityBusyLeft;
    // A reboot's end, or an accepted address move, applies only if no later one replaced it.
    uint64_t bootGeneration = 0;
    uint64_t moveGeneration = 0;
};

// A TCP endpoint a device's web server listens on.
using Endpoint = std::pair<uint32_t, uint16_t>; // address, port (host byte order)

// The fleet while devsim runs: the devices and their run-time state, under one lock. Discovery,
// the HTTP server and address assignment all read and change it with `mutex` held; the functions
// below expect it held.
struct FleetState
{
    explicit FleetState(Fleet loaded);

    std::mutex mutex;
    Fleet fleet;
    std::vector<DeviceRuntime> runtime; // one per device, same order

    // Switched on and not rebooting: answers discovery, address assignment and HTTP.
    bool Present(std::size_t index) const;
    // Present, with its web server on (in any mode but "off").
    bool Serving(std::size_t index) const;
    // The device whose web server answers at this local address and port: the first serving one
    // in fleet order, which is how a shared address is settled.
    std::optional<std::size_t> HttpOwner(Endpoint endpoint) const;
    // Every endpoint some device serves on.
    std::vector<Endpoint> ServingEndpoints() const;
    // Some switched-on device other than `except` has this address, so it stays on the interface.
    bool AddressInUse(uint32_t address, std::size_t except) const;
};

// The TCP port a device's web server listens on: its HTTP port, 0 meaning the standard 80.
uint16_t ListenPort(const Device& device);

// A device hears a broadcast to everyone or to its own subnet, and a unicast to its own address.
bool Hears(const Device& device, uint32_t destination);

} // namespace devsim
