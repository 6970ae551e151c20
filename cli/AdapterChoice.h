#pragma once
#include "devices/NetworkAdapters.h"

#include <optional>
#include <string>
#include <vector>

namespace quillon::cli {

// The address a search runs from: the requested adapter address, which must belong to an
// interface that is up; or an interface name, meaning that interface's first IPv4 address;
// or, when nothing is requested, the first address of an interface that is up. Throws a
// UsageError that says what to choose instead.
std::string ChooseAdapter(const std::optional<std::string>& requested,
                          const std::vector<NetworkInterface>& interfaces);

} // namespace quillon::cli
