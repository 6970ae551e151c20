#include "address/AddressAssignSender.h"

#include "app/Ipv4Text.h"
#include "devices/DiscoveryPort.h"
#include "devices/NetworkAdapters.h"

namespace quillon {
namespace {

AssignRequestFields FieldsOf(const AssignmentBatch& batch, std::uint32_t address, const std::string& mac)
{
    AssignRequestFields fields;
    fields.mac = mac;
    fields.credentials = batch.credentials;
    fields.mode = batch.dynamic ? AssignMode::Dhcp : AssignMode::Static;
    fields.address = FormatAddress(address);
    fields.netmask = batch.netmask;
    fields.gateway = batch.gateway;
    return fields;
}

} // namespace

std::string UnfitBatchText(const AssignmentBatch& batch)
{
    for (const auto& [address, mac] : batch.assignments) {
        std::string unfit = UnfitRequestText(FieldsOf(batch, address, mac));
        if (!unfit.empty())
            return unfit;
    }
    return {};
}

std::vector<std::string> SendAddressAssignments(const AssignmentBatch& batch,
                                                const std::function<void()>& sendFail)
{
    std::vector<std::string> sent;
    if (!UnfitBatchText(batch).empty())
        return sent;

    // No socket when the adapter is gone or the port cannot be bound: then nothing leaves,
    // rather than leaving from whichever interface the routing table picks.
    const std::optional<AdapterAddress> adapter = FindAdapter(batch.adapterAddress);
    const unsigned interfaceIndex = adapter ? adapter->interfaceIndex : 0;
    const UniqueFd socket =
        DiscoveryPort::OpenSocket(kAddressAssignPort, batch.adapterAddress, interfaceIndex);

    for (const auto& [address, mac] : batch.assignments) {
        // Each datagram is built whole, so no byte of the previous device's texts is left behind.
        const AssignRequestFields fields = FieldsOf(batch, address, mac);
        const AssignRequestBytes bytes = *BuildAddressAssignRequest(fields);
        sent.push_back(fields.address);
        long written = -1;
        if (socket.Valid())
            written = DiscoveryPort::SendBroadcast(socket.Get(), std::string(bytes.begin(), bytes.end()),
                                                   batch.adapterAddress, interfaceIndex, kAddressAssignPort);
        if (written != static_cast<long>(kAssignRequestSize) && sendFail)
            sendFail();
    }
    return sent;
}

} // namespace quillon
