/*
 * Checks the address allocator against worked cases. It walks upward from a start address inside
 * the subnet given by the start and the netmask, passing over used addresses, the gateway and
 * addresses ending in .0, and it stops before 224.0.0.0. It either hands out one address per MAC
 * or, when too few are free, nothing at all with NotEnoughAddresses. A timing test bounds that
 * failure over a long run of used addresses, and a last test reads the used set and the MACs back
 * from a device list.
 */
#include "address/AddressAllocation.h"
#include "address/AddressValidation.h"
#include "app/Ipv4Text.h"
#include "devices/DeviceListOwner.h"

#include <chrono>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Parses dotted text. A text that does not parse is reported as a non-fatal failure naming it, and
// 0 is returned so the case still runs its other checks.
std::uint32_t A(const std::string& text)
{
    const auto address = ParseAddress(text);
    EXPECT_TRUE(address) << text;
    return address.value_or(0);
}

// Builds distinct made-up MAC texts, the i-th ending in 10 + i; they only need to differ so that
// each address can be matched to its device by position.
std::vector<std::string> Macs(std::size_t count)
{
    std::vector<std::string> macs;
    for (std::size_t i = 0; i < count; ++i)
        macs.push_back("00:00:00:00:00:" + std::to_string(10 + i));
    return macs;
}

std::set<std::uint32_t> Used(std::initializer_list<const char*> texts)
{
    std::set<std::uint32_t> used;
    for (const char* text : texts)
        used.insert(A(text));
    return used;
}

struct Case
{
    const char* what;
    const char *start, *netmask, *gateway;
    std::set<std::uint32_t> used;
    std::size_t devices;
    std::vector<std::string> expected; // empty with the warning
};

TEST(AddressAllocation, HandsOutFreeAddressesInOrderOrFailsWholly)
{
    const Case cases[] = {
        {"a listed device's address is skipped",
         "192.168.0.100",
         "255.255.255.0",
         "192.168.0.254",
         Used({"192.168.0.101", "10.0.0.1", "10.0.0.2", "10.0.0.3"}),
         3,
         {"192.168.0.100", "192.168.0.102", "192.168.0.103"}},
        {"the start address equal to the gateway is skipped",
         "192.168.0.10",
         "255.255.255.0",
         "192.168.0.10",
         {},
         2,
         {"192.168.0.11", "192.168.0.12"}},
        {"a ticked device's own address is skipped",
         "192.168.0.100",
         "255.255.255.0",
         "192.168.0.254",
         Used({"192.168.0.100"}),
         1,
         {"192.168.0.101"}},
        {"the gateway is skipped on the way and .255 is handed out",
         "192.168.0.250",
         "255.255.255.0",
         "192.168.0.254",
         {},
         5,
         {"192.168.0.250", "192.168.0.251", "192.168.0.252", "192.168.0.253", "192.168.0.255"}},
        {"a sixth device finds the subnet exhausted",
         "192.168.0.250",
         "255.255.255.0",
         "192.168.0.254",
         {},
         6,
         {}},
        {"the count carries into the next octet and skips .0",
         "172.16.0.254",
         "255.255.0.0",
         "172.16.9.9",
         Used({"172.16.0.255"}),
         2,
         {"172.16.0.254", "172.16.1.1"}},
        {"netmask 0.0.0.0 makes one subnet of everything",
         "10.0.0.254",
         "0.0.0.0",
         "10.0.0.1",
         {},
         3,
         {"10.0.0.254", "10.0.0.255", "10.0.1.1"}},
        {"netmask 0.0.0.0 stops at 224.0.0.0",
         "223.255.255.254",
         "0.0.0.0",
         "1.0.0.1",
         {},
         2,
         {"223.255.255.254", "223.255.255.255"}},
        {"netmask 0.0.0.0 never wraps round", "223.255.255.254", "0.0.0.0", "1.0.0.1", {}, 3, {}},
        {"a /1 subnet running into multicast ends there",
         "223.255.255.255",
         "128.0.0.0",
         "200.0.0.1",
         {},
         2,
         {}},
        {"a /30 holds two hosts beside the gateway",
         "192.168.0.1",
         "255.255.255.252",
         "192.168.0.2",
         {},
         2,
         {"192.168.0.1", "192.168.0.3"}},
        {"a full /30", "192.168.0.1", "255.255.255.252", "192.168.0.2", Used({"192.168.0.3"}), 2, {}},
        {"a /30 with every host in use",
         "192.168.0.1",
         "255.255.255.252",
         "192.168.0.2",
         Used({"192.168.0.1", "192.168.0.3"}),
         1,
         {}},
        {"a /32 that is the gateway itself", "10.0.0.5", "255.255.255.255", "10.0.0.5", {}, 1, {}},
        {"no device, nothing to hand out", "192.168.0.100", "255.255.255.0", "192.168.0.254", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> macs = Macs(c.devices);
        const Allocation result = AllocateAddresses(A(c.start), A(c.netmask), A(c.gateway), c.used, macs);
        // Zero devices with nothing expected is a success (the last row), so the warning is
        // expected only when devices asked for addresses and got none.
        const bool fails = c.expected.empty() && c.devices != 0;
        EXPECT_EQ(result.warning, fails ? AddressWarning::NotEnoughAddresses : 0);
        std::vector<std::string> handedOut;
        for (const std::uint32_t address : result.addresses)
            handedOut.push_back(FormatAddress(address));
        EXPECT_EQ(handedOut, c.expected);
        // The map pairs each address with its device; ascending order is the devices' order.
        ASSERT_EQ(result.assignments.size(), c.expected.size());
        std::size_t i = 0;
        // The map iterates in ascending address order, which must match the order of the MACs, so
        // the i-th entry pairs the i-th expected address with the i-th MAC.
        for (const auto& [address, mac] : result.assignments) {
            EXPECT_EQ(FormatAddress(address), c.expected[i]);
            EXPECT_EQ(mac, macs[i]);
            ++i;
        }
    }
}

TEST(AddressAllocation, ExhaustionIsFoundQuicklyEvenWithTheWholeAddressSpaceAsSubnet)
{
    // Thousands of listed devices in a row ahead of the start, and more devices than the
    // space up to 224.0.0.0 could hold: the answer must come without walking 2^32 addresses.
    std::set<std::uint32_t> used;
    for (std::uint32_t a = A("223.255.0.1"); a < A("223.255.240.0"); ++a)
        used.insert(a);
    const auto begin = std::chrono::steady_clock::now();
    const Allocation result = AllocateAddresses(A("223.255.0.1"), 0, A("10.0.0.1"), used, Macs(5000));
    EXPECT_EQ(result.warning, AddressWarning::NotEnoughAddresses);
    EXPECT_TRUE(result.assignments.empty());
    EXPECT_TRUE(result.addresses.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST(AddressAllocation, UsedAddressesComeFromEveryTopLevelRowAndMacsFromTheGivenKeys)
{
    DeviceListOwner owner;
    owner.BeginSearch(false);
    // Merges one row with the given address and MAC and returns its key.
    const auto add = [&](const char* address, const char* mac) {
        DeviceInfo info;
        info[DeviceInfo::Address] = address;
        info[DeviceInfo::Mac] = mac;
        info[DeviceInfo::Firmware] = "R2K-K3-V1";
        return owner.MergeDeviceInfo(info, 0);
    };
    const DeviceKey first = add("10.0.0.1", "00:1A:2B:00:00:01");
    add("192.168.0.101", "00:1A:2B:00:00:02");
    const DeviceKey third = add("10.0.0.3", "00:1A:2B:00:00:03");
    add("garbage", "00:1A:2B:00:00:04");
    // A row without a MAC still adds its address to the used set.
    const DeviceKey noMac = add("10.0.0.5", "");

    EXPECT_EQ(UsedAddresses(owner.List()),
              (std::set<std::uint32_t>{A("10.0.0.1"), A("10.0.0.3"), A("10.0.0.5"), A("192.168.0.101"),
                                       0xFFFFFFFF}));
    // MacsOf follows the order of the keys it is given, not the list's order, and yields an empty
    // text for the row without a MAC.
    EXPECT_EQ(MacsOf(owner.List(), {third, first, noMac}),
              (std::vector<std::string>{"00:1A:2B:00:00:03", "00:1A:2B:00:00:01", ""}));
}

} // namespace
} // namespace quillon
