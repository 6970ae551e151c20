#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// The address-assignment datagrams as a device sees them, written from the protocol description.
//
// Request, 224 bytes on port 6005, integers u32 little-endian, texts NUL-terminated inside their
// field (a 64-character credentials text fills its field with no NUL):
//   0 magic "ZYLo" | 4 type 1 | 8 length 212 | 12 mac (32) | 44 account (32) |
//   76 credentials (64): Base64 of "account:password" | 140 mode: 1 DHCP, 2 static |
//   144 address (16) | 160 netmask (16) | 176 gateway (16) | 192 reserved (32)
// Reply, 228 bytes: the request's layout with type 2, length 216, the device's own MAC, the
// credentials field cleared (a password is not broadcast twice), then at 224 the result.

inline constexpr std::size_t kAssignRequestSize = 224;
inline constexpr std::size_t kAssignReplySize = 228;
inline constexpr uint16_t kAssignPort = 6005;

enum class AssignMode : uint32_t
{
    Dhcp = 1,
    Static = 2
};

// Result values of the reply.
enum class AssignResult : uint32_t
{
    Accepted = 0,
    BadCredentials = 1, // the account or the password is not the device's
    BadRequest = 2      // a mode other than 1 and 2, or a static address, netmask or gateway unusable
};

struct AssignRequest
{
    std::array<uint8_t, kAssignRequestSize> bytes{};
    std::string mac;
    std::string account;
    std::string credentials;
    uint32_t mode = 0;
    std::string address;
    std::string netmask;
    std::string gateway;
};

using AssignReply = std::array<uint8_t, kAssignReplySize>;

// Nothing unless the datagram is exactly a request: 224 bytes, magic, type 1, length 212.
std::optional<AssignRequest> ParseAssignRequest(const uint8_t* data, std::size_t size);

AssignReply BuildAssignReply(const AssignRequest& request, const std::string& deviceMac, AssignResult result);

// RFC 4648 Base64 with "=" padding.
std::string Base64(std::string_view bytes);

} // namespace devsim
