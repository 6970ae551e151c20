#pragma once

#include "Device.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// The discovery datagrams as a device sees them. Written from the protocol description alone:
// nothing here is shared with the tool that reads them.

inline constexpr uint16_t kRecorderPort = 2900;
inline constexpr uint16_t kReplyPort = 6005;
inline constexpr uint16_t kAuxPort = 6006;

// The whole request payload: these 8 ASCII bytes, no NUL.
inline constexpr std::string_view kDiscoveryRequest = "80503736";

inline constexpr std::size_t kDeviceReplySize = 268;
using DeviceReply = std::array<uint8_t, kDeviceReplySize>;

// A NUL-terminated text field of the 268-byte answer: it starts at offset and must end (NUL
// included) before end, the offset of the next field.
struct TextField
{
    std::string_view name;
    std::size_t offset;
    std::size_t end;
    std::size_t Capacity() const { return end - offset - 1; } // longest text that keeps its NUL
};

inline constexpr std::array<TextField, 7> kTextFields{{
    {"serial1", 36, 44},
    {"address", 44, 76},
    {"multicast", 76, 92},
    {"mac", 92, 128},
    {"firmware", 128, 160},
    {"serial2", 192, 218},
    {"model", 240, 268},
}};
inline constexpr std::size_t kHttpPortOffset = 160; // u16 little-endian
inline constexpr std::size_t kChannelOffset = 218;  // u8, 0 for a single-channel device

std::optional<TextField> FindTextField(std::string_view name);

// The answer of a camera (channelNumber 0) or of one encoder channel (1..N). Every byte that is
// not a listed field is zero; reply overrides are applied last.
DeviceReply BuildDeviceReply(const Device& device, int channelNumber);

// The recorder's tagged text (no NUL is sent), or its override text.
std::string BuildRecorderReply(const Device& device);

// The recorder text built from the device's fields, whatever the override says; for size checks.
std::string RegularRecorderReply(const Device& device);

// The tool reads a recorder answer into a 512-byte buffer, so a longer one would be cut.
inline constexpr std::size_t kRecorderReplyMax = 511;

} // namespace devsim
