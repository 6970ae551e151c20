#pragma once
#include "cli/ListOutput.h"
#include "devices/NetworkAdapters.h"

#include <ostream>
#include <vector>

namespace quillon::cli {

// The interfaces that can be chosen (loopback left out): one line per IPv4 address, and one with empty
// address and netmask for an interface that has none: address, netmask, interface name and "up" or "down".
void PrintAdapters(std::ostream& out, const std::vector<NetworkInterface>& interfaces, OutputFormat format);

} // namespace quillon::cli
