/*
 * Tests the checks run before a device is added by hand, and the removal of hand-added rows from a
 * DeviceListOwner. Report builds a device report holding only an address, a MAC and a firmware
 * text.
 */
#include "tasks/ManualDevices.h"
#include "devices/DeviceListOwner.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

DeviceInfo Report(const std::string& address, const std::string& mac, const std::string& firmware = "R2K-K3")
{
    DeviceInfo info;
    info[DeviceInfo::Address] = address;
    info[DeviceInfo::Mac] = mac;
    info[DeviceInfo::Firmware] = firmware;
    return info;
}

TEST(ManualDevices, AdditionChecks)
{
    DeviceListOwner owner;
    owner.BeginSearch(false);
    owner.MergeDeviceInfo(Report("10.0.0.5", "AA"), 0);
    owner.MergeDeviceInfo(Report("10.0.0.6", "AA"), 0);
    owner.MergeDeviceInfo(Report("10.0.0.6", "BB"), 0); // an address conflict: two rows
    struct Case
    {
        const char* address;
        const char* port;
        int warning;
    };
    // Every malformed or unusable address gets 1233. An empty port gets 1231, and a port outside 1
    // to 65535 or one with a non-digit gets 1232. An address already shown in two rows gets 554.
    const Case cases[] = {
        {"10.1.2.3", "8080", 0},
        {"223.255.255.254", "1", 0},
        {"1.0.0.1", "65535", 0},
        {"224.0.0.1", "80", 1233},
        {"0.1.2.3", "80", 1233},
        {"10.1.2.255", "80", 1233},
        {"10.1.2.0", "80", 1233},
        {"10.1.256.3", "80", 1233},
        {"10.1.2", "80", 1233},
        {"10.1.2.3.4", "80", 1233},
        {"10.1.-2.3", "80", 1233},
        {"a.b.c.d", "80", 1233},
        {"", "80", 1233},
        {"10.0.0.1", "", 1231},
        {"10.0.0.1", "70000", 1232},
        {"10.0.0.1", "0", 1232},
        {"10.0.0.1", "8o", 1232},
        {"10.0.0.5", "80", 0}, // listed once: allowed
        {"10.0.0.6", "80", 554},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckManualAddition(c.address, c.port, owner.List()), c.warning)
            << c.address << ":" << c.port;
}

TEST(ManualDevices, RemovalTouchesOnlyDevicesAddedByHand)
{
    DeviceListOwner owner;
    owner.BeginSearch(false);
    const DeviceKey found = owner.MergeDeviceInfo(Report("10.0.0.1", "AA"), 0);
    const DeviceKey manual =
        owner.MergeDeviceInfo(Report("10.0.0.2", "MM", "R5K-110-K3"), ReportFlag::Manual | 540);
    DeviceInfo channel = Report("10.0.0.2", "MM", "R5K-110-K3");
    channel[DeviceInfo::ChannelLabel] = "1 - 10.0.0.2";
    channel[DeviceInfo::ChannelMacLabel] = "1 - MM";
    // A report carrying channel labels for the same device becomes a row of its own, separate from
    // the hand-added row.
    const DeviceKey channelRow = owner.MergeDeviceInfo(channel, 0);
    ASSERT_NE(channelRow, manual);
    ManualDeviceTable remembered = owner.ManualDevices();
    remembered["10.9.9.9"] = "ZZ"; // remembered, not listed (its query has not answered)
    owner.SetManualDevices(remembered);
    ASSERT_EQ(owner.DeviceCount(), 2);

    owner.RemoveManualDevices("10.0.0.1"); // found by discovery: stays
    EXPECT_TRUE(owner.List().Find(found));
    EXPECT_EQ(owner.DeviceCount(), 2);

    owner.SetTicked(found, true);
    owner.SetTicked(manual, true);
    // The found device is ticked too but stays. The channel row goes with its device, and the
    // address leaves the remembered table.
    owner.RemoveManualDevices("0.0.0.0"); // the ticked ones that were added by hand
    EXPECT_FALSE(owner.List().Find(manual));
    EXPECT_FALSE(owner.List().Find(channelRow));
    EXPECT_TRUE(owner.List().Find(found));
    EXPECT_EQ(owner.FindRow("10.0.0.2", "MM"), 0u);
    EXPECT_EQ(owner.FindRow("1 - 10.0.0.2", "1 - MM"), 0u);
    EXPECT_EQ(owner.FindRow("10.0.0.1", "AA"), found);
    EXPECT_EQ(owner.DeviceCount(), 1);
    EXPECT_EQ(owner.ManualDevices().count("10.0.0.2"), 0u);

    // An address that has no row is still dropped from the remembered table, and the listed rows
    // are untouched.
    owner.RemoveManualDevices("10.9.9.9");
    EXPECT_TRUE(owner.ManualDevices().empty());
    EXPECT_EQ(owner.DeviceCount(), 1);
}

} // namespace
} // namespace quillon
