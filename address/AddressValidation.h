#pragma once
// The checks of the address fields (start address, netmask, gateway) before any address is
// handed out. Warnings are string ids, shown by the front end; 0 means the fields are fine.
#include <cstdint>

namespace quillon {

namespace AddressWarning {
constexpr int NotEnoughAddresses = 542;
constexpr int OtherSubnet = 543; // start address outside the gateway's subnet
constexpr int StartNotUnicast = 544;
constexpr int InvalidNetmask = 545;
constexpr int GatewayNotUnicast = 546;
// A text does not fit its field of the datagram (an account or MAC longer than 31 bytes).
// There is no string for it: AddressChange::RefusalText() says which text, in English.
constexpr int TextTooLong = -1;
} // namespace AddressWarning

enum class AddressCheck
{
    Valid,
    OtherSubnet,
    NotUnicast
};

// First octet 1 to 223 and last octet not 0. A last octet of 255 counts as a host.
bool IsUnicastHost(std::uint32_t address);

// An address against the gateway's subnet, then as a unicast host.
AddressCheck CheckAddress(std::uint32_t address, std::uint32_t netmask, std::uint32_t gateway);

// The 1 bits run contiguously from bit 31 down; 0.0.0.0 and 255.255.255.255 pass.
bool IsValidNetmask(std::uint32_t netmask);

// The first warning of: netmask, start address (other subnet, then not unicast), gateway.
int ValidateAddressFields(std::uint32_t start, std::uint32_t netmask, std::uint32_t gateway);

} // namespace quillon
