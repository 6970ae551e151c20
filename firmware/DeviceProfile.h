#pragma once
// The profile a device reports in its SYSTEM_INFO ("Profile ID = "), cut before its first
// '-': what a configuration backup is marked with and a restore checks.
#include "app/Clock.h"
#include "cgi/HttpGet.h"

#include <string>
#include <string_view>

namespace quillon {

inline constexpr const char* kProfileQueryPath = "/cgi-bin/cmd/system?CHANNEL=1&SYSTEM_INFO";

// The profile in a SYSTEM_INFO answer; empty when there is no such line.
std::string ProfileOf(std::string_view systemInfo);

// Asks the device; empty when it does not answer or reports no profile.
std::string QueryProfile(const DeviceAccess& access, const std::string& address, std::size_t bufferSize,
                         Clock& clock);

} // namespace quillon
