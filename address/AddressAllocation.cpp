#include "address/AddressAllocation.h"

#include "address/AddressValidation.h"
#include "app/Ipv4Text.h"
#include "devices/ColumnSet.h"

namespace quillon {

std::set<std::uint32_t> UsedAddresses(const DeviceList& list)
{
    std::set<std::uint32_t> used;
    for (const DeviceKey key : list.TopLevelRows())
        used.insert(CellAddress(list.GetCellText(key, ColumnId::Address).value_or("")));
    return used;
}

std::vector<std::string> MacsOf(const DeviceList& list, const std::vector<DeviceKey>& keys)
{
    std::vector<std::string> macs;
    macs.reserve(keys.size());
    for (const DeviceKey key : keys)
        macs.push_back(list.GetCellText(key, ColumnId::Mac).value_or(""));
    return macs;
}

Allocation AllocateAddresses(std::uint32_t start, std::uint32_t netmask, std::uint32_t gateway,
                             const std::set<std::uint32_t>& used, const std::vector<std::string>& macs)
{
    Allocation result;
    const std::uint32_t subnet = netmask & gateway;
    std::uint32_t next = start;
    for (const std::string& mac : macs) {
        for (bool assigned = false; !assigned; ++next) {
            // From 224.0.0.0 up to the end of the address space no address is a unicast host,
            // so nothing more can be handed out; stopping here also keeps the count from
            // wrapping round to the start (with a netmask of 0.0.0.0 the whole space is one
            // subnet). `next` is therefore at most 223.255.255.255 when it is increased.
            if ((next >> 24) > 223)
                return Allocation{AddressWarning::NotEnoughAddresses, {}, {}};
            if (used.count(next) || next == gateway)
                continue;
            const bool inSubnet = (netmask & next) == subnet;
            if (inSubnet && !IsUnicastHost(next))
                continue;
            if (!inSubnet)
                return Allocation{AddressWarning::NotEnoughAddresses, {}, {}};
            result.assignments.emplace(next, mac);
            result.addresses.push_back(next);
            assigned = true;
        }
    }
    return result;
}

} // namespace quillon
