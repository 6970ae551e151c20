#pragma once
// The datagram that tells one device, recognised by its MAC address, to take a new address
// or to take one from DHCP. 224 bytes, little-endian integers, zero-filled text fields.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

constexpr std::uint16_t kAddressAssignPort = 6005;
constexpr std::size_t kAssignRequestSize = 224;
using AssignRequestBytes = std::array<std::uint8_t, kAssignRequestSize>;

enum class AssignMode : std::uint32_t
{
    Dhcp = 1,
    Static = 2
};

// The account and password as the main window holds them when the sending starts.
struct AssignCredentials
{
    std::string account;
    std::string password;
};

struct AssignRequestFields
{
    std::string mac;
    AssignCredentials credentials;
    AssignMode mode = AssignMode::Dhcp;
    std::string address; // dotted decimal
    std::string netmask;
    std::string gateway;
};

// The longest texts that still leave their NUL inside the field, in bytes.
constexpr std::size_t kMacTextMax = 31;
constexpr std::size_t kAccountTextMax = 31;
constexpr std::size_t kAddressTextMax = 15;
// The credentials field holds at most this many Base64 characters; longer ones are cut, and
// a value of exactly this length has no NUL.
constexpr std::size_t kCredentialsTextMax = 64;

// The name of the first text that does not fit its field ("MAC address", "account",
// "address", "netmask", "gateway"); empty when all fit. Such a request is not built: a cut
// account or MAC would name another account or no device.
std::string UnfitRequestText(const AssignRequestFields& fields);

// Base64 of "account:password", cut to the field's 64 characters.
std::string CredentialsText(const AssignCredentials& credentials);

// The datagram; none when a text does not fit (UnfitRequestText).
std::optional<AssignRequestBytes> BuildAddressAssignRequest(const AssignRequestFields& fields);

} // namespace quillon
