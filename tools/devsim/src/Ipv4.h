#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// IPv4 addresses are kept in host byte order inside devsim and converted only at the socket calls.
std::optional<uint32_t> ParseIpv4(std::string_view text);
std::string FormatIpv4(uint32_t address);
// Prefix length of a contiguous netmask, nothing for a mask with holes.
std::optional<int> PrefixLength(uint32_t netmask);

} // namespace devsim
