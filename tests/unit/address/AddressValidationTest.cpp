#include "address/AddressValidation.h"
#include "app/Ipv4Text.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Turns a table literal into its value; a mistyped literal fails the test here instead of silently
// becoming 0, which value_or still hands back so the row runs on.
std::uint32_t A(const char* text)
{
    const auto address = ParseAddress(text);
    EXPECT_TRUE(address) << text;
    return address.value_or(0);
}

TEST(AddressValidation, FirstWarningInTheOrderNetmaskStartGateway)
{
    struct Case
    {
        const char *start, *netmask, *gateway;
        // 0 means no warning; otherwise the one AddressWarning expected, since only the first
        // problem found is reported.
        int warning;
    };
    const Case cases[] = {
        {"192.168.0.100", "255.255.255.0", "192.168.0.254", 0},
        {"192.168.1.10", "255.255.255.0", "192.168.0.254", AddressWarning::OtherSubnet},
        {"192.168.0.0", "255.255.255.0", "192.168.0.254", AddressWarning::StartNotUnicast},
        {"192.168.0.255", "255.255.255.0", "192.168.0.254", 0}, // a last octet of 255 is a host
        {"192.168.0.100", "255.255.0.255", "192.168.0.254", AddressWarning::InvalidNetmask},
        {"192.168.0.100", "0.0.0.0", "192.168.0.254", 0},
        {"192.168.0.100", "255.255.255.255", "192.168.0.100", 0},
        // The start address is judged first, but a bad netmask is what is reported.
        {"192.168.1.10", "255.255.0.255", "192.168.0.254", AddressWarning::InvalidNetmask},
        {"0.0.0.0", "255.0.255.0", "192.168.0.254", AddressWarning::InvalidNetmask},
        // Other subnet comes before not unicast, and both before the gateway.
        {"10.0.0.0", "255.255.255.0", "192.168.0.0", AddressWarning::OtherSubnet},
        {"192.168.0.0", "255.255.255.0", "192.168.0.0", AddressWarning::StartNotUnicast},
        {"192.168.0.10", "255.255.255.0", "192.168.0.0", AddressWarning::GatewayNotUnicast},
        // With netmask 0.0.0.0 every address is in the gateway's subnet; unicast still counts.
        {"0.1.2.3", "0.0.0.0", "192.168.0.254", AddressWarning::StartNotUnicast},
        {"224.0.0.1", "0.0.0.0", "192.168.0.254", AddressWarning::StartNotUnicast},
        {"223.255.255.254", "0.0.0.0", "1.0.0.1", 0},
        {"10.0.0.1", "0.0.0.0", "230.0.0.1", AddressWarning::GatewayNotUnicast},
        {"10.0.0.1", "0.0.0.0", "0.0.0.1", AddressWarning::GatewayNotUnicast},
        {"10.0.0.1", "0.0.0.0", "10.0.0.0", AddressWarning::GatewayNotUnicast},
    };
    // Streaming the three inputs after the check makes a failing row name itself.
    for (const Case& c : cases)
        EXPECT_EQ(ValidateAddressFields(A(c.start), A(c.netmask), A(c.gateway)), c.warning)
            << c.start << " / " << c.netmask << " / " << c.gateway;
}

TEST(AddressValidation, NetmaskOnesMustRunFromTheTopBitDown)
{
    const std::pair<const char*, bool> cases[] = {
        {"0.0.0.0", true},          {"128.0.0.0", true},        {"255.255.255.0", true},
        {"255.255.255.252", true},  {"255.255.255.254", true},  {"255.255.255.255", true},
        {"255.255.0.255", false},   {"0.0.0.255", false},       {"0.0.0.1", false},
        {"127.255.255.255", false}, {"255.255.255.253", false}, {"255.254.255.0", false},
    };
    for (const auto& [mask, valid] : cases)
        EXPECT_EQ(IsValidNetmask(A(mask)), valid) << mask;
}

TEST(AddressValidation, CheckAddressAgainstTheGatewaysSubnet)
{
    struct Case
    {
        const char *address, *netmask, *gateway;
        // An AddressCheck value rather than the int warning the first test compares.
        AddressCheck result;
    };
    const Case cases[] = {
        {"192.168.0.1", "255.255.255.0", "192.168.0.254", AddressCheck::Valid},
        {"192.168.0.0", "255.255.255.0", "192.168.0.254", AddressCheck::NotUnicast},
        {"192.168.1.1", "255.255.255.0", "192.168.0.254", AddressCheck::OtherSubnet},
        {"192.168.1.0", "255.255.255.0", "192.168.0.254", AddressCheck::OtherSubnet},
        {"223.1.1.1", "0.0.0.0", "10.0.0.1", AddressCheck::Valid},
        {"224.1.1.1", "0.0.0.0", "10.0.0.1", AddressCheck::NotUnicast},
        {"1.0.0.1", "255.0.0.0", "1.2.3.4", AddressCheck::Valid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAddress(A(c.address), A(c.netmask), A(c.gateway)), c.result) << c.address;
}

TEST(Ipv4Text, FormatsAsInetNtoaAndParsesOnlyFourDecimalOctets)
{
    // 0xC0A80064 is read most significant byte first: C0 is 192, A8 is 168, 00 is 0 and 64 is 100.
    EXPECT_EQ(FormatAddress(0xC0A80064), "192.168.0.100");
    EXPECT_EQ(FormatAddress(0), "0.0.0.0");
    EXPECT_EQ(FormatAddress(0xFFFFFFFF), "255.255.255.255");

    EXPECT_EQ(ParseAddress("192.168.0.100"), 0xC0A80064u);
    // Leading zeros are read as decimal, not octal: "010" is 10, giving the 0x0A top byte.
    EXPECT_EQ(ParseAddress("010.001.000.009"), 0x0A010009u);
    // Rejected: too few or too many parts, an octet over 255, spaces on either side, an empty
    // part, a hex prefix, more than three digits, a sign and letters.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.0.0.1", "1.2.3.4 ", " 1.2.3.4", "1..2.3",
                            "0x1.2.3.4", "1.2.3.0004", "1.2.3.-4", "a.b.c.d"})
        EXPECT_FALSE(ParseAddress(bad)) << bad;

    // List cells are read as inet_addr reads them.
    EXPECT_EQ(CellAddress("192.168.0.101"), 0xC0A80065u);
    // Unparsable cell text gives 0xFFFFFFFF, the INADDR_NONE that inet_addr returns; that is also
    // the value of 255.255.255.255.
    EXPECT_EQ(CellAddress("not an address"), 0xFFFFFFFFu);
}

} // namespace
} // namespace quillon
