#pragma once
// Waiting for a device to answer again after a restart or an address change: a first wait,
// then SYSTEM_INFO asked again and again until it is answered.
#include "app/Clock.h"
#include "cgi/HttpGet.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillon {

constexpr const char* kSystemInfoPath = "/cgi-bin/cmd/system?SYSTEM_INFO";

struct SystemInfoPolls
{
    std::chrono::milliseconds firstWait;
    int polls;                       // at most
    std::chrono::milliseconds pause; // between two polls; none after the last
    long timeoutMs;                  // of each poll, before the clock's compression
    // Ask with the default account first and, when refused, at once again with the user's.
    bool defaultCredentialsFirst = false;
};

// True once SYSTEM_INFO at `address` is answered, false when no poll was; none when the
// access was abandoned (the program is closing) or cancelled meanwhile.
std::optional<bool> WaitUntilAnswering(const std::string& address, const SystemInfoPolls& polls,
                                       const DeviceAccess& access, Clock& clock);

} // namespace quillon
