#pragma once
// A device's description from its own answers: SYSTEM_INFO and the further queries, their
// "key value" lines parsed into the report that the list shows.
#include "cgi/HttpGet.h"
#include "devices/DeviceInfo.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The text after the first occurrence of key up to the line's end (a carriage return
// stays), apostrophes removed; none when the key is absent or the value empty.
std::optional<std::string> ExtractReplyValue(std::string_view text, std::string_view key);

// Takes the MAC, multicast address, firmware, camera name, model and serial number from the
// joined answers of SYSTEM_INFO and its further queries; a field without a value keeps what it had.
void ReadInfoReplies(std::string_view text, int channel, DeviceInfo& info);

// Fills `info` for a channel (-1: the whole multi-channel device, 0: a single-channel
// device, n: channel n) from the device at `address`. `info` should hold the firmware
// version already known. Returns 0 when SYSTEM_INFO was answered, else the report flag of
// its failure (Unreachable, ErrorReply or AuthRefused).
std::uint32_t QueryDeviceInfo(const DeviceAccess& access, int channel, const std::string& address,
                              DeviceInfo& info, long timeoutMs = kCgiTimeoutMs);

} // namespace quillon
