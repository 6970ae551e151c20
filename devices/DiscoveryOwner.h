#pragma once
#include "devices/DeviceInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

// A 228-byte address-assignment reply, as received.
using AssignReplyBytes = std::array<std::uint8_t, 228>;

// What the discovery engine hands its findings to. The finder calls these through the
// UiThread, so they run on the user-interface thread one at a time; only AdvancedSearch is
// read from the finder's own thread.
class DiscoveryOwner
{
public:
    virtual ~DiscoveryOwner() = default;

    // Marks listed rows that hold the address with another MAC; true when the answer conflicts.
    virtual bool CheckAddressConflict(const std::string& address, const std::string& mac) = 0;
    // What CheckAddressConflict would answer once the answers still on their way are listed
    // too (their MACs under the same address), without marking anything.
    virtual bool PredictAddressConflict(const std::string& address, const std::string& mac,
                                        const std::vector<std::string>& pendingMacs) const = 0;
    // A device report with its flags word.
    virtual void OnDeviceInfo(const DeviceInfo& info, std::uint32_t flags) = 0;
    virtual void OnAddressAssignReply(const AssignReplyBytes& reply) = 0;
    virtual void AddUrlLogin(const std::string& address) = 0;
    // Thread-safe: the search mode of the current search.
    virtual bool AdvancedSearch() const = 0;
};

} // namespace quillon
