#pragma once
// Sends the address-assignment datagrams: one broadcast per device from the chosen adapter.
#include "address/AddressAllocation.h"
#include "address/AddressAssignRequest.h"

#include <functional>
#include <string>
#include <vector>

namespace quillon {

struct AssignmentBatch
{
    std::string adapterAddress; // the local address to send from, dotted decimal
    AssignmentMap assignments;
    bool dynamic = true; // mode 1 (DHCP) when set, else 2; the address is sent either way
    std::string netmask; // dotted decimal texts of the address fields
    std::string gateway;
    AssignCredentials credentials;
};

// The first text of the batch that does not fit its field, named as UnfitRequestText names
// it; empty when all fit.
std::string UnfitBatchText(const AssignmentBatch& batch);

// Sends one datagram per map entry, in ascending address order, to 255.255.255.255 port
// 6005 from a socket bound to any address on port 6005 (beside the discovery engine's own,
// both with SO_REUSEADDR) that sends from the adapter's address through its interface.
// Returns the new addresses as dotted decimal, one per entry, in that order. A datagram not
// sent in full, or not sent at all because no socket could be set up on the adapter, calls
// sendFail (the front end's "Send fail") and the next one is still sent. When a text does
// not fit (UnfitBatchText), nothing is sent and the list is empty.
std::vector<std::string> SendAddressAssignments(const AssignmentBatch& batch,
                                                const std::function<void()>& sendFail);

} // namespace quillon
