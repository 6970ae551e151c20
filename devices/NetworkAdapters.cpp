#include "devices/NetworkAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace quillon {
namespace {

std::string DottedDecimal(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (address)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

} // namespace

std::vector<AdapterAddress> EnumerateAdapterAddresses()
{
    std::vector<AdapterAddress> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return adapters; // treated as a host without adapters
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        adapters.push_back({DottedDecimal(entry->ifa_addr), DottedDecimal(entry->ifa_netmask),
                            entry->ifa_name, if_nametoindex(entry->ifa_name)});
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
    for (AdapterAddress& adapter : EnumerateAdapterAddresses()) {
        if (adapter.address == address)
            return std::move(adapter);
    }
    return std::nullopt;
}

} // namespace quillon
