/*
 * Reads and writes the address-assignment datagrams and provides the Base64 encoding compared
 * against the credentials field. ParseAssignRequest accepts a datagram only when its size, magic,
 * type and length all match. It keeps the raw bytes and extracts each text field. BuildAssignReply
 * starts from those raw bytes, so every field the device does not rewrite is echoed as received.
 * Integers are read and written little-endian through explicit byte shifts, whatever the host's
 * byte order.
 */
#include "AssignWire.h"

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

// Each offset is the previous one plus that field's size, e.g. 44 + 32 = 76 for the credentials.
// The 32 reserved bytes from 192 end at 224, where the reply's result goes.
constexpr std::size_t kTypeOffset = 4;
constexpr std::size_t kLengthOffset = 8;
constexpr std::size_t kMacOffset = 12, kMacSize = 32;
constexpr std::size_t kAccountOffset = 44, kAccountSize = 32;
constexpr std::size_t kCredentialsOffset = 76, kCredentialsSize = 64;
constexpr std::size_t kModeOffset = 140;
constexpr std::size_t kAddressOffset = 144, kAddressSize = 16;
constexpr std::size_t kNetmaskOffset = 160, kNetmaskSize = 16;
constexpr std::size_t kGatewayOffset = 176, kGatewaySize = 16;
constexpr std::size_t kResultOffset = 224;

uint32_t GetU32(const uint8_t* data)
{
    // Example: the bytes 01 00 00 00 give 1 on any host.
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

void PutU32(uint8_t* data, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The text of a field: up to its first NUL, or all of it when it has none.
std::string FieldText(const uint8_t* data, std::size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(data);
    // strnlen stops at size, so a field with no NUL, such as a 64-character credentials text, is
    // taken whole without reading past the field.
    return std::string(begin, strnlen(begin, size));
}

} // namespace

std::optional<AssignRequest> ParseAssignRequest(const uint8_t* data, std::size_t size)
{
    // The length field counts the bytes after the 12-byte header: 224 - 12 = 212.
    if (size != kAssignRequestSize || std::memcmp(data, "ZYLo", 4) != 0 || GetU32(data + kTypeOffset) != 1 ||
        GetU32(data + kLengthOffset) != kAssignRequestSize - 12)
        return std::nullopt;
    AssignRequest request;
    // The raw bytes are kept so the reply can echo the request's fields unchanged.
    std::copy(data, data + size, request.bytes.begin());
    request.mac = FieldText(data + kMacOffset, kMacSize);
    request.account = FieldText(data + kAccountOffset, kAccountSize);
    request.credentials = FieldText(data + kCredentialsOffset, kCredentialsSize);
    request.mode = GetU32(data + kModeOffset);
    request.address = FieldText(data + kAddressOffset, kAddressSize);
    request.netmask = FieldText(data + kNetmaskOffset, kNetmaskSize);
    request.gateway = FieldText(data + kGatewayOffset, kGatewaySize);
    return request;
}

AssignReply BuildAssignReply(const AssignRequest& request, const std::string& deviceMac, AssignResult result)
{
    AssignReply reply{};
    std::copy(request.bytes.begin(), request.bytes.end(), reply.begin());
    PutU32(reply.data() + kTypeOffset, 2);
    // 228 - 12 = 216, the same header convention as the request.
    PutU32(reply.data() + kLengthOffset, static_cast<uint32_t>(kAssignReplySize - 12));
    std::fill_n(reply.data() + kMacOffset, kMacSize, 0);
    // At most 31 bytes are copied, so the MAC field always keeps a terminating NUL; a longer MAC
    // text is cut short.
    std::memcpy(reply.data() + kMacOffset, deviceMac.data(), std::min(deviceMac.size(), kMacSize - 1));
    std::fill_n(reply.data() + kCredentialsOffset, kCredentialsSize, 0);
    PutU32(reply.data() + kResultOffset, static_cast<uint32_t>(result));
    return reply;
}

// Packs three bytes at a time into a 24-bit group, zero-filling a short last group, and emits four
// 6-bit symbols. Of a last group holding n bytes, only n + 1 symbols are real and the rest are
// '='. Example: "ab" (n = 2) gives group 0x616200, symbols 24, 22, 8, which are "YWI", then "=".
std::string Base64(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3f] : '=';
    }
    return text;
}

} // namespace devsim
