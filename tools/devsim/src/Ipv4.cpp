/*
 * Parses, formats and checks IPv4 addresses and netmasks, with every address as a host-order
 * integer.
 */
#include "Ipv4.h"

#include <arpa/inet.h>

namespace devsim {

std::optional<uint32_t> ParseIpv4(std::string_view text)
{
    // inet_pton takes only the plain dotted-decimal form (no octal, no short forms).
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    std::string copy(text);
    in_addr addr{};
    if (inet_pton(AF_INET, copy.c_str(), &addr) != 1)
        return std::nullopt;
    return ntohl(addr.s_addr);
}

std::string FormatIpv4(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
           std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

// Counts the leading one bits, then rebuilds a mask from that count. 0xFFFFFF00 gives 24.
// 0xFF00FF00 stops at 8, its rebuilt mask 0xFF000000 does not match, so nothing is returned.
std::optional<int> PrefixLength(uint32_t netmask)
{
    int prefix = 0;
    while (prefix < 32 && (netmask & (0x80000000u >> prefix)))
        ++prefix;
    // A prefix of 0 is handled apart because shifting a 32-bit value by 32 is undefined.
    uint32_t expected = prefix == 0 ? 0 : ~0u << (32 - prefix);
    if (netmask != expected)
        return std::nullopt;
    return prefix;
}

} // namespace devsim
