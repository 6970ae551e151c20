#pragma once
// Which ticked device gets which address: consecutive free addresses from the start address
// within the gateway's subnet, skipping addresses in use by any listed device and the gateway.
#include "devices/DeviceList.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillon {

// New address (host order) to the MAC text of the device that is to take it, ascending.
using AssignmentMap = std::map<std::uint32_t, std::string>;

// The current addresses of the top-level rows, ticked or not (a text that is no address
// reads as 255.255.255.255).
std::set<std::uint32_t> UsedAddresses(const DeviceList& list);

// The "MAC Address" cell of each key, in the keys' order; empty for a row without one.
std::vector<std::string> MacsOf(const DeviceList& list, const std::vector<DeviceKey>& keys);

struct Allocation
{
    int warning = 0;                      // 0, or AddressWarning::NotEnoughAddresses
    AssignmentMap assignments;            // empty unless every MAC got an address
    std::vector<std::uint32_t> addresses; // the address of each MAC, in the MACs' order
};

// Hands out one address per MAC, in order, from `start` upwards. The count never wraps past
// 255.255.255.255, so addresses grow with the MACs' order: the ascending map order is the
// MACs' order, and no address is handed out twice. Expects fields that passed
// ValidateAddressFields.
Allocation AllocateAddresses(std::uint32_t start, std::uint32_t netmask, std::uint32_t gateway,
                             const std::set<std::uint32_t>& used, const std::vector<std::string>& macs);

} // namespace quillon
