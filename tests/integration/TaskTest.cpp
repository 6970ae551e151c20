// Batch tasks against simulated devices in a lab, with the product's waits compressed by a
// test clock (devsim's own durations are given in the same compressed time): save & reboot
// and reset with their polls, and address changes followed until the devices answer again.
#include "support/CompressedClock.h"
#include "support/SearchedLab.h"

#include "address/AddressChange.h"
#include "devices/TaskStatus.h"
#include "tasks/RebootWorker.h"
#include "tasks/TaskFrame.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using nlohmann::json;
using testing::CompressedClock;

// update replaces fields shallowly, so a knob such as "password" or "reboot_ms" is added or
// overwrites the base field.
json Camera(const char* address, const char* mac, const char* serial, json knobs = json::object())
{
    json device = {{"kind", "camera"},    {"address", address},
                   {"mac", mac},          {"firmware", "R2K-T7Q-K3-V2.1.4"},
                   {"model", "IPC-2100"}, {"serial2", serial}};
    device.update(knobs);
    return device;
}

// Reboot times in the compressed time of a clock running kRebootFactor times too fast.
constexpr long kRebootFactor = 20;
// Converts a restart time in seconds to milliseconds of compressed time. For example,
// Compressed(20) = 20 * 1000 / 20 = 1000 ms and Compressed(180) = 9000 ms; the integer division
// truncates.
constexpr int Compressed(int seconds)
{
    return seconds * 1000 / kRebootFactor;
}

class TasksInLab : public testing::SearchedLab
{
protected:
    // Cameras only: one row each. verbose: devsim logs every request and assignment it takes.
    void StartLab(const json& devices, bool verbose = false)
    {
        // Each camera has exactly one row, so the expected row count is the device count.
        SearchedLab::StartLab(devices, devices.size(), verbose);
    }

    // One worker per address, all sharing one status sink and the caller's clock. The clock
    // outlives a run, so a second run in the same test reuses it.
    void RunReboots(RebootVariant variant, const std::vector<std::string>& addresses, Clock& clock)
    {
        StatusSink status(rig->ui, rig->owner);
        WorkerThreads task;
        for (const std::string& address : addresses) {
            const RebootTask work = MakeRebootTask(variant, Row(address), address);
            // work is captured by value because the loop's copy ends with each turn.
            task.Start([&, work] { RebootWorker(work, rig->access, status, clock); });
        }
        // The list is served while the workers run, so their status reports reach it. A run still
        // going after 60 s fails the test.
        ASSERT_TRUE(rig->ServeUntil([&] { return task.AllEnded(); }, std::chrono::seconds(60)));
        task.JoinAll();
    }
};

TEST_F(TasksInLab, SaveAndRebootWaitsForEveryDevice)
{
    // GONE restarts in 180 s of device time and ends in SaveRebootFailed after Rebooting. SLOW, at
    // 100 s, still ends in success.
    StartLab(json::array({
        Camera("192.168.0.31", "00:1A:2B:00:03:01", "QUICK", {{"reboot_ms", Compressed(20)}}),
        Camera("192.168.0.32", "00:1A:2B:00:03:02", "OFF", {{"http", "silent"}}), // listed, then gone quiet
        Camera("192.168.0.34", "00:1A:2B:00:03:04", "SLOW", {{"reboot_ms", Compressed(100)}}),
        Camera("192.168.0.35", "00:1A:2B:00:03:05", "GONE", {{"reboot_ms", Compressed(180)}}),
        Camera("192.168.0.36", "00:1A:2B:00:03:06", "OWNPW",
               {{"password", "own"}, {"reboot_ms", Compressed(20)}}),
    }));
    // The factor matches Compressed, so the devices' restart times and the product's waits use the
    // same scale.
    CompressedClock clock(kRebootFactor);
    RunReboots(RebootVariant::SaveReboot, {"192.168.0.31", "192.168.0.32", "192.168.0.34", "192.168.0.35"},
               clock);

    using namespace TaskStatus;
    EXPECT_EQ(history[Row("192.168.0.31")], (std::vector<int>{Processing, Rebooting, SaveRebootSuccess}));
    EXPECT_EQ(history[Row("192.168.0.32")], (std::vector<int>{Processing, SaveRebootFailed})); // not polled
    EXPECT_EQ(history[Row("192.168.0.34")], (std::vector<int>{Processing, Rebooting, SaveRebootSuccess}));
    EXPECT_EQ(history[Row("192.168.0.35")], (std::vector<int>{Processing, Rebooting, SaveRebootFailed}));
    // A successful task also sets the row's status colour.
    EXPECT_EQ(rig->owner.List().Find(Row("192.168.0.31"))->statusColour, kStatusColourSuccess);

    // A device that keeps its own password after the restart is asked again with the user's.
    rig->credentials.Set("admin", "own");
    RunReboots(RebootVariant::SaveReboot, {"192.168.0.36"}, clock);
    EXPECT_EQ(history[Row("192.168.0.36")], (std::vector<int>{Processing, Rebooting, SaveRebootSuccess}));
}

TEST_F(TasksInLab, ResetRefusedByTheDeviceIsNotPolled)
{
    // Both devices are reset with the user's credentials set to "own". .31 restarts; .33 answers
    // HTTP with an error.
    StartLab(json::array({
        Camera("192.168.0.31", "00:1A:2B:00:03:01", "OK",
               {{"reboot_ms", Compressed(20)}, {"password", "own"}}),
        Camera("192.168.0.33", "00:1A:2B:00:03:03", "ERR", {{"http", "error"}}),
    }));
    rig->credentials.Set("admin", "own");
    CompressedClock clock(kRebootFactor);
    RunReboots(RebootVariant::Reset, {"192.168.0.31", "192.168.0.33"}, clock);
    using namespace TaskStatus;
    EXPECT_EQ(history[Row("192.168.0.31")], (std::vector<int>{Processing, Rebooting, ResetSuccess}));
    // The refused reset fails right after Processing, with no Rebooting status and no wait.
    EXPECT_EQ(history[Row("192.168.0.33")], (std::vector<int>{Processing, ResetFailed}));
    EXPECT_EQ(rig->owner.List().Find(Row("192.168.0.33"))->statusColour, kStatusColourFailure);
}

class AddressChangeInLab : public TasksInLab
{
protected:
    // Ticks the devices, applies the change and follows it to its end.
    void Change(const std::vector<std::string>& addresses, AddressChangeFields fields, long factor)
    {
        // The change applies to the ticked rows, and the addresses are handed out in ticked order.
        for (const std::string& address : addresses)
            rig->owner.SetTicked(Row(address), true);
        fields.adapterText = lab->AdapterAddress() + " / 255.255.255.0";
        // A send failure fails the test at once, but the test still goes on to check the results.
        AddressChange change([] { ADD_FAILURE() << "Send fail"; });
        // Apply must return 0 before any follow-up starts. Its plan decides which device gets
        // which address.
        ASSERT_EQ(change.Apply(rig->owner, fields, {"admin", "739154"}), 0);
        // The static test uses a factor of 1000, and the DHCP test uses 100.
        CompressedClock clock(factor);
        StatusSink status(rig->ui, rig->owner);
        // The follow-up tasks end on their own; the watchers run until they are stopped below.
        WorkerThreads task;
        WorkerThreads watchers;
        // A rediscovery request is posted to rig->ui, so the finder is only used on the serving
        // thread.
        const FollowUpContext context{rig->access, status, clock, [&](const std::string& adapter) {
                                          rig->ui.Send([&] { rig->finder.SendDiscoveryRequest(adapter); });
                                      }};
        AddressChange::StartFollowUp(change.Plan(), task, watchers, context);
        ASSERT_TRUE(rig->ServeUntil([&] { return task.AllEnded(); }, std::chrono::seconds(90)));
        task.JoinAll();
        // The watchers are stopped and joined while the list is served, so any discovery work they
        // post through rig->ui can still run.
        rig->ui.ServeWhile([&] {
            watchers.StopAll();
            watchers.JoinAll();
        });
    }
};

TEST_F(AddressChangeInLab, StaticAddressesAreFollowedUntilTheDevicesAnswerThere)
{
    StartLab(json::array({
        Camera("192.168.0.41", "00:1A:2B:00:04:01", "A", {{"assign_delay_ms", 300}}),
        Camera("192.168.0.42", "00:1A:2B:00:04:02", "B", {{"assign_delay_ms", 600}}),
        Camera("192.168.0.151", "00:1A:2B:00:04:51", "USED"),
        Camera("192.168.0.43", "00:1A:2B:00:04:03", "WRONGPW", {{"password", "other"}}),
    }));
    const DeviceKey wrong = Row("192.168.0.43");
    AddressChangeFields fields;
    fields.dynamic = false;
    fields.start = 0xC0A80096; // 192.168.0.150; .151 is in use
    // The third ticked device refuses, because its password is not the one sent.
    Change({"192.168.0.41", "192.168.0.42", "192.168.0.43"}, fields, 1000);

    using namespace TaskStatus;
    EXPECT_EQ(history[Row("192.168.0.41")],
              (std::vector<int>{Processing, AddressChangeWaiting, AddressSuccess}));
    EXPECT_EQ(history[Row("192.168.0.42")],
              (std::vector<int>{Processing, AddressChangeWaiting, AddressSuccess}));
    // The wrong password: the device refuses and stays where it was; its row stays usable.
    EXPECT_EQ(history[wrong], (std::vector<int>{Processing, AddressChangeWaiting, AddressFailed}));
    EXPECT_FALSE(rig->owner.List().Find(wrong)->blocked);
    EXPECT_NE(rig->owner.List().Find(wrong)->detailsTip.find("refused"), std::string::npos);
    EXPECT_TRUE(rig->owner.List().Find(Row("192.168.0.41"))->blocked); // an accepted reply blocks

    // They answer where they were sent: .150 and .152 (the used .151 skipped), in ticked order.
    HttpPortTable ports;
    // This access is built apart from the rig's, with its own port table and credentials, to ask
    // the moved devices directly.
    UserCredentials credentials;
    const DeviceAccess access{ports, credentials};
    for (const char* moved : {"192.168.0.150", "192.168.0.152"})
        EXPECT_GT(HttpGet(access, moved, "/cgi-bin/cmd/system?SYSTEM_INFO", kReplyBufferSize, 2000).result, 0)
            << moved;
    // Nothing answers at .153 within 500 ms, since the refused device did not move.
    EXPECT_EQ(
        HttpGet(access, "192.168.0.153", "/cgi-bin/cmd/system?SYSTEM_INFO", kReplyBufferSize, 500).result,
        HttpResult::TransportFailed);
}

TEST_F(AddressChangeInLab, DhcpDevicesAreFoundAgainByTheirMac)
{
    // devsim hands each device its dhcp_address after the given delay, so both turn up at new
    // addresses found only by their MAC.
    StartLab(json::array({
        Camera("192.168.0.44", "00:1A:2B:00:04:04", "D1",
               {{"assign_delay_ms", 200}, {"dhcp_address", "192.168.0.201"}}),
        Camera("192.168.0.45", "00:1A:2B:00:04:05", "D2",
               {{"assign_delay_ms", 200}, {"dhcp_address", "192.168.0.202"}}),
    }));
    AddressChangeFields fields; // DHCP with the presets
    Change({"192.168.0.44", "192.168.0.45"}, fields, 100);
    using namespace TaskStatus;
    EXPECT_EQ(history[Row("192.168.0.44")],
              (std::vector<int>{Processing, AddressChangeWaiting, AddressSuccess}));
    EXPECT_EQ(history[Row("192.168.0.45")],
              (std::vector<int>{Processing, AddressChangeWaiting, AddressSuccess}));
    // The rediscovery merged the devices at their new addresses into the list.
    EXPECT_NE(Row("192.168.0.201"), 0u);
    EXPECT_NE(Row("192.168.0.202"), 0u);
}

} // namespace
} // namespace quillon

namespace quillon {
namespace {

TEST_F(TasksInLab, CommandLineTasksCheckTheirInputAndReportEveryDevice)
{
    StartLab(json::array({
        Camera("192.168.0.31", "00:1A:2B:00:03:01", "A"),
        Camera("192.168.0.33", "00:1A:2B:00:03:03", "ERR", {{"http", "error"}}),
    }));
    lab->LeaveHost();
    const std::string cli = lab->InstallCli();
    const auto run = [&](std::vector<std::string> arguments) {
        // Only the tool's path is put first, since each refusal brings its own subcommand.
        arguments.insert(arguments.begin(), cli);
        arguments.insert(arguments.end(), {"--wait", "1", "--format", "json"});
        return lab->RunInHost(arguments);
    };
    struct Refusal
    {
        std::vector<std::string> arguments;
        const char* says;
    };
    // Each command line must exit with status 2, and stderr must name the word or value it
    // rejects.
    const Refusal refusals[] = {
        {{"save-reboot", "--select", "192.168.0.31"}, "--yes"}, // no terminal to ask on
        {{"reset", "--yes"}, "--select"},
        {{"reset", "--yes", "--select", "192.168.0.99"}, "192.168.0.99"},
        {{"set-address", "--select", "all"}, "--dhcp"},
        {{"set-address", "--static", "192.168.0.150", "--netmask", "255.255.0.255", "--select", "all"},
         "Invalid netmask address"},
        {{"set-address", "--static", "192.168.1.10", "--select", "all"}, "not in the same subnet"},
        {{"set-address", "--static", "300.1.1.1", "--select", "all"}, "300.1.1.1"},
    };
    for (const Refusal& refusal : refusals) {
        const testing::CommandResult result = run(refusal.arguments);
        EXPECT_EQ(result.status, 2) << refusal.says << ": " << result.err;
        EXPECT_NE(result.err.find(refusal.says), std::string::npos) << result.err;
    }

    // A device that refuses the reset fails at once, without the restart wait, and says so.
    const testing::CommandResult reset = run({"reset", "--yes", "--select", "192.168.0.33"});
    // The failed device makes the exit status 1. Its Processing status and the failure text are
    // both printed on stderr.
    EXPECT_EQ(reset.status, 1) << reset.err;
    EXPECT_NE(reset.err.find("192.168.0.33: Processing"), std::string::npos) << reset.err;
    EXPECT_NE(reset.err.find("192.168.0.33: Fail to reset device configurations"), std::string::npos)
        << reset.err;
    const json list = json::parse(reset.out);
    for (const json& row : list["devices"]) {
        // Only the selected device is ticked in the printed list, and only it carries ResetFailed.
        EXPECT_EQ(row["ticked"], row["address"] == "192.168.0.33");
        if (row["ticked"].get<bool>()) {
            EXPECT_EQ(row["status_id"], TaskStatus::ResetFailed);
        }
    }
}

} // namespace
} // namespace quillon

namespace quillon {
namespace {

TEST_F(TasksInLab, CommandLineAddressChangeHearsEveryReply)
{
    StartLab(json::array({
                 Camera("192.168.0.61", "00:1A:2B:00:06:01", "MOVES", {{"assign_delay_ms", 200}}),
                 Camera("192.168.0.63", "00:1A:2B:00:06:03", "REFUSES", {{"password", "other"}}),
             }),
             true);
    lab->LeaveHost();
    const std::string cli = lab->InstallCli();
    // Both selected devices are given static addresses starting at .150.
    const std::vector<std::string> change = {
        cli,      "set-address", "--static", "192.168.0.150", "--select", "192.168.0.61,192.168.0.63",
        "--wait", "1",           "--format", "json"};

    // A dry run prints the plan and sends nothing.
    std::vector<std::string> dryRun = change;
    dryRun.push_back("--dry-run");
    const testing::CommandResult plan = lab->RunInHost(dryRun);
    ASSERT_EQ(plan.status, 0) << plan.err;
    const json planned = json::parse(plan.out);
    EXPECT_EQ(planned["sent"], false);
    ASSERT_EQ(planned["devices"].size(), 2u);
    EXPECT_EQ(planned["devices"][0]["new_address"], "192.168.0.150");
    // The plan hands out consecutive addresses in selection order.
    EXPECT_EQ(planned["devices"][1]["new_address"], "192.168.0.151");
    // With no "address assignment" line in devsim's log, the dry run sent nothing.
    EXPECT_EQ(lab->FleetLog().find("address assignment"), std::string::npos) << lab->FleetLog();

    // The real change: the replies reach the tool while its task runs. The refusal ends that
    // device's follow-up at once, long before the other one is polled at its new address.
    const testing::CommandResult result = lab->RunInHost(change);
    // The refusal makes the exit status 1 even though .61 moved.
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string& lines = result.err;
    // These positions in stderr are compared to check the order in which the lines came.
    const std::size_t accepted = lines.find("192.168.0.61: the device accepted the new address");
    const std::size_t refused = lines.find("192.168.0.63: the device refused the new address (result ");
    const std::size_t refusedFailed = lines.find("192.168.0.63: " + LoadUiString(TaskStatus::AddressFailed));
    const std::size_t moved = lines.find("192.168.0.61: " + LoadUiString(TaskStatus::AddressSuccess));
    EXPECT_NE(accepted, std::string::npos) << lines;
    EXPECT_NE(refused, std::string::npos) << lines;
    EXPECT_NE(moved, std::string::npos) << lines;
    // The refusal and its failed status are printed before .61's success. .61 must first be polled
    // at its new address, after its 200 ms assignment delay.
    EXPECT_LT(refused, refusedFailed) << lines;
    EXPECT_LT(refusedFailed, moved) << lines;

    // The real run did send the assignment, unlike the dry run.
    EXPECT_NE(lab->FleetLog().find("address assignment"), std::string::npos);

    const json list = json::parse(result.out);
    for (const json& row : list["devices"]) {
        if (row["address"] == "192.168.0.61") {
            EXPECT_TRUE(row["blocked"].get<bool>()); // accepted: the row no longer says where it is
            EXPECT_EQ(row["status_id"], TaskStatus::AddressSuccess);
        } else if (row["address"] == "192.168.0.63") {
            EXPECT_FALSE(row["blocked"].get<bool>()); // refused: still there, still usable
            EXPECT_EQ(row["status_id"], TaskStatus::AddressFailed);
            EXPECT_NE(row["details"].get<std::string>().find("refused, result "), std::string::npos) << row;
        }
    }
}

} // namespace
} // namespace quillon
