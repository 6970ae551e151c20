// Any 228-byte datagram on the reply port taken as an address-assignment reply by a list
// with ticked and unticked devices.
#include "devices/DeviceListOwner.h"

#include <cstdlib>
#include <cstring>

namespace {

quillon::DeviceInfo Device(const char* address, const char* mac, const char* serial)
{
    quillon::DeviceInfo info;
    info[quillon::DeviceInfo::Address] = address;
    info[quillon::DeviceInfo::Mac] = mac;
    info[quillon::DeviceInfo::Firmware] = "R2K-T7Q-K3-V2.1.4";
    info[quillon::DeviceInfo::Serial] = serial;
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    DeviceListOwner owner;
    const DeviceKey ticked = owner.MergeDeviceInfo(Device("192.168.0.20", "00:1A:2B:00:00:20", "S1"), 0);
    const DeviceKey other = owner.MergeDeviceInfo(Device("192.168.0.21", "00:1A:2B:00:00:21", "S2"), 0);
    const DeviceKey unticked = owner.MergeDeviceInfo(Device("192.168.0.22", "00:1A:2B:00:00:22", "S3"), 0);
    owner.SetTicked(ticked, true);
    owner.SetTicked(other, true);

    AssignReplyBytes reply{};
    std::memcpy(reply.data(), data, std::min(size, reply.size()));
    owner.OnAddressAssignReply(reply);
    // A reply reaches at most one ticked row and never an unticked one.
    const DeviceRecord& first = *owner.List().Find(ticked);
    const DeviceRecord& second = *owner.List().Find(other);
    const DeviceRecord& untouched = *owner.List().Find(unticked);
    const bool firstChanged = first.blocked || !first.detailsTip.empty();
    const bool secondChanged = second.blocked || !second.detailsTip.empty();
    if ((firstChanged && secondChanged) || untouched.blocked || !untouched.detailsTip.empty())
        std::abort();
    return 0;
}
