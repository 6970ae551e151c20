/*
 * Answers the questions the servers ask of the running fleet: who is up, who serves HTTP and on
 * which endpoints, and who still holds an address. Each query walks the devices in fleet order and
 * pairs each Device with the runtime entry at the same index.
 */
#include "FleetState.h"

#include <set>

namespace devsim {

FleetState::FleetState(Fleet loaded) : fleet(std::move(loaded))
{
    runtime.reserve(fleet.devices.size());
    for (const Device& device : fleet.devices)
        runtime.emplace_back(device);
}

bool FleetState::Present(std::size_t index) const
{
    // A switched-on device that is rebooting counts as absent.
    return fleet.devices[index].poweredOn && runtime[index].phase == Phase::Up;
}

bool FleetState::Serving(std::size_t index) const
{
    return Present(index) && fleet.devices[index].http != HttpMode::Off;
}

std::optional<std::size_t> FleetState::HttpOwner(Endpoint endpoint) const
{
    // On a shared endpoint the first serving device in fleet order wins.
    for (std::size_t i = 0; i < fleet.devices.size(); ++i) {
        const Device& device = fleet.devices[i];
        if (device.address == endpoint.first && ListenPort(device) == endpoint.second && Serving(i))
            return i;
    }
    return std::nullopt;
}

std::vector<Endpoint> FleetState::ServingEndpoints() const
{
    // The set drops shared endpoints and sorts by address, then port; Reconcile's binary_search
    // relies on that order.
    std::set<Endpoint> endpoints;
    for (std::size_t i = 0; i < fleet.devices.size(); ++i)
        if (Serving(i))
            endpoints.emplace(fleet.devices[i].address, ListenPort(fleet.devices[i]));
    return {endpoints.begin(), endpoints.end()};
}

bool FleetState::AddressInUse(uint32_t address, std::size_t except) const
{
    // Only power is checked, so a rebooting device keeps its address.
    for (std::size_t i = 0; i < fleet.devices.size(); ++i)
        if (i != except && fleet.devices[i].poweredOn && fleet.devices[i].address == address)
            return true;
    return false;
}

uint16_t ListenPort(const Device& device)
{
    // For example, 0 gives 80 and 8080 stays 8080.
    return device.httpPort == 0 ? 80 : device.httpPort;
}

bool Hears(const Device& device, uint32_t destination)
{
    return destination == 0xffffffffu || destination == device.address ||
           (device.prefixLength <= 30 && destination == (device.address | ~device.netmask));
}

} // namespace devsim
