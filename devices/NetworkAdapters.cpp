/*
 * Reads the host's interfaces from getifaddrs on every call and builds on that one list:
 * interfaces with their IPv4 addresses, the flat list of usable addresses, the selector's texts,
 * and the way from a selected entry back to an adapter. Nothing is cached, so each call sees the
 * interfaces as they are now.
 */
#include "devices/NetworkAdapters.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <iterator>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace quillon {
namespace {

std::string DottedDecimal(const sockaddr* address)
{
    // A null address, such as a missing netmask, leaves the zero-filled buffer and gives an empty
    // string.
    char text[INET_ADDRSTRLEN] = {};
    if (address)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

} // namespace

std::vector<NetworkInterface> EnumerateNetworkInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return interfaces; // treated as a host without adapters
    // Frees the list on every return path, after the names have been copied into strings.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    // An interface appears once per address family; its IPv4 entries name its addresses.
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Merges entries by name, so an interface keeps the up and loopback flags of its first
        // entry.
        auto known = std::find_if(interfaces.begin(), interfaces.end(),
                                  [&](const NetworkInterface& each) { return each.name == entry->ifa_name; });
        if (known == interfaces.end())
            known = interfaces.insert(interfaces.end(), {entry->ifa_name,
                                                         (entry->ifa_flags & IFF_UP) != 0,
                                                         (entry->ifa_flags & IFF_LOOPBACK) != 0,
                                                         {}});
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            known->addresses.push_back({DottedDecimal(entry->ifa_addr), DottedDecimal(entry->ifa_netmask),
                                        entry->ifa_name, if_nametoindex(entry->ifa_name)});
    }
    return interfaces;
}

std::vector<AdapterAddress> EnumerateAdapterAddresses()
{
    std::vector<AdapterAddress> adapters;
    for (NetworkInterface& networkInterface : EnumerateNetworkInterfaces()) {
        // Only interfaces that are up and not loopback contribute; their addresses are moved out
        // of the temporary list.
        if (networkInterface.up && !networkInterface.loopback)
            std::move(networkInterface.addresses.begin(), networkInterface.addresses.end(),
                      std::back_inserter(adapters));
    }
    return adapters;
}

std::vector<std::string> ListAdapterAddresses()
{
    std::vector<std::string> entries;
    for (const AdapterAddress& adapter : EnumerateAdapterAddresses())
        entries.push_back(adapter.address + " / " + adapter.netmask);
    return entries;
}

std::string SelectedAdapterAddress(std::string_view entryText)
{
    // Read like "%s": leading blanks skipped, the token ends at the next blank.
    const std::size_t start = entryText.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    const std::string_view rest = entryText.substr(start);
    return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

std::optional<AdapterAddress> FindAdapter(std::string_view address)
{
    // Enumerates afresh on each call and returns the first match in enumeration order, so an
    // address held by two interfaces yields the earlier one.
    for (AdapterAddress& adapter : EnumerateAdapterAddresses()) {
        if (adapter.address == address)
            return std::move(adapter);
    }
    return std::nullopt;
}

} // namespace quillon
