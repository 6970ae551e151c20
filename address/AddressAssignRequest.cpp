/*
 * Lays out the 224-byte assignment datagram at fixed offsets, with little-endian integers and
 * zero-padded texts. It refuses to build when a text would run past its field.
 */
#include "address/AddressAssignRequest.h"

#include "app/Base64.h"

#include <algorithm>
#include <cstring>

namespace quillon {
namespace {

// Each field runs up to the next offset: 32 bytes each for MAC and account, 64 for the
// credentials, 4 for the mode and 16 each for address, netmask and gateway; bytes 192 to 223 stay
// zero.
constexpr std::size_t kMagic = 0;
constexpr std::size_t kType = 4;
constexpr std::size_t kLength = 8;
constexpr std::size_t kMac = 12;
constexpr std::size_t kAccount = 44;
constexpr std::size_t kCredentials = 76;
constexpr std::size_t kMode = 140;
constexpr std::size_t kAddress = 144;
constexpr std::size_t kNetmask = 160;
constexpr std::size_t kGateway = 176;
constexpr std::uint32_t kRequestType = 1;
// The length counts the bytes after the 12-byte header of magic, type and length: 224 - 12 = 212.
constexpr std::uint32_t kBodyLength = kAssignRequestSize - 12;

void PutU32(AssignRequestBytes& bytes, std::size_t offset, std::uint32_t value)
{
    // Least significant byte first: 212 is written as D4 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The bytes are already zero, so what follows the text up to the field's end stays zero.
void PutText(AssignRequestBytes& bytes, std::size_t offset, const std::string& text)
{
    // No bound is checked here. BuildAddressAssignRequest runs UnfitRequestText first, and the
    // credentials text is already cut to its 64 bytes.
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

} // namespace

std::string UnfitRequestText(const AssignRequestFields& fields)
{
    if (fields.mac.size() > kMacTextMax)
        return "MAC address";
    if (fields.credentials.account.size() > kAccountTextMax)
        return "account";
    if (fields.address.size() > kAddressTextMax)
        return "address";
    if (fields.netmask.size() > kAddressTextMax)
        return "netmask";
    if (fields.gateway.size() > kAddressTextMax)
        return "gateway";
    return {};
}

std::string CredentialsText(const AssignCredentials& credentials)
{
    // Base64 gives 4 characters per 3 input bytes, so an input of 48 bytes gives exactly 64, while
    // 49 bytes give 68, which are cut to 64.
    std::string text = Base64Encode(credentials.account + ":" + credentials.password);
    text.resize(std::min(text.size(), kCredentialsTextMax));
    return text;
}

std::optional<AssignRequestBytes> BuildAddressAssignRequest(const AssignRequestFields& fields)
{
    if (!UnfitRequestText(fields).empty())
        return std::nullopt;
    // Value-initialised to zero, which PutText relies on for the padding of every text field.
    AssignRequestBytes bytes{};
    std::memcpy(bytes.data() + kMagic, "ZYLo", 4);
    PutU32(bytes, kType, kRequestType);
    PutU32(bytes, kLength, kBodyLength);
    PutText(bytes, kMac, fields.mac);
    PutText(bytes, kAccount, fields.credentials.account);
    PutText(bytes, kCredentials, CredentialsText(fields.credentials));
    PutU32(bytes, kMode, static_cast<std::uint32_t>(fields.mode));
    PutText(bytes, kAddress, fields.address);
    PutText(bytes, kNetmask, fields.netmask);
    PutText(bytes, kGateway, fields.gateway);
    return bytes;
}

} // namespace quillon
