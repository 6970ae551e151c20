/*
 * Drives AddressChange::Apply against a device list, with the network sender replaced by a
 * recorder. A valid request must yield one batch of allocated addresses for the ticked rows, a
 * Processing status on each of them in ticked order, and a follow-up plan whose lists run in that
 * order. Each refusal must leave no batch, no status and an empty plan. StartFollowUp must throw,
 * before starting a thread, when the plan's lists differ in length.
 */
#include "address/AddressChange.h"

#include "ListObserver.h"
#include "address/AddressValidation.h"
#include "devices/TaskStatus.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// value() throws on a text that does not parse, so a mistyped address stops the test at once.
std::uint32_t A(const std::string& text)
{
    return ParseAddress(text).value();
}

class AddressChangeApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner.BeginSearch(false);
        // The recorder keeps each batch and reports each of its addresses as sent, in the map's
        // ascending order, so nothing goes onto the network.
        change.SetSender([this](const AssignmentBatch& batch) {
            batches.push_back(batch);
            std::vector<std::string> sent;
            for (const auto& entry : batch.assignments)
                sent.push_back(FormatAddress(entry.first));
            return sent;
        });
    }

    // Merges one row with this address and MAC and either ticks it or leaves it unticked; statuses
    // are recorded under the key it returns.
    DeviceKey Add(const std::string& address, const std::string& mac, bool ticked)
    {
        DeviceInfo info;
        info[DeviceInfo::Address] = address;
        info[DeviceInfo::Mac] = mac;
        info[DeviceInfo::Firmware] = "R2K-K3-V1";
        const DeviceKey key = owner.MergeDeviceInfo(info, 0);
        owner.SetTicked(key, ticked);
        return key;
    }
    // Ticked devices whose own addresses lie outside 192.168.0.0/24.
    std::vector<DeviceKey> AddTicked(std::size_t count)
    {
        std::vector<DeviceKey> keys;
        for (std::size_t i = 0; i < count; ++i) {
            char mac[32];
            std::snprintf(mac, sizeof mac, "00:1A:2B:00:%02zX:%02zX", i / 256 % 256, i % 256);
            keys.push_back(
                Add("10.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250), mac, true));
        }
        return keys;
    }
    // Checks what a refusal must leave behind: no batch, no status line and an empty plan.
    void ExpectNothingSentOrMarked()
    {
        EXPECT_TRUE(batches.empty());
        EXPECT_TRUE(statuses.empty());
        EXPECT_TRUE(change.Plan().keys.empty());
        EXPECT_TRUE(change.Plan().newAddresses.empty());
    }

    DeviceListOwner owner;
    AddressChange change{nullptr};
    std::vector<AssignmentBatch> batches;
    std::vector<std::pair<DeviceKey, int>> statuses;
    // Status changes reported by the list are appended to statuses together with their row's key.
    testing::ListObserver statusLines{
        owner, [this](DeviceKey key, int statusId) { statuses.emplace_back(key, statusId); }};
    const AssignCredentials credentials{"admin", "739154"};
};

TEST_F(AddressChangeApply, StaticAddressesSkipListedDevicesAndGoOutAfterProcessingIsShown)
{
    const DeviceKey a = Add("10.0.0.1", "00:1A:2B:00:00:01", true);
    Add("192.168.0.101", "00:1A:2B:00:00:02", false);
    const DeviceKey c = Add("10.0.0.3", "00:1A:2B:00:00:03", true);
    const DeviceKey d = Add("10.0.0.4", "00:1A:2B:00:00:04", true);

    AddressChangeFields fields;
    fields.adapterText = "192.168.0.1 / 255.255.255.0";
    fields.dynamic = false;
    // Apply returns 0 when it sends, and otherwise the warning that stopped it.
    ASSERT_EQ(change.Apply(owner, fields, credentials), 0);

    ASSERT_EQ(batches.size(), 1u);
    const AssignmentBatch& batch = batches[0];
    EXPECT_EQ(batch.adapterAddress, "192.168.0.1");
    EXPECT_FALSE(batch.dynamic);
    EXPECT_EQ(batch.netmask, "255.255.255.0");
    EXPECT_EQ(batch.gateway, "192.168.0.254");
    EXPECT_EQ(batch.credentials.account, "admin");
    EXPECT_EQ(batch.credentials.password, "739154");
    EXPECT_EQ(batch.assignments, (AssignmentMap{{A("192.168.0.100"), "00:1A:2B:00:00:01"},
                                                {A("192.168.0.102"), "00:1A:2B:00:00:03"},
                                                {A("192.168.0.103"), "00:1A:2B:00:00:04"}}));
    // "Processing" on every ticked device, in ticked order, and on no other row.
    EXPECT_EQ(statuses,
              (std::vector<std::pair<DeviceKey, int>>{
                  {a, TaskStatus::Processing}, {c, TaskStatus::Processing}, {d, TaskStatus::Processing}}));

    // The plan's lists are parallel, one entry per ticked row in ticked order, so entry i of each
    // list belongs to the same device.
    const AddressFollowUpPlan& plan = change.Plan();
    EXPECT_EQ(plan.keys, (std::vector<DeviceKey>{a, c, d}));
    EXPECT_EQ(plan.macs,
              (std::vector<std::string>{"00:1A:2B:00:00:01", "00:1A:2B:00:00:03", "00:1A:2B:00:00:04"}));
    EXPECT_EQ(plan.newAddresses,
              (std::vector<std::string>{"192.168.0.100", "192.168.0.102", "192.168.0.103"}));
    EXPECT_FALSE(plan.dynamic);
    EXPECT_EQ(plan.adapterAddress, "192.168.0.1");
}

TEST_F(AddressChangeApply, DhcpWithThePresetsIsCheckedAndAllocatedAllTheSame)
{
    // 192.168.0.100 to .255 without the gateway: 155 addresses.
    for (const auto& [devices, warning] :
         {std::pair{155u, 0}, std::pair{156u, AddressWarning::NotEnoughAddresses}}) {
        SCOPED_TRACE(devices);
        // Each round begins a new search and clears the recorders, so the first round's counts do
        // not leak into the second.
        owner.BeginSearch(false);
        batches.clear();
        statuses.clear();
        AddTicked(devices);
        AddressChangeFields fields; // DHCP and the presets
        fields.adapterText = "192.168.0.1";
        // From .100 to .255 there are 156 addresses; leaving out the gateway .254 gives 155, so a
        // 156th ticked device makes the whole request fail.
        ASSERT_EQ(change.Apply(owner, fields, credentials), warning);
        if (warning) {
            ExpectNothingSentOrMarked();
            continue;
        }
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_TRUE(batches[0].dynamic);
        EXPECT_EQ(batches[0].assignments.size(), 155u);
        // The batch is checked at both ends of the range, and the gateway must be absent from it.
        EXPECT_EQ(batches[0].assignments.begin()->first, A("192.168.0.100"));
        EXPECT_EQ(batches[0].assignments.rbegin()->first, A("192.168.0.255"));
        EXPECT_EQ(batches[0].assignments.count(A("192.168.0.254")), 0u);
        EXPECT_EQ(batches[0].netmask, "255.255.255.0");
        EXPECT_EQ(batches[0].gateway, "192.168.0.254");
        EXPECT_EQ(statuses.size(), 155u);
        EXPECT_TRUE(change.Plan().dynamic);
        EXPECT_EQ(change.Plan().newAddresses.size(), 155u);
    }
}

TEST_F(AddressChangeApply, EveryRefusalSendsNothingAndMarksNothing)
{
    struct Case
    {
        const char* what;
        const char *start, *netmask, *gateway;
        std::string account;
        std::string tickedMac;
        bool tickAny;
        int warning;
    };
    const std::string longMac(32, 'M');
    const Case cases[] = {
        {"netmask with a hole", "192.168.1.10", "255.255.0.255", "192.168.0.254", "admin", "00:1A", true,
         AddressWarning::InvalidNetmask},
        {"start in another subnet", "192.168.1.10", "255.255.255.0", "192.168.0.254", "admin", "00:1A", true,
         AddressWarning::OtherSubnet},
        {"start not unicast", "192.168.0.0", "255.255.255.0", "192.168.0.254", "admin", "00:1A", true,
         AddressWarning::StartNotUnicast},
        {"gateway not unicast", "192.168.0.10", "255.255.255.0", "192.168.0.0", "admin", "00:1A", true,
         AddressWarning::GatewayNotUnicast},
        {"nothing ticked", "192.168.0.100", "255.255.255.0", "192.168.0.254", "admin", "00:1A", false, 549},
        {"no free address", "192.168.0.254", "255.255.255.254", "192.168.0.254", "admin", "00:1A", true,
         AddressWarning::NotEnoughAddresses},
        {"account of 32 bytes", "192.168.0.100", "255.255.255.0", "192.168.0.254", std::string(32, 'a'),
         "00:1A", true, AddressWarning::TextTooLong},
        {"MAC of 32 bytes", "192.168.0.100", "255.255.255.0", "192.168.0.254", "admin", longMac, true,
         AddressWarning::TextTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.BeginSearch(false);
        batches.clear();
        statuses.clear();
        Add("10.0.0.1", "00:1A:2B:00:00:01", c.tickAny);
        Add("10.0.0.2", c.tickedMac, c.tickAny);
        // Fields in order: the adapter text, static mode, then the case's start, netmask and
        // gateway as numbers.
        AddressChangeFields fields{"192.168.0.1", false, A(c.start), A(c.netmask), A(c.gateway)};
        EXPECT_EQ(change.Apply(owner, fields, {c.account, "pw"}), c.warning);
        ExpectNothingSentOrMarked();
        // Only a text too long for the datagram leaves a refusal text; the other warnings carry
        // none.
        EXPECT_EQ(change.RefusalText().empty(), c.warning != AddressWarning::TextTooLong)
            << change.RefusalText();
        // No row may be left with a status after a refusal.
        for (const auto& [key, record] : owner.List().Rows())
            EXPECT_EQ(record.statusId, 0);
    }
}

// With two keys and two MACs but only one address, StartFollowUp throws std::invalid_argument, and
// neither the task pool nor the watcher pool gains a thread.
TEST(AddressChangeFollowUp, APlanWhoseListsDifferStartsNothing)
{
    AddressFollowUpPlan plan;
    plan.keys = {1, 2};
    plan.macs = {"A", "B"};
    plan.newAddresses = {"192.168.0.100"}; // one short
    plan.dynamic = true;
    plan.adapterAddress = "192.168.0.1";
    WorkerThreads task;
    WorkerThreads watchers;
    HttpPortTable ports;
    UserCredentials userCredentials;
    const DeviceAccess access{ports, userCredentials};
    DeviceListOwner owner;
    // A user-interface thread that runs each call at once on the caller's thread.
    struct : UiThread
    {
        void Send(std::function<void()> call) override { call(); }
    } ui;
    StatusSink status(ui, owner);
    FollowUpContext context{access, status, TheRealClock(), [](const std::string&) {}};
    EXPECT_THROW(AddressChange::StartFollowUp(plan, task, watchers, context), std::invalid_argument);
    EXPECT_EQ(task.Count(), 0u);
    EXPECT_TRUE(watchers.AllEnded());
}

} // namespace
} // namespace quillon
