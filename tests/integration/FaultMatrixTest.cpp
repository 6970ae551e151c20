// Every task that talks to devices, against every way a device's web server can fail: one
// batch per task holds a device for each fault beside healthy ones. Each device must end in
// the status its fault gives, within the task's own time limits, the healthy ones as if
// alone, and no answer may make the program hold more than its buffers.
#include "ListObserver.h"
#include "support/CompressedClock.h"
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "address/AddressChange.h"
#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"
#include "firmware/BackupWorker.h"
#include "firmware/UpgradeThreads.h"
#include "settings/SettingsRequests.h"
#include "settings/SettingsWorker.h"
#include "tasks/RebootWorker.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::CompressedClock;
using testing::Lab;
using testing::SearchRig;
using namespace TaskStatus;

// Listed by a search but blocked: no task may tick it.
constexpr int kBlocked = -1;
// Listed by a search, no status.
constexpr int kListed = 0;

// One device's fault and the outcome of each task for it. A search shows a status or blocks
// the row; a task ends in its status.
struct FaultRow
{
    const char* fault;
    json knobs;
    int advancedSearch;
    int manualQuery;
    int reset;
    int saveReboot;
    int addressChange;
    int upgrade;
    int backup;
    int restore;
    int settings;
};

// clang-format off
const FaultRow kMatrix[] = {
//   fault               devsim knobs                                          search      manual        reset        save&reboot       address        upgrade         backup   restore         settings
    {"healthy",          json::object(),                                       kListed,    ManualAdded,  ResetSuccess, SaveRebootSuccess, AddressSuccess, Success,        Success, Success,        SettingsSuccess},
    {"healthy digest",   {{"auth", "digest"}},                                 kListed,    ManualAdded,  ResetSuccess, SaveRebootSuccess, AddressSuccess, Success,        Success, Success,        SettingsSuccess},
    {"refused",          {{"http", "off"}},                                    kBlocked,   ManualFailed, ResetFailed,  SaveRebootFailed, AddressFailed,  UpgradeFail, Failed,  UpgradeFail, DateTimeFailed},
    {"accepted, silent", {{"http", "silent"}},                                 kBlocked,   ManualFailed, ResetFailed,  SaveRebootFailed, AddressFailed,  UpgradeFail, Failed,  UpgradeFail, DateTimeFailed},
    {"closes mid-answer",{{"http", "close_mid_answer"}},                       kBlocked,   ManualFailed, ResetFailed,  SaveRebootFailed, AddressFailed,  UpgradeFail, Failed,  UpgradeFail, DateTimeFailed},
    {"1 byte a second",  {{"http", "trickle"}},                                kBlocked,   ManualFailed, ResetFailed,  SaveRebootFailed, AddressFailed,  UpgradeFail, Failed,  UpgradeFail, DateTimeFailed},
    {"401 loop",         {{"http", "auth_loop"}},                              InfoAuthenticationFailed, ManualFailed, ResetFailed, SaveRebootFailed, AddressFailed, UpgradeFail, Failed, UpgradeFail, DateTimeFailed},
    {"500",              {{"http", "server_error"}},                           InfoAuthenticationFailed, ManualFailed, ResetFailed, SaveRebootFailed, AddressFailed, UpgradeFail, Failed, UpgradeFail, DateTimeFailed},
    {"endless answer",   {{"http", "endless"}},                                kListed,    ManualAdded,  ResetSuccess, SaveRebootSuccess, AddressSuccess, Success,        Failed,  Success,        SettingsSuccess},
    {"wrong length",     {{"http", "wrong_length"}},                           kBlocked,   ManualFailed, ResetFailed,  SaveRebootFailed, AddressFailed,  UpgradeFail, Failed,  UpgradeFail, DateTimeFailed},
    {"chunked",          {{"http", "chunked"}},                                kListed,    ManualAdded,  ResetSuccess, SaveRebootSuccess, AddressSuccess, Success,        Success, Success,        SettingsSuccess},
    {"garbage",          {{"http", "garbage"}},                                kBlocked,   ManualFailed, ResetFailed,  SaveRebootFailed, AddressFailed,  UpgradeFail, Failed,  UpgradeFail, DateTimeFailed},
    {"ERROR body",       {{"http", "error"}},                                  kListed,    ManualFailed, ResetFailed,  SaveRebootFailed, AddressFailed,  UpgradeFail, Failed,  UpgradeFail, DateTimeFailed},
    {"never back",       {{"reboot_never_returns", true}, {"update", {{"fault", "never_back"}}}},
                                                                               kListed,    ManualAdded,  ResetFailed,  SaveRebootFailed, AddressSuccess, UpgradeFail,    Success, UpgradeFail,    SettingsSuccess},
    {"silent poll",      {{"http", "silent"}, {"http_fault_on", "SYSTEM_INFO"}}, kBlocked, ManualFailed, ResetFailed, SaveRebootFailed, AddressFailed, UpgradeFail, Success, UpgradeFail, SettingsSuccess},
    {"500 update page",  {{"http", "server_error"}, {"http_fault_on", "update?"}}, kListed, ManualAdded, ResetSuccess, SaveRebootSuccess, AddressSuccess, UpgradeFail, Failed, UpgradeFail, SettingsSuccess},
    {"wrong version",    {{"update", {{"fault", "wrong_version"}}}},           kListed,    ManualAdded,  ResetSuccess, SaveRebootSuccess, AddressSuccess, UpgradeFail,    Success, Success,        SettingsSuccess},
};
// clang-format on

constexpr const char* kFirmware = "R2K-480-V3.12.01-K3";
constexpr const char* kNewFirmware = "R2K-480-V3.13.17-K3";

std::string AddressOf(std::size_t row)
{
    return "192.168.0." + std::to_string(20 + row);
}
std::string MacOf(std::size_t row)
{
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:1A:2B:00:0F:%02zX", row);
    return mac;
}

json Fleet()
{
    json devices = json::array();
    for (std::size_t row = 0; row < std::size(kMatrix); ++row) {
        json device = {{"kind", "camera"},    {"address", AddressOf(row)},
                       {"mac", MacOf(row)},   {"firmware", kFirmware},
                       {"model", "IPC-2100"}, {"serial2", "SN" + std::to_string(row)},
                       {"profile", "CAM-7"},  {"reboot_ms", 100}};
        device.update(kMatrix[row].knobs);
        devices.push_back(device);
    }
    return {{"devices", devices}};
}

// The process's resident memory in KiB: now, or its peak since the last ResetPeakMemory.
long MemoryKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class FaultMatrix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testing::RunningAsRoot())
            GTEST_SKIP() << "the lab needs root to create network namespaces";
        SetLanguage(kLanguageEnglish);
    }

    // Product waits run `factor` times faster. With 45, 90 s time-outs become 2 s: longer
    // than the second between a trickling device's bytes, so only the whole exchange's
    // limit ends that.
    void StartLab(long factor = 45)
    {
        clock = std::make_unique<CompressedClock>(factor);
        lab = std::make_unique<Lab>();
        lab->StartFleet(Fleet());
        lab->EnterHost();
        rig = std::make_unique<SearchRig>(lab->Folder(), kDefaultQueryParallel, *clock);
        observer = std::make_unique<testing::ListObserver>(
            rig->owner, [this](DeviceKey key, int status) { final[key] = status; });
    }
    void TearDown() override
    {
        observer.reset();
        rig.reset();
        lab.reset();
    }

    // A basic search lists every device, faults or not: discovery does not use the web server.
    void ListAndTickAll(long factor = 45)
    {
        StartLab(factor);
        Search(false);
        rig->owner.TickAll(true);
    }
    void Search(bool advanced)
    {
        rig->search.StartSearch(advanced, lab->AdapterAddress());
        ASSERT_TRUE(rig->ServeUntil(
            [&] {
                return rig->owner.DeviceCount() == static_cast<int>(std::size(kMatrix)) &&
                       !rig->search.ManualQueriesRunning();
            },
            std::chrono::seconds(60)))
            << rig->owner.DeviceCount() << " devices listed";
    }

    DeviceKey Row(std::size_t row)
    {
        for (const DeviceKey key : rig->owner.List().TopLevelRows()) {
            if (rig->owner.List().GetCellText(key, ColumnId::Address) == AddressOf(row))
                return key;
        }
        return 0;
    }

    // Runs the task until its last worker ends, which must come within the task's limit in
    // product time (compressed), plus real time for devsim's own pace.
    void RunBatch(const std::function<void()>& start, const std::function<bool()>& ended,
                  std::chrono::seconds productLimit)
    {
        ResetPeakMemory();
        const long before = MemoryKib("VmRSS:");
        start();
        const auto limit = std::chrono::milliseconds(clock->TimeoutMs(
                               std::chrono::duration_cast<std::chrono::milliseconds>(productLimit).count())) +
                           std::chrono::seconds(5);
        if (!rig->ServeUntil(ended, limit)) {
            ADD_FAILURE() << "the batch did not end within " << limit.count() << " ms:\n" << Statuses();
            // Calls the workers off, so that the test ends.
            rig->abandon = true;
            rig->ServeUntil(ended, std::chrono::seconds(30));
        }
        // Threads' stacks and the devices' texts, never an answer's whole length.
        if (!kSanitized) {
            EXPECT_LT(MemoryKib("VmHWM:") - before, 48 * 1024) << "peak memory grew beyond the buffers";
        }
    }

    std::string Statuses()
    {
        std::string text;
        for (std::size_t row = 0; row < std::size(kMatrix); ++row) {
            const DeviceKey key = Row(row);
            text += std::string(kMatrix[row].fault) + ": " +
                    (final.count(key) ? std::to_string(final[key]) : "-") + "\n";
        }
        return text;
    }

    // Each device's final status against its row of the matrix.
    void ExpectOutcomes(int FaultRow::*task)
    {
        for (std::size_t row = 0; row < std::size(kMatrix); ++row) {
            const DeviceKey key = Row(row);
            ASSERT_NE(key, 0u) << kMatrix[row].fault << " is not listed";
            const int expected = kMatrix[row].*task;
            const DeviceRecord* record = rig->owner.List().Find(key);
            int seen = final.count(key) ? final[key] : kListed;
            if (expected == kBlocked || expected == kListed)
                seen = record->blocked ? kBlocked : (final.count(key) ? final[key] : kListed);
            EXPECT_EQ(seen, expected) << kMatrix[row].fault << " (" << AddressOf(row) << ")";
        }
    }

    void RunReboots(RebootVariant variant)
    {
        ListAndTickAll();
        StatusSink status(rig->ui, rig->owner);
        WorkerThreads task;
        // The command may take two time-outs; the device 30 s, then ten polls of up to two
        // 5 s time-outs with 5 s pauses.
        RunBatch(
            [&] {
                for (const DeviceKey key : rig->owner.List().TickedDevices()) {
                    const std::string address = rig->owner.List().GetCellText(key, ColumnId::Address).value();
                    const RebootTask work = MakeRebootTask(variant, key, address);
                    task.Start([&, work] { RebootWorker(work, rig->access, status, *clock); });
                }
            },
            [&] { return task.AllEnded(); }, std::chrono::seconds(180 + 30 + 10 * 10 + 9 * 5));
        task.JoinAll();
    }

    void RunUpdates(UpdateKind kind, const std::string& folder)
    {
        StatusSink status(rig->ui, rig->owner);
        const UpgradeContext context{rig->access, status, *clock};
        // Version and page requests of up to two time-outs each, the upload's 600 s, then the
        // restart and 40 confirmations of up to two time-outs and a pause each.
        RunBatch([&] { StartUpgradeJobs(MakeUpgradeJobs(rig->owner.List(), kind, "", folder), context); },
                 [&] { return UpgradeThreads().AllEnded(); },
                 std::chrono::seconds(2 * 180 + 600 + 30 + 40 * (180 + 5)));
        UpgradeThreads().JoinAll();
    }

    std::string Folder(const std::string& name)
    {
        const std::string folder = lab->Folder() + name + "/";
        fs::create_directories(folder);
        return folder;
    }

    std::unique_ptr<CompressedClock> clock;
    std::unique_ptr<Lab> lab;
    std::unique_ptr<SearchRig> rig;
    std::unique_ptr<testing::ListObserver> observer;
    std::map<DeviceKey, int> final;
};

TEST_F(FaultMatrix, AdvancedSearch)
{
    StartLab();
    // Up to seven requests of two time-outs per device, the devices asked a few at a time.
    RunBatch([&] { rig->search.StartSearch(true, lab->AdapterAddress()); },
             [&] { return rig->owner.DeviceCount() == static_cast<int>(std::size(kMatrix)); },
             std::chrono::seconds(std::size(kMatrix) * 7 * 180 / kDefaultQueryParallel));
    ExpectOutcomes(&FaultRow::advancedSearch);
}

TEST_F(FaultMatrix, ManualQuery)
{
    StartLab();
    ManualDeviceTable remembered;
    for (std::size_t row = 0; row < std::size(kMatrix); ++row)
        remembered[AddressOf(row)] = MacOf(row);
    rig->owner.SetManualDevices(remembered);
    RunBatch([&] { rig->search.StartSearch(false, lab->AdapterAddress()); },
             [&] {
                 return rig->owner.DeviceCount() == static_cast<int>(std::size(kMatrix)) &&
                        !rig->search.ManualQueriesRunning();
             },
             std::chrono::seconds(std::size(kMatrix) * 7 * 180 / kDefaultQueryParallel));
    ExpectOutcomes(&FaultRow::manualQuery);
}

TEST_F(FaultMatrix, Reset)
{
    RunReboots(RebootVariant::Reset);
    ExpectOutcomes(&FaultRow::reset);
}

TEST_F(FaultMatrix, SaveAndReboot)
{
    RunReboots(RebootVariant::SaveReboot);
    ExpectOutcomes(&FaultRow::saveReboot);
}

TEST_F(FaultMatrix, AddressChangeFollowUp)
{
    // Sixty polls of up to two time-outs: 90 s time-outs become 90 ms.
    ListAndTickAll(1000);
    AddressChangeFields fields;
    fields.dynamic = false;
    fields.start = 0xC0A80096; // 192.168.0.150 on
    fields.adapterText = lab->AdapterAddress() + " / 255.255.255.0";
    AddressChange change([] { ADD_FAILURE() << "Send fail"; });
    ASSERT_EQ(change.Apply(rig->owner, fields, {"admin", "739154"}), 0);
    StatusSink status(rig->ui, rig->owner);
    WorkerThreads task;
    WorkerThreads watchers;
    const FollowUpContext context{rig->access, status, *clock, [&](const std::string& adapter) {
                                      rig->ui.Send([&] { rig->finder.SendDiscoveryRequest(adapter); });
                                  }};
    // 30 s, then 60 polls of up to two time-outs with 5 s pauses.
    RunBatch([&] { AddressChange::StartFollowUp(change.Plan(), task, watchers, context); },
             [&] { return task.AllEnded(); }, std::chrono::seconds(30 + 60 * (180 + 5)));
    task.JoinAll();
    rig->ui.ServeWhile([&] {
        watchers.StopAll();
        watchers.JoinAll();
    });
    ExpectOutcomes(&FaultRow::addressChange);
}

TEST_F(FaultMatrix, FirmwareUpgrade)
{
    // Forty confirmations of up to two time-outs: 90 s time-outs become 300 ms.
    ListAndTickAll(300);
    const std::string folder = Folder("images");
    std::ofstream(folder + kNewFirmware + ".upg", std::ios::binary) << std::string(256 * 1024, 'F');
    RunUpdates(UpdateKind::Firmware, folder);
    ExpectOutcomes(&FaultRow::upgrade);
}

TEST_F(FaultMatrix, ConfigBackup)
{
    // Every device after the other: 90 s time-outs become 450 ms.
    ListAndTickAll(200);
    const std::string folder = Folder("backups");
    StatusSink status(rig->ui, rig->owner);
    WorkerThreads task;
    // One entry after another: two requests of up to two time-outs each.
    RunBatch(
        [&] {
            task.Start([&, entries = MakeBackupEntries(rig->owner.List())] {
                BackupWorker(folder, entries, rig->access, status, *clock, std::time(nullptr));
            });
        },
        [&] { return task.AllEnded(); }, std::chrono::seconds(std::size(kMatrix) * 2 * 180));
    task.JoinAll();
    ExpectOutcomes(&FaultRow::backup);
    // Only the devices that succeeded left a file.
    for (std::size_t row = 0; row < std::size(kMatrix); ++row) {
        std::string mac = MacOf(row);
        std::erase(mac, ':');
        bool written = false;
        for (const auto& entry : fs::directory_iterator(folder))
            written = written || entry.path().filename().string().find(mac) != std::string::npos;
        EXPECT_EQ(written, kMatrix[row].backup == Success) << kMatrix[row].fault;
    }
}

TEST_F(FaultMatrix, ConfigRestore)
{
    ListAndTickAll(300);
    const std::string folder = Folder("restore");
    for (std::size_t row = 0; row < std::size(kMatrix); ++row) {
        std::string mac = MacOf(row);
        std::erase(mac, ':');
        std::ofstream(folder + "Conf_" + mac + "_01_20261201.ini", std::ios::binary)
            << "#INFO,R2K-480,CAM\r\n[CHANNEL 1]\r\nNAME=Restored\r\n";
    }
    RunUpdates(UpdateKind::ConfigSet, folder);
    ExpectOutcomes(&FaultRow::restore);
}

TEST_F(FaultMatrix, DeviceSettings)
{
    ListAndTickAll();
    DateTimeSettings dateTime;
    dateTime.enabled = true;
    UrlCommandSettings url;
    url.enabled = true;
    url.commands = "VIDEO_CAMERA_NAME=Gate";
    const MotionSettings motion;
    const VideoAudioSettings videoAudio = DefaultVideoAudioSettings();
    StatusSink status(rig->ui, rig->owner);
    WorkerThreads task;
    // The date page's probe and command, then the command of the URL page.
    RunBatch(
        [&] {
            for (const DeviceKey key : rig->owner.List().TickedDevices()) {
                const SettingsTask work =
                    MakeSettingsTask(rig->owner.List(), key, dateTime, motion, videoAudio, url);
                task.Start([&, work] {
                    DeviceSettingsRequests requests(rig->access, *clock, work.address);
                    SettingsWorker(work, requests, status);
                });
            }
        },
        [&] { return task.AllEnded(); }, std::chrono::seconds(3 * 180));
    task.JoinAll();
    ExpectOutcomes(&FaultRow::settings);
}

} // namespace
} // namespace quillon
