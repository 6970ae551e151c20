/*
 * Exercises the owner of the discovered-device list through its public calls: merging device
 * reports into rows, channel rows under multi-channel devices, status colours and blocking,
 * check-box rules, address-conflict checks, address-assign replies, and the bounds on rows and
 * seen MACs. Every test starts from a fixture whose SetUp selects English and begins a search with
 * false, which the later BeginSearch(true) test shows to be the non-advanced mode. A list observer
 * built in the fixture copies each exported record into a vector, so tests can count announced
 * device rows. Tests needing other notices subscribe their own observer, and the subscription
 * object lives for the test's scope.
 */
#include "devices/DeviceListOwner.h"

#include "ListObserver.h"

#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"

#include <cstring>
#include <gtest/gtest.h>

namespace quillon {
namespace {

DeviceInfo Report(const std::string& address, const std::string& mac, const std::string& firmware,
                  const std::string& serial = "", int channel = 0, const std::string& multicast = "")
{
    DeviceInfo info;
    info[DeviceInfo::Address] = address;
    info[DeviceInfo::Mac] = mac;
    info[DeviceInfo::Firmware] = firmware;
    info[DeviceInfo::Serial] = serial;
    info[DeviceInfo::Multicast] = multicast;
    if (channel) {
        info[DeviceInfo::ChannelLabel] = std::to_string(channel) + " - " + address;
        info[DeviceInfo::ChannelMacLabel] = std::to_string(channel) + " - " + mac;
    }
    return info;
}

class OwnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English is selected so the status texts compared in the tests below match what the owner
        // writes.
        SetLanguage(kLanguageEnglish);
        // Resets the owner's per-search state and selects the non-advanced column set before each
        // test.
        owner.BeginSearch(false);
    }
    std::string Cell(DeviceKey key, int columnId)
    {
        return owner.List().GetCellText(key, columnId).value_or("<none>");
    }

    DeviceListOwner owner;
    std::vector<DeviceInfo> exported;
    std::vector<std::pair<DeviceKey, std::uint32_t>> replies;
    // Declared after owner and exported because members are initialised in declaration order: the
    // observer needs the owner already built, and its callback pushes into exported.
    testing::ListObserver rowsAdded{owner, {}, [this](const DeviceInfo& info) { exported.push_back(info); }};
};

// A second report with the same address and MAC updates the existing row: the non-empty firmware
// and model overwrite, while the empty serial and multicast leave the first values in place.
TEST_F(OwnerTest, SameDeviceTwiceKeepsOneRowAndOnlyNonEmptyTextsOverwrite)
{
    const DeviceKey key =
        owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "R2K-K3-V1", "S1", 0, "239.0.0.1"), 0);
    DeviceInfo again = Report("10.0.0.1", "AA", "R2K-K3-V2");
    again[DeviceInfo::Model] = "IPC";
    EXPECT_EQ(owner.MergeDeviceInfo(again, 0), key);
    EXPECT_EQ(owner.List().Rows().size(), 1u);
    EXPECT_EQ(Cell(key, ColumnId::Firmware), "R2K-K3-V2");
    EXPECT_EQ(Cell(key, ColumnId::Serial), "S1");
    EXPECT_EQ(Cell(key, ColumnId::Multicast), "239.0.0.1");
    EXPECT_EQ(Cell(key, ColumnId::Model), "IPC");
    EXPECT_EQ(owner.DeviceCount(), 1);
    // Each report appends its MAC, duplicates included, so two reports of AA give two entries.
    EXPECT_EQ(owner.SeenMacs(), (SeenMacList{"AA", "AA"}));
    ASSERT_EQ(exported.size(), 1u); // only a new device row is exported
    // The exported copy is the first report as merged, not updated by the second merge.
    EXPECT_EQ(exported[0][DeviceInfo::Firmware], "R2K-K3-V1");
}

// Rows are matched by the address and MAC pair, so one address with two MACs gives two rows and
// two counted devices; FindRow returns 0 when no pair matches.
TEST_F(OwnerTest, SameAddressWithAnotherMacIsASecondRow)
{
    const DeviceKey a = owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "K3"), 0);
    const DeviceKey b = owner.MergeDeviceInfo(Report("10.0.0.1", "BB", "K3"), 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(owner.FindRow("10.0.0.1", "BB"), b);
    EXPECT_EQ(owner.FindRow("10.0.0.1", "CC"), 0u);
    EXPECT_EQ(owner.DeviceCount(), 2);
}

// In advanced mode, a whole-device report followed by four channel reports gives one device row
// with four child rows, in the order they were reported.
TEST_F(OwnerTest, EncoderGetsChannelRowsUnderItsDeviceRow)
{
    owner.BeginSearch(true);
    const std::string fw = "R5K-110-K3";
    // The whole-device record comes first and carries no multicast address.
    DeviceInfo whole = Report("10.0.0.9", "EE", fw, "ENC", 1);
    whole[DeviceInfo::Multicast].clear();
    const DeviceKey device = owner.MergeDeviceInfo(whole, 0);
    EXPECT_TRUE(owner.List().Find(device)->isDevice);
    EXPECT_FALSE(owner.List().Find(device)->hasDetails); // multi-channel devices show details per channel
    std::vector<DeviceKey> channels;
    for (int channel = 1; channel <= 4; ++channel)
        channels.push_back(owner.MergeDeviceInfo(
            Report("10.0.0.9", "EE", fw, "ENC", channel, "239.0.0." + std::to_string(channel)), 0));
    const DeviceRecord& record = *owner.List().Find(device);
    ASSERT_EQ(record.children.size(), 4u);
    EXPECT_EQ(record.children, channels);
    // The device row takes channel 1's multicast address even though its own report carried none.
    EXPECT_EQ(Cell(device, ColumnId::Multicast), "239.0.0.1"); // channel 1's multicast address
    EXPECT_EQ(Cell(channels[2], ColumnId::Address), "3 - 10.0.0.9");
    EXPECT_EQ(Cell(channels[2], ColumnId::Multicast), "239.0.0.3");
    EXPECT_FALSE(owner.List().Find(channels[2])->isDevice);
    EXPECT_TRUE(owner.List().Find(channels[2])->hasDetails);
    // Channel rows count neither as devices nor as exports, so the count and the export vector
    // both stay at one.
    EXPECT_EQ(owner.DeviceCount(), 1);
    EXPECT_EQ(exported.size(), 1u);
    // The same channel reported again lands on its row.
    EXPECT_EQ(owner.MergeDeviceInfo(Report("10.0.0.9", "EE", fw, "ENC", 2), 0), channels[1]);
}

TEST_F(OwnerTest, FirstRecordOfAMultiChannelDeviceCreatesOnlyTheDeviceRow)
{
    // Without the whole-device record first, the first channel record only makes the device row.
    const DeviceKey first = owner.MergeDeviceInfo(Report("10.0.0.9", "EE", "R9K-1-K3", "", 3), 0);
    EXPECT_TRUE(owner.List().Find(first)->isDevice);
    EXPECT_TRUE(owner.List().Find(first)->children.empty());
    // The same channel-3 report a second time now finds the device row and creates a channel row
    // under it.
    const DeviceKey child = owner.MergeDeviceInfo(Report("10.0.0.9", "EE", "R9K-1-K3", "", 3), 0);
    EXPECT_EQ(owner.List().Find(child)->parent, first);
}

// Reports arrive in serial order S3, S1, S2 and the top-level rows come back S1, S2, S3, so the
// owner re-sorts by the serial column as it merges.
TEST_F(OwnerTest, ListIsSortedBySerialAfterEveryMerge)
{
    owner.MergeDeviceInfo(Report("10.0.0.1", "A", "K3", "S3"), 0);
    owner.MergeDeviceInfo(Report("10.0.0.2", "B", "K3", "S1"), 0);
    owner.MergeDeviceInfo(Report("10.0.0.3", "C", "K3", "S2"), 0);
    std::vector<std::string> order;
    for (const DeviceKey key : owner.List().TopLevelRows())
        order.push_back(Cell(key, ColumnId::Serial));
    EXPECT_EQ(order, (std::vector<std::string>{"S1", "S2", "S3"}));
}

TEST_F(OwnerTest, StatusesColourAndBlock)
{
    struct Case
    {
        std::uint32_t flags;
        Rgb colour;
        bool blocked;
        const char* text;
    };
    const Case cases[] = {
        {539, kStatusColourSuccess, false, "Processing"},
        {513, kStatusColourFailure, false, "Failed"},
        {517, kStatusColourFailure, true, "The device IP address is conflict with another devices"},
        {ReportFlag::Unreachable | 541, kStatusColourFailure, true, "This device is added manually"},
        {ReportFlag::Unreachable, kStatusColourInitial, true, "<none>"},
        {0, kStatusColourInitial, false, "<none>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own address so each merge creates a fresh row instead of updating the
        // previous case's row.
        const std::string address = "10.0.1." + std::to_string(++n);
        const DeviceKey key = owner.MergeDeviceInfo(Report(address, "M", "K3"), c.flags);
        const DeviceRecord& record = *owner.List().Find(key);
        EXPECT_EQ(record.statusColour, c.colour) << c.flags;
        EXPECT_EQ(record.blocked, c.blocked) << c.flags;
        // A blocked row disables both its address and details buttons, and an unblocked row
        // enables both.
        EXPECT_EQ(record.addressButtonEnabled, !c.blocked) << c.flags;
        EXPECT_EQ(record.detailsButtonEnabled, !c.blocked) << c.flags;
        EXPECT_EQ(Cell(key, ColumnId::Status), c.text) << c.flags;
    }
}

// A manual report for an address already listed returns the existing row and changes only its
// status: firmware stays K3-V1 and no second row appears.
TEST_F(OwnerTest, ManualReportOfAListedAddressOnlySetsTheStatus)
{
    const DeviceKey key = owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "K3-V1", "S1"), 0);
    DeviceInfo manual = Report("10.0.0.1", "ZZ", "K3-V9", "S9");
    EXPECT_EQ(owner.MergeDeviceInfo(manual, ReportFlag::Manual | TaskStatus::ManualAdded), key);
    EXPECT_EQ(Cell(key, ColumnId::Firmware), "K3-V1");
    EXPECT_EQ(Cell(key, ColumnId::Status), "This device is added manually");
    // The MAC from the manual report is still stored under the address in the manual-device map,
    // although the row keeps AA.
    EXPECT_EQ(owner.ManualDevices().at("10.0.0.1"), "ZZ");
    // The caret is moved to the row the manual report matched.
    EXPECT_EQ(owner.List().Caret(), key);
    EXPECT_EQ(owner.List().Rows().size(), 1u);
}

// For reports flagged as recorders, the check box follows the Upgradable text: "False" disables it
// and "True" enables it.
TEST_F(OwnerTest, CheckBoxRulesForRecordersAndManualRecorders)
{
    DeviceInfo recorder = Report("10.0.0.20", "R1", "NR-K3");
    recorder[DeviceInfo::Upgradable] = "False";
    const DeviceKey locked = owner.MergeDeviceInfo(recorder, ReportFlag::Recorder);
    EXPECT_FALSE(owner.List().Find(locked)->checkBoxEnabled);
    // A new address makes the next merge create a second row instead of updating the locked one.
    recorder[DeviceInfo::Address] = "10.0.0.21";
    recorder[DeviceInfo::Upgradable] = "True";
    EXPECT_TRUE(owner.List().Find(owner.MergeDeviceInfo(recorder, ReportFlag::Recorder))->checkBoxEnabled);

    // Of the two manual reports, the one with firmware "XNR-K3" gets a disabled check box and a
    // URL-login entry, while the one with "R2K-K3" gets an enabled box and no entry.
    const DeviceKey manual = owner.MergeDeviceInfo(Report("10.0.0.30", "R3", "XNR-K3"), ReportFlag::Manual);
    EXPECT_FALSE(owner.List().Find(manual)->checkBoxEnabled);
    EXPECT_EQ(owner.UrlLogins().count("10.0.0.30"), 1u);
    const DeviceKey camera = owner.MergeDeviceInfo(Report("10.0.0.31", "C1", "R2K-K3"), ReportFlag::Manual);
    EXPECT_TRUE(owner.List().Find(camera)->checkBoxEnabled);
    EXPECT_EQ(owner.UrlLogins().count("10.0.0.31"), 0u);
}

TEST_F(OwnerTest, AddressConflicts)
{
    // No entry: no conflict. Same MAC again: no conflict and nothing marked.
    EXPECT_FALSE(owner.CheckAddressConflict("10.0.0.1", "AA"));
    const DeviceKey first = owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "K3"), 0);
    EXPECT_FALSE(owner.CheckAddressConflict("10.0.0.1", "AA"));
    EXPECT_FALSE(owner.List().Find(first)->blocked);

    // Another MAC at the address: the listed row is marked and the answer conflicts.
    EXPECT_TRUE(owner.CheckAddressConflict("10.0.0.1", "BB"));
    EXPECT_TRUE(owner.List().Find(first)->blocked);
    EXPECT_EQ(owner.List().Find(first)->statusId, TaskStatus::AddressConflict);
    // A row merged with the address-conflict status starts out blocked.
    const DeviceKey second =
        owner.MergeDeviceInfo(Report("10.0.0.1", "BB", "K3"), TaskStatus::AddressConflict);
    EXPECT_TRUE(owner.List().Find(second)->blocked);

    // Once both are listed, an answer of either marks the other, but a device that answers
    // with its own address and MAC is not itself a conflict.
    EXPECT_FALSE(owner.CheckAddressConflict("10.0.0.1", "AA"));
    EXPECT_EQ(owner.List().Find(second)->statusId, TaskStatus::AddressConflict);

    // A device added by hand is judged by its stored MAC only.
    owner.SetManualDevices({{"10.0.0.50", "MM"}});
    EXPECT_TRUE(owner.CheckAddressConflict("10.0.0.50", "XX"));
    EXPECT_FALSE(owner.CheckAddressConflict("10.0.0.50", "MM"));
    owner.SetManualDevices({{"10.0.0.50", "MM"}, {"10.0.0.1", "AA"}});
    EXPECT_FALSE(owner.CheckAddressConflict("10.0.0.1", "AA"));
}

// Starting a new search empties the rows, addresses, seen MACs and device count, and switches to
// the advanced column set, while the manual-device map is kept.
TEST_F(OwnerTest, BeginSearchEmptiesThePerSearchState)
{
    owner.SetManualDevices({{"10.0.0.50", "MM"}});
    owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "K3"), 0);
    owner.BeginSearch(true);
    EXPECT_TRUE(owner.List().Rows().empty());
    EXPECT_TRUE(owner.Addresses().empty());
    EXPECT_TRUE(owner.SeenMacs().empty());
    EXPECT_EQ(owner.DeviceCount(), 0);
    EXPECT_TRUE(owner.AdvancedSearch());
    EXPECT_EQ(owner.List().Columns().size(), 9u);
    EXPECT_EQ(owner.ManualDevices().size(), 1u); // survives searches
}

// Four devices where b and c share a MAC; b, c and d are ticked, and a subscribed observer records
// every reply the owner acts on.
TEST_F(OwnerTest, AssignReplyBlocksTheFirstTickedDeviceWithItsMacUnlessItRefused)
{
    const DeviceKey a = owner.MergeDeviceInfo(Report("10.0.0.1", "00:11:22:33:44:55", "K3", "S1"), 0);
    const DeviceKey b = owner.MergeDeviceInfo(Report("10.0.0.2", "00:11:22:33:44:66", "K3", "S2"), 0);
    const DeviceKey c = owner.MergeDeviceInfo(Report("10.0.0.3", "00:11:22:33:44:66", "K3", "S3"), 0);
    const DeviceKey d = owner.MergeDeviceInfo(Report("10.0.0.4", "00:11:22:33:44:77", "K3", "S4"), 0);
    owner.SetTicked(b, true);
    owner.SetTicked(c, true);
    owner.SetTicked(d, true);
    struct Replies : DeviceListObserver
    {
        void AssignReplyHandled(DeviceKey key, std::uint32_t result) override
        {
            heard.emplace_back(key, result);
        }
        std::vector<std::pair<DeviceKey, std::uint32_t>> heard;
    } replies;
    const DeviceListSubscription subscription = owner.Subscribe(replies);
    // Lays out a reply buffer: a little-endian type at byte 4, the MAC text from byte 12, and a
    // little-endian result at byte 224. The other bytes stay zero, so the 17-character MAC is
    // followed by a zero byte.
    const auto reply = [](std::uint32_t type, const char* mac, std::uint32_t result) {
        AssignReplyBytes bytes{};
        const std::uint32_t littleType = htole32(type), littleResult = htole32(result);
        std::memcpy(bytes.data() + 4, &littleType, 4);
        std::memcpy(bytes.data() + 12, mac, std::strlen(mac));
        std::memcpy(bytes.data() + 224, &littleResult, 4);
        return bytes;
    };
    // Neither of these replies changes a row: the first has type 1 and the second names a MAC
    // whose row is not ticked.
    owner.OnAddressAssignReply(reply(1, "00:11:22:33:44:66", 0)); // not a reply
    owner.OnAddressAssignReply(reply(2, "00:11:22:33:44:55", 0)); // not ticked
    EXPECT_FALSE(owner.List().Find(a)->blocked);
    EXPECT_FALSE(owner.List().Find(b)->blocked);
    // b and c share this MAC, but only b, the first ticked row with it, is blocked.
    owner.OnAddressAssignReply(reply(2, "00:11:22:33:44:66", 0));
    EXPECT_TRUE(owner.List().Find(b)->blocked);
    EXPECT_FALSE(owner.List().Find(c)->blocked);
    // A refusal leaves the device usable where it is, and says why.
    owner.OnAddressAssignReply(reply(2, "00:11:22:33:44:77", 3));
    EXPECT_FALSE(owner.List().Find(d)->blocked);
    EXPECT_TRUE(owner.List().Find(d)->addressButtonEnabled);
    EXPECT_NE(owner.List().Find(d)->detailsTip.find("refused, result 3"), std::string::npos);
    // The observer hears only the two replies that changed a row, with the result code each
    // carried.
    EXPECT_EQ(replies.heard, (std::vector<std::pair<DeviceKey, std::uint32_t>>{{b, 0}, {d, 3}}));
}

// Counts the list-full notices of the owner.
struct ListFullCount final : DeviceListObserver
{
    // Counts each list-full notice so the test can check it fires once per search.
    void ListFull() override { ++count; }
    int count = 0;
};

// Turns the low 24 bits of n into a distinct 10.x.y.z address, so 258 gives 10.0.1.2.
std::string AddressOf(std::size_t n)
{
    return "10." + std::to_string(n >> 16 & 0xFF) + "." + std::to_string(n >> 8 & 0xFF) + "." +
           std::to_string(n & 0xFF);
}

// Formats the low 32 bits of n as the last four octets after 00:1A, so 258 gives
// 00:1A:00:00:01:02; the buffer fits the 17 characters plus the terminator.
std::string MacOf(std::size_t n)
{
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:1A:%02X:%02X:%02X:%02X", static_cast<unsigned>(n >> 24 & 0xFF),
                  static_cast<unsigned>(n >> 16 & 0xFF), static_cast<unsigned>(n >> 8 & 0xFF),
                  static_cast<unsigned>(n & 0xFF));
    return mac;
}

TEST_F(OwnerTest, FullListDropsNewDevicesTellsOncePerSearchAndStillUpdatesListedOnes)
{
    ListFullCount full;
    const DeviceListSubscription subscription = owner.Subscribe(full);
    const std::size_t cap = DeviceListOwner::kMaxDeviceRows;
    for (std::size_t n = 0; n < cap; ++n)
        ASSERT_NE(owner.MergeDeviceInfo(Report(AddressOf(n), MacOf(n), "R2K-K3", "S" + std::to_string(n)), 0),
                  0u);
    EXPECT_EQ(full.count, 0);

    // Past the cap: new devices, answering again, a manual one, a recorder: none gets a row.
    for (std::size_t n = cap; n < cap + 3; ++n)
        EXPECT_EQ(owner.MergeDeviceInfo(Report(AddressOf(n), MacOf(n), "R2K-K3"), 0), 0u);
    // A report carrying the address-conflict status does not get past the cap either.
    EXPECT_EQ(
        owner.MergeDeviceInfo(Report(AddressOf(cap), MacOf(cap), "R2K-K3"), TaskStatus::AddressConflict), 0u);
    EXPECT_EQ(owner.MergeDeviceInfo(Report("192.168.9.9", "FF", "R2K-K3"), ReportFlag::Manual), 0u);
    EXPECT_EQ(
        owner.MergeDeviceInfo(Report(AddressOf(cap + 9), MacOf(cap + 9), "XNR-K3"), ReportFlag::Recorder),
        0u);
    // Four dropped reports give only one notice for this search.
    EXPECT_EQ(full.count, 1);
    EXPECT_EQ(owner.List().TopLevelRows().size(), cap);
    EXPECT_EQ(owner.List().Rows().size(), cap);
    EXPECT_EQ(owner.DeviceCount(), static_cast<int>(cap));
    EXPECT_EQ(owner.FindRow(AddressOf(cap), MacOf(cap)), 0u);
    // The MAC of a dropped device is still seen: an address change looks for it there.
    EXPECT_EQ(owner.SeenMacs().back(), MacOf(cap + 9));

    // A listed device still merges its news.
    const DeviceKey listed = owner.FindRow(AddressOf(7), MacOf(7));
    // The cap stops only new rows: a listed device still merges its new firmware and keeps its
    // key.
    EXPECT_EQ(owner.MergeDeviceInfo(Report(AddressOf(7), MacOf(7), "R2K-K3-V2"), 0), listed);
    EXPECT_EQ(Cell(listed, ColumnId::Firmware), "R2K-K3-V2");
    EXPECT_EQ(full.count, 1);

    // The next search starts empty and tells again when it fills.
    owner.BeginSearch(false);
    // After a new search the first report gets a row again, and the notice count is unchanged
    // because nothing was dropped.
    EXPECT_NE(owner.MergeDeviceInfo(Report(AddressOf(cap), MacOf(cap), "R2K-K3"), 0), 0u);
    EXPECT_EQ(full.count, 1);
    // AddressOf(cap) is already listed, so the list fills at n equal to cap minus 2, the report
    // for cap minus 1 is dropped and gives the second notice, and n equal to cap updates its row.
    for (std::size_t n = 0; n <= cap; ++n)
        owner.MergeDeviceInfo(Report(AddressOf(n), MacOf(n), "R2K-K3"), 0);
    EXPECT_EQ(owner.List().TopLevelRows().size(), cap);
    EXPECT_EQ(full.count, 2);
    EXPECT_FALSE(DeviceListOwner::ListFullMessage().empty());
    // The list-full message text includes the row cap as a number.
    EXPECT_NE(DeviceListOwner::ListFullMessage().find(std::to_string(cap)), std::string::npos);
}

// Channel rows fill the total row cap kMaxRows, separate from the device-row cap.
TEST_F(OwnerTest, ChannelRowsCountTowardsTheRowCap)
{
    ListFullCount full;
    const DeviceListSubscription subscription = owner.Subscribe(full);
    const std::string encoder = "R5K-110-K3";
    const std::size_t devices = DeviceListOwner::kMaxDeviceRows;
    // Each encoder takes one device row plus channelsEach channel rows, kMaxRows / devices rows in
    // all.
    const std::size_t channelsEach = DeviceListOwner::kMaxRows / devices - 1;
    for (std::size_t n = 0; n < devices; ++n) {
        // The channel-1 report made first creates only the device row, as the earlier test shows,
        // so the loop's channel-1 report makes the first child.
        owner.MergeDeviceInfo(Report(AddressOf(n), MacOf(n), encoder, "S", 1), 0);
        for (std::size_t channel = 1; channel <= channelsEach; ++channel)
            ASSERT_NE(owner.MergeDeviceInfo(
                          Report(AddressOf(n), MacOf(n), encoder, "S", static_cast<int>(channel)), 0),
                      0u);
    }
    // The total equals kMaxRows only when kMaxRows is a multiple of kMaxDeviceRows.
    ASSERT_EQ(owner.List().Rows().size(), DeviceListOwner::kMaxRows);
    EXPECT_EQ(full.count, 0);
    // One more channel of a listed encoder does not fit; the channels it has still update.
    EXPECT_EQ(owner.MergeDeviceInfo(Report(AddressOf(5), MacOf(5), encoder, "S", 9), 0), 0u);
    EXPECT_EQ(full.count, 1);
    // A channel row is found by its channel labels standing in for the address and MAC.
    const DeviceKey channelOne = owner.FindRow("1 - " + AddressOf(5), "1 - " + MacOf(5));
    ASSERT_NE(channelOne, 0u);
    EXPECT_EQ(owner.MergeDeviceInfo(Report(AddressOf(5), MacOf(5), encoder, "S2", 1), 0), channelOne);
    EXPECT_EQ(owner.List().Rows().size(), DeviceListOwner::kMaxRows);
}

// SeenMacs has two bounds: up to kSeenMacsWithDuplicates every report appends its MAC, and after
// that only MACs not yet seen are added, up to kMaxSeenMacs.
TEST_F(OwnerTest, SeenMacsStayBoundedUnderAFloodButKeepEveryMacUntilTheirBound)
{
    owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "R2K-K3"), 0);
    // Duplicates are kept one per report up to the first bound, then only new MACs are added.
    for (std::size_t n = 1; n < DeviceListOwner::kSeenMacsWithDuplicates + 1000; ++n)
        owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "R2K-K3"), 0);
    EXPECT_EQ(owner.SeenMacs().size(), DeviceListOwner::kSeenMacsWithDuplicates);
    // Past the first bound BB is new and is appended once, and its repeat is not.
    owner.MergeDeviceInfo(Report("10.0.0.2", "BB", "R2K-K3"), 0);
    owner.MergeDeviceInfo(Report("10.0.0.2", "BB", "R2K-K3"), 0);
    EXPECT_EQ(owner.SeenMacs().size(), DeviceListOwner::kSeenMacsWithDuplicates + 1);
    EXPECT_EQ(owner.SeenMacs().back(), "BB");
    // Distinct forged MACs stop at the second bound.
    for (std::size_t n = 0; n < DeviceListOwner::kMaxSeenMacs; ++n)
        owner.MergeDeviceInfo(Report(AddressOf(n + 16), MacOf(n), "R2K-K3"), 0);
    EXPECT_EQ(owner.SeenMacs().size(), DeviceListOwner::kMaxSeenMacs);
    // Clearing starts over with duplicates kept.
    owner.ClearSeenMacs();
    owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "R2K-K3"), 0);
    owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "R2K-K3"), 0);
    EXPECT_EQ(owner.SeenMacs(), (SeenMacList{"AA", "AA"}));
}

} // namespace
} // namespace quillon
