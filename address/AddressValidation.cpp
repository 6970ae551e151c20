/*
 * Judges the address fields as unicast hosts inside the gateway's subnet, under a netmask whose
 * ones are contiguous.
 */
#include "address/AddressValidation.h"

namespace quillon {

bool IsUnicastHost(std::uint32_t address)
{
    const std::uint32_t first = address >> 24;
    return first != 0 && first <= 223 && (address & 0xFF) != 0;
}

AddressCheck CheckAddress(std::uint32_t address, std::uint32_t netmask, std::uint32_t gateway)
{
    if ((netmask & gateway) != (netmask & address))
        return AddressCheck::OtherSubnet;
    if (!IsUnicastHost(address))
        return AddressCheck::NotUnicast;
    return AddressCheck::Valid;
}

bool IsValidNetmask(std::uint32_t netmask)
{
    bool seenOne = false;
    for (int bit = 0; bit < 32; ++bit) {
        const bool one = (netmask >> bit) & 1;
        if (one)
            seenOne = true;
        else if (seenOne)
            return false;
    }
    return true;
}

int ValidateAddressFields(std::uint32_t start, std::uint32_t netmask, std::uint32_t gateway)
{
    // The start address is judged before the netmask but a bad netmask is reported first.
    const AddressCheck startCheck = CheckAddress(start, netmask, gateway);
    if (!IsValidNetmask(netmask))
        return AddressWarning::InvalidNetmask;
    if (startCheck == AddressCheck::OtherSubnet)
        return AddressWarning::OtherSubnet;
    if (startCheck == AddressCheck::NotUnicast)
        return AddressWarning::StartNotUnicast;
    // The gateway is compared with itself, so only the unicast test can fail.
    if (CheckAddress(gateway, netmask, gateway) != AddressCheck::Valid)
        return AddressWarning::GatewayNotUnicast;
    return 0;
}

} // namespace quillon
