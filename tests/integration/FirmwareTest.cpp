// Upgrades, backups and restores against simulated devices in a lab, with the product's
// waits compressed by a test clock: the jobs as the engine runs them, then the command line.
#include "support/CompressedClock.h"
#include "support/SearchedLab.h"

#include "app/IniFile.h"
#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"
#include "firmware/BackupWorker.h"
#include "firmware/ConfigBackupFile.h"
#include "firmware/RestoreChoice.h"
#include "firmware/UpgradeScan.h"
#include "firmware/UpgradeThreads.h"
#include "settings/SettingsSections.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::CompressedClock;

// Builds a simulated camera for the lab; top-level keys in knobs are added to the defaults or
// replace them, and the serial is derived from the MAC, e.g. "SN-00:1A:2B:00:02:01".
json Camera(const char* address, const char* mac, const char* firmware, json knobs = json::object())
{
    json device = {{"kind", "camera"},     {"address", address},  {"mac", mac},
                   {"firmware", firmware}, {"model", "IPC-2100"}, {"serial2", std::string("SN-") + mac},
                   {"reboot_ms", 200}};
    device.update(knobs);
    return device;
}

// Builds a simulated encoder with a fixed name and multicast group; its backups carry only
// "ENCPRF" from the "ENCPRF-2-X" profile, as the backup test below expects.
json Encoder(const char* address, const char* mac, const char* firmware)
{
    return {{"kind", "encoder"}, {"address", address},     {"mac", mac},     {"firmware", firmware},
            {"model", "VE-4"},   {"serial2", "ENC"},       {"name", "Gate"}, {"multicast", "239.1.0.1"},
            {"reboot_ms", 200},  {"profile", "ENCPRF-2-X"}};
}

// Opens in binary mode so the "\r\n" line ends of backup and settings files reach the comparisons
// unchanged; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The digest devsim logs for every upload's file part.
std::string Fnv1a64(const std::string& bytes)
{
    // Starts from the FNV-1a 64-bit offset basis and, for each byte, XORs before multiplying by
    // the 64-bit prime; bytes are taken as unsigned so values above 127 are not sign-extended.
    std::uint64_t digest = 0xcbf29ce484222325;
    for (const char c : bytes) {
        digest ^= static_cast<unsigned char>(c);
        digest *= 0x100000001b3;
    }
    // Sixteen zero-padded hex digits plus the terminator fill the 17-byte buffer exactly.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

// Fixture over a searched lab that adds a per-device record of upload progress and helpers to tick
// rows, run jobs to their end and read a row's firmware cell.
class FirmwareInLab : public testing::SearchedLab
{
protected:
    // The reboot wait and the confirmations, compressed: 30 s become 150 ms.
    static constexpr long kFactor = 200;

    // The progress log is attached once the base start has run, so it watches the owner of the lab
    // just started.
    void StartLab(const json& devices, std::size_t rows)
    {
        SearchedLab::StartLab(devices, rows);
        progress = std::make_unique<ProgressLog>(rig->owner);
    }
    // Ends the subscription to rig->owner before the base fixture tears the lab down.
    void TearDown() override
    {
        progress.reset();
        SearchedLab::TearDown();
    }
    // Ticking marks the rows the next job run or scan takes; rows already ticked stay ticked,
    // which is why later steps call TickAll(false) first.
    void Tick(const std::vector<std::string>& addresses)
    {
        for (const std::string& address : addresses)
            rig->owner.SetTicked(Row(address), true);
    }

    // Turns the list's rows into jobs of one kind, with either a single file or a folder to search
    // (the other left empty), and starts them on the upgrade threads; the UI loop is served until
    // every thread has ended, at most 60 s of real time, and only then are the threads joined.
    void RunJobs(UpdateKind kind, const std::string& file, const std::string& folder, Clock& clock)
    {
        StatusSink status(rig->ui, rig->owner);
        const UpgradeContext context{rig->access, status, clock};
        StartUpgradeJobs(MakeUpgradeJobs(rig->owner.List(), kind, file, folder), context);
        ASSERT_TRUE(rig->ServeUntil([&] { return UpgradeThreads().AllEnded(); }, std::chrono::seconds(60)));
        UpgradeThreads().JoinAll();
    }

    // "?" stands for a row whose firmware cell has no text.
    std::string Firmware(const std::string& address)
    {
        return rig->owner.List().GetCellText(Row(address), ColumnId::Firmware).value_or("?");
    }

    // Returns the path with a trailing slash so file names can be appended directly.
    std::string Folder(const std::string& name)
    {
        const std::string folder = lab->Folder() + name + "/";
        fs::create_directories(folder);
        return folder;
    }

    // Upload progress as the list tells it.
    struct ProgressLog final : DeviceListObserver
    {
        // Subscribes on construction; the subscription is held in the member and ends with the
        // log.
        explicit ProgressLog(DeviceListOwner& owner) : subscription(owner.Subscribe(*this)) {}
        void UploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total) override
        {
            // Records each (sent, total) pair per device in arrival order, so the last entry is
            // the final progress.
            steps[key].emplace_back(sent, total);
        }
        std::map<DeviceKey, std::vector<std::pair<std::uint64_t, std::uint64_t>>> steps;
        DeviceListSubscription subscription;
    };

    std::unique_ptr<ProgressLog> progress;
};

TEST_F(FirmwareInLab, ParallelUpgradeConfirmsEachDeviceOnItsOwn)
{
    // The .23 camera carries a "wrong_version" update fault; its run ends in UpgradeFail after
    // Rebooting, with the old firmware text kept.
    StartLab(json::array({
                 Camera("192.168.0.21", "00:1A:2B:00:02:01", "R2K-480-V3.12.01-K3"),
                 Camera("192.168.0.22", "00:1A:2B:00:02:02", "R2K-480-V3.12.01-K3"),
                 Camera("192.168.0.23", "00:1A:2B:00:02:03", "R2K-480-V3.12.01-K3",
                        {{"update", {{"fault", "wrong_version"}}}}),
                 Encoder("192.168.0.24", "00:1A:2B:00:02:04", "R5K-110-V1.00-K3"),
             }),
             8);
    const std::string folder = Folder("images");
    // The image is 3 * 1048576 + 17 = 3145745 bytes whose values vary with position, so a dropped,
    // repeated or reordered chunk changes the digest checked below.
    std::string image(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 31 + i / 977);
    // The newest camera image sits in a subfolder while an older one, V3.12.99, sits at the top;
    // the cameras ending at V3.13.17 shows the folder search reaches subfolders and picks the
    // higher version.
    fs::create_directories(folder + "new");
    std::ofstream(folder + "new/R2K-480-V3.13.17-K3.upg", std::ios::binary) << image;
    std::ofstream(folder + "R2K-480-V3.12.99-K3.upg", std::ios::binary) << "older";
    std::ofstream(folder + "R9K-110-V2.00-K3.upg", std::ios::binary) << "encoder image";
    Tick({"192.168.0.21", "192.168.0.22", "192.168.0.23", "192.168.0.24"});
    CompressedClock clock(kFactor);
    // An empty file name with a folder selects folder mode: each device's image is chosen from the
    // folder.
    RunJobs(UpdateKind::Firmware, "", folder, clock);

    using namespace TaskStatus;
    // Upgrading, Uploading, Rebooting, then Success is the full sequence a confirmed upgrade
    // leaves in a row's history.
    const std::vector<int> confirmed{Upgrading, Uploading, Rebooting, Success};
    EXPECT_EQ(history[Row("192.168.0.21")], confirmed);
    EXPECT_EQ(history[Row("192.168.0.22")], confirmed);
    EXPECT_EQ(history[Row("192.168.0.23")], (std::vector<int>{Upgrading, Uploading, Rebooting, UpgradeFail}));
    EXPECT_EQ(history[Row("192.168.0.24")], confirmed);
    EXPECT_EQ(Firmware("192.168.0.21"), "R2K-480-V3.13.17-K3");
    EXPECT_EQ(Firmware("192.168.0.23"), "R2K-480-V3.12.01-K3"); // unconfirmed: the old text stays
    // The encoder took the 8-channel family's image and keeps its own name for it.
    EXPECT_EQ(Firmware("192.168.0.24"), "R5K-110-V2.00-K3");

    // The device received exactly the file's bytes, announced and sent as one request.
    const std::string log = lab->FleetLog();
    // Matches the lab's log line for the upload: file name, byte count 3145745 and the digest of
    // the same bytes written to disk.
    const std::string expected = "file \"R2K-480-V3.13.17-K3.upg\" bytes " + std::to_string(image.size()) +
                                 " fnv1a64 " + Fnv1a64(image);
    EXPECT_NE(log.find("devices[0] POST /cgi-bin/upgrade.cgi FIRMWARE"), std::string::npos) << log;
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(log.find("refused:"), std::string::npos) << log;
    const auto& steps = progress->steps[Row("192.168.0.21")];
    ASSERT_FALSE(steps.empty());
    // The last progress event reports all 3145745 of 3145745 bytes.
    EXPECT_EQ(steps.back(), std::make_pair(std::uint64_t{image.size()}, std::uint64_t{image.size()}));
    // From 0% to 100% inclusive there are 101 distinct percentages.
    EXPECT_LE(steps.size(), 101u); // at most one event per percent
}

TEST_F(FirmwareInLab, UploadFailuresEndTheJobWithTheirStatus)
{
    // Five cameras, each meeting a different failure: an error answer, silence, a refused
    // connection, an upload page with a different form, and a reboot that never comes back.
    StartLab(
        json::array({
            Camera("192.168.0.31", "00:1A:2B:00:03:01", "R2K-480-V1-K3", {{"update", {{"fault", "error"}}}}),
            Camera("192.168.0.32", "00:1A:2B:00:03:02", "R2K-480-V1-K3", {{"update", {{"fault", "silent"}}}}),
            Camera("192.168.0.33", "00:1A:2B:00:03:03", "R2K-480-V1-K3", {{"update", {{"fault", "refuse"}}}}),
            Camera("192.168.0.34", "00:1A:2B:00:03:04", "R2K-480-V1-K3",
                   {{"update",
                     {{"file_field", ""},
                      {"page", "<form action=\"u.cgi\">"
                               "<input type=\"file\" name=\"f\">"
                               "<input type=\"submit\" name=\"s\"></form>"}}}}),
            Camera("192.168.0.35", "00:1A:2B:00:03:05", "R2K-480-V1-K3", {{"reboot_never_returns", true}}),
        }),
        5);
    // A single file and no folder, so the jobs run in file mode.
    const std::string file = Folder("one") + "R2K-480-V2-K3.upg";
    std::ofstream(file) << "image";
    Tick({"192.168.0.31", "192.168.0.32", "192.168.0.33", "192.168.0.34", "192.168.0.35"});
    // 600 s without an answer become 3 s.
    CompressedClock clock(kFactor);
    RunJobs(UpdateKind::Firmware, file, "", clock);

    using namespace TaskStatus;
    // Where a job stops shows in its history: a refused connection ends before Uploading, the odd
    // upload page ends right after Upgrading, and only the reboot that never returns reaches
    // Rebooting.
    EXPECT_EQ(history[Row("192.168.0.31")], (std::vector<int>{Upgrading, Uploading, FileUploadFail}));
    EXPECT_EQ(history[Row("192.168.0.32")], (std::vector<int>{Upgrading, Uploading, Timeout}));
    EXPECT_EQ(history[Row("192.168.0.33")], (std::vector<int>{Upgrading, ConnectionFail}));
    EXPECT_EQ(history[Row("192.168.0.34")], (std::vector<int>{Upgrading, UpgradeFail})); // no FILE input
    EXPECT_EQ(history[Row("192.168.0.35")], (std::vector<int>{Upgrading, Uploading, Rebooting, UpgradeFail}));
    const std::string log = lab->FleetLog();
    EXPECT_NE(log.find("devices[0] POST /cgi-bin/upgrade.cgi FIRMWARE"), std::string::npos) << log;
    EXPECT_NE(log.find("answered with an error (fault)"), std::string::npos) << log;
}

TEST_F(FirmwareInLab, BackupOfAnEncoderAndRestoreOfTheNewest)
{
    // The third camera's HTTP answers are errors, so its backup fails.
    StartLab(json::array({
                 Encoder("192.168.0.41", "00:1A:2B:00:04:01", "R5K-110-V1.00-K3"),
                 Camera("192.168.0.42", "00:1A:2B:00:04:02", "R2K-480-V1-K3", {{"profile", "CAM-7"}}),
                 Camera("192.168.0.43", "00:1A:2B:00:04:03", "R2K-480-V1-K3", {{"http", "error"}}),
             }),
             7);
    Tick({"192.168.0.41", "192.168.0.42", "192.168.0.43"});
    const std::string folder = Folder("backups");
    StatusSink status(rig->ui, rig->owner);
    CompressedClock clock(kFactor);
    const std::time_t when = 1402574400; // 12 June 2014, noon UTC
    std::vector<std::string> written;
    // The worker runs while the UI loop is served and returns the paths it wrote, in order.
    rig->ui.ServeWhile([&] {
        written =
            BackupWorker(folder, MakeBackupEntries(rig->owner.List()), rig->access, status, clock, when);
    });

    const std::string date = BackupDate(when);
    std::vector<std::string> expected;
    // An encoder writes one file per channel, 01 to 04, then 00 for itself; names join "Conf_",
    // the MAC without colons, the channel and the date, e.g. 00:1A:2B:00:04:02 gives
    // Conf_001A2B000402_01_<date>.ini.
    for (const char* channel : {"01", "02", "03", "04", "00"})
        expected.push_back(folder + "Conf_001A2B000401_" + channel + "_" + date + ".ini");
    expected.push_back(folder + "Conf_001A2B000402_01_" + date + ".ini");
    EXPECT_EQ(written, expected);
    // A channel file starts with its own #INFO header, naming R2K-140 and ENCPRF rather than the
    // encoder's R5K-110, then one CHANNEL section with the MAC and name, all with "\r\n" line
    // ends.
    EXPECT_EQ(ReadFile(expected[0]),
              "#INFO,R2K-140,ENCPRF\r\n[CHANNEL 1]\r\nMAC=00:1A:2B:00:04:01\r\nNAME=Gate\r\n");
    // 22 characters are exactly the header line with its "\r\n": the encoder's own file, channel
    // 00, names its R5K-110 platform.
    EXPECT_EQ(ReadFile(expected[4]).substr(0, 22), "#INFO,R5K-110,ENCPRF\r\n");
    // 20 characters take the camera's 19-character header line and the "[" that opens the first
    // section.
    EXPECT_EQ(ReadFile(expected[5]).substr(0, 20), "#INFO,R2K-480,CAM\r\n[");
    // The device that failed left no file, and only its own row says so.
    EXPECT_FALSE(fs::exists(folder + "Conf_001A2B000403_01_" + date + ".ini"));
    EXPECT_EQ(history[Row("192.168.0.43")], (std::vector<int>{TaskStatus::Failed}));
    const DeviceKey encoder = Row("192.168.0.41");
    // Each channel row records Success once, as does the encoder row itself.
    for (const DeviceKey channel : rig->owner.List().ChildrenOf(encoder))
        EXPECT_EQ(history[channel], (std::vector<int>{TaskStatus::Success}));
    EXPECT_EQ(history[encoder], (std::vector<int>{TaskStatus::Success}));

    // Folder mode: an older and a newer backup of the camera in two subfolders; the newer wins.
    const std::string tree = Folder("restore");
    fs::create_directories(tree + "a");
    fs::create_directories(tree + "b");
    // Both files share the camera's MAC and channel 01; the dates in their names are 20140101 and
    // 20140612.
    std::ofstream(tree + "b/Conf_001A2B000402_01_20140101.ini", std::ios::binary)
        << "#INFO,R2K-480,CAM\r\nold\r\n";
    std::ofstream(tree + "a/Conf_001A2B000402_01_20140612.ini", std::ios::binary)
        << "#INFO,R2K-480,CAM\r\nnew\r\n";
    // Unticks every row, then ticks only the camera, so the restore goes to it alone.
    rig->owner.TickAll(false);
    Tick({"192.168.0.42"});
    // Clearing the history keeps the backup's entries out of the restore's comparison.
    history.clear();
    // ConfigSet with an empty file and the tree selects folder mode for a restore.
    RunJobs(UpdateKind::ConfigSet, "", tree, clock);
    using namespace TaskStatus;
    EXPECT_EQ(history[Row("192.168.0.42")], (std::vector<int>{Upgrading, Uploading, Rebooting, Success}));
    // Reads channel 1's configuration back: it holds only the line after the #INFO header, "new",
    // ending in "\n" rather than "\r\n".
    const HttpReply configuration =
        HttpGet(rig->access, "192.168.0.42", ConfigGetUrl(rig->credentials, 1), 4096, 2000);
    EXPECT_EQ(configuration.body, "new\n");
    // A configuration restore leaves the firmware text as it was, even though the job went through
    // Rebooting.
    EXPECT_EQ(Firmware("192.168.0.42"), "R2K-480-V1-K3");

    // File mode: the header must name the devices' platform and profile.
    const std::vector<ScannedDevice> devices = TickedForScan(rig->owner.List());
    RestoreScan scan;
    rig->ui.ServeWhile([&] { scan = ScanForRestore(devices, rig->access, clock); });
    // With only camera .42 ticked, the common profile is "CAM" for a device configured with
    // "CAM-7".
    EXPECT_EQ(scan.platformKey, "R2K-4");
    EXPECT_EQ(scan.commonProfile, "CAM");
    std::string remembered;
    UpgradeHandover handover;
    // The encoder's channel file names R2K-140 and ENCPRF, matching neither "R2K-4" nor "CAM", so
    // it is refused as the wrong type; the camera's own backup names R2K-480 and CAM and passes
    // with 0.
    EXPECT_EQ(ApplyRestoreChoice(scan, false, expected[0], remembered, handover),
              UpgradeWarning::IncorrectFileType);
    EXPECT_EQ(ApplyRestoreChoice(scan, false, expected[5], remembered, handover), 0);
}

} // namespace
} // namespace quillon

namespace quillon {
namespace {

TEST_F(FirmwareInLab, CommandLineUpgradeBacksUpFirstAndChecksItsInput)
{
    // The second camera answers HTTP with errors, so its backup before the upgrade fails.
    StartLab(json::array({
                 Camera("192.168.0.51", "00:1A:2B:00:05:01", "R2K-480-V3.12.01-K3"),
                 Camera("192.168.0.52", "00:1A:2B:00:05:02", "R2K-480-V3.12.01-K3", {{"http", "error"}}),
             }),
             2);
    lab->LeaveHost();
    const std::string cli = lab->InstallCli();
    const std::string images = Folder("images");
    const std::string backups = Folder("backups");
    std::ofstream(images + "R2K-480-V3.13.17-K3.upg", std::ios::binary) << "firmware image";
    std::ofstream(images + "R9K-100-V1.00.upg", std::ios::binary) << "other platform";
    // Every run puts the installed CLI first and ends with the same --wait and JSON format
    // options.
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), cli);
        arguments.insert(arguments.end(), {"--wait", "1", "--format", "json"});
        return lab->RunInHost(arguments);
    };

    // Each refusal pairs arguments with a text the error output must contain.
    struct Refusal
    {
        std::vector<std::string> arguments;
        const char* says;
    };
    // In order: no source given, both --latest and --file, a missing folder, an image of another
    // platform, the isp-firmware type, an address not in the fleet, an upgrade image given to
    // restore, and a backup to a missing folder.
    const Refusal refusals[] = {
        {{"upgrade", "--select", "all"}, "--latest"},
        {{"upgrade", "--latest", images, "--file", images + "R9K-100-V1.00.upg", "--select", "all"},
         "--latest"},
        {{"upgrade", "--latest", images + "missing", "--select", "all"}, "does not exist"},
        {{"upgrade", "--file", images + "R9K-100-V1.00.upg", "--select", "192.168.0.51"},
         "Incorrect upload file type"},
        {{"upgrade", "--latest", images, "--type", "isp-firmware", "--select", "192.168.0.51"}, "isp-image"},
        {{"upgrade", "--latest", images, "--select", "192.168.0.99"}, "192.168.0.99"},
        {{"restore", "--file", images + "R9K-100-V1.00.upg", "--select", "192.168.0.51"},
         "Incorrect upload file type"},
        {{"backup", backups + "missing", "--select", "all"}, "does not exist"},
    };
    // Refusals are read by scripts: English even where the window speaks Traditional Chinese.
    IniFile settings = IniFile::Load(lab->SettingsFile());
    settings.WriteInt(kLanguageSection, "LANGUAGE", 1028);
    ASSERT_TRUE(settings.SaveAtomically(lab->SettingsFile()));
    // Every refusal must end with exit status 2 and name its reason in the error output.
    for (const Refusal& refusal : refusals) {
        const testing::CommandResult result = run(refusal.arguments);
        EXPECT_EQ(result.status, 2) << refusal.says << ": " << result.err;
        EXPECT_NE(result.err.find(refusal.says), std::string::npos) << result.err;
    }
    // None of the refused commands may have reached a device upload.
    EXPECT_EQ(lab->FleetLog().find("upload devices"), std::string::npos) << "a refused command sent a file";
    // Switching back to English keeps the later runs' texts, such as "Rebooting", matchable.
    settings.WriteInt(kLanguageSection, "LANGUAGE", kLanguageEnglish);
    ASSERT_TRUE(settings.SaveAtomically(lab->SettingsFile()));

    // The device whose backup fails is left alone; the other is backed up, then upgraded.
    const testing::CommandResult upgrade =
        run({"upgrade", "--latest", images, "--backup-first", backups, "--select", "all"});
    // Exit status 1 comes here with one device upgraded and one failed, unlike the 2 of the
    // refusals.
    EXPECT_EQ(upgrade.status, 1) << upgrade.err;
    const json list = json::parse(upgrade.out);
    for (const json& row : list["devices"]) {
        if (row["address"] == "192.168.0.51") {
            EXPECT_EQ(row["status_id"], TaskStatus::Success) << upgrade.err;
            EXPECT_EQ(row["firmware"], "R2K-480-V3.13.17-K3");
        } else {
            EXPECT_EQ(row["status_id"], TaskStatus::Failed) << upgrade.err;
            EXPECT_EQ(row["firmware"], "R2K-480-V3.12.01-K3");
        }
    }
    const std::string log = lab->FleetLog();
    // Only devices[0], the first camera, got an upload; the failed backup kept devices[1] from
    // one.
    EXPECT_NE(log.find("upload devices[0] POST"), std::string::npos) << log;
    EXPECT_EQ(log.find("upload devices[1]"), std::string::npos) << log;
    const std::string date = BackupDate(std::time(nullptr));
    EXPECT_TRUE(fs::exists(backups + "Conf_001A2B000501_01_" + date + ".ini"));
    EXPECT_FALSE(fs::exists(backups + "Conf_001A2B000502_01_" + date + ".ini"));
    // 14 of 14 bytes is the length of "firmware image".
    EXPECT_NE(upgrade.err.find("192.168.0.51: uploaded 100% (14 of 14 bytes)"), std::string::npos)
        << upgrade.err;
    EXPECT_NE(upgrade.err.find("192.168.0.51: Rebooting"), std::string::npos) << upgrade.err;
    // The folder is remembered for the next upgrade, as the window does.
    EXPECT_NE(ReadFile(lab->SettingsFile()).find("[FW_DATA]\r\nPath=" + images), std::string::npos)
        << ReadFile(lab->SettingsFile());

    // A backup on its own prints the files it wrote.
    const testing::CommandResult backup = run({"backup", backups, "--select", "192.168.0.51"});
    EXPECT_EQ(backup.status, 0) << backup.err;
    // The printed JSON lists the one file written for the selected camera.
    EXPECT_EQ(json::parse(backup.out)["files"],
              json::array({backups + "Conf_001A2B000501_01_" + BackupDate(std::time(nullptr)) + ".ini"}));

    // The backup goes back in folder mode: the device takes the file with its own MAC, and the
    // folder is remembered for the next restore.
    const testing::CommandResult restore = run({"restore", "--folder", backups, "--select", "192.168.0.51"});
    // The log names the backup file the device received, so the folder search matched the camera's
    // MAC.
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_NE(lab->FleetLog().find("file \"Conf_001A2B000501_01_" + date + ".ini\""), std::string::npos)
        << lab->FleetLog();
    EXPECT_NE(ReadFile(lab->SettingsFile()).find("[RS_DATA]\r\nPath=" + backups), std::string::npos)
        << ReadFile(lab->SettingsFile());
}

} // namespace
} // namespace quillon

namespace quillon {
namespace {

TEST_F(FirmwareInLab, IspJobsFollowTheBoardRules)
{
    // Every ISP camera shares the main firmware MQX-V1.02-K3; only the ISP knobs differ.
    const auto isp = [](const char* address, const char* mac, json knobs) {
        return Camera(address, mac, "MQX-V1.02-K3", std::move(knobs));
    };
    // The .71 camera's ISP hardware is at 1.01.05; .72 has a board 0211 ISP firmware at 1.00.00
    // and .73 a board 0300 one at 1.01.03.
    StartLab(json::array({
                 isp("192.168.0.71", "00:1A:2B:00:07:01",
                     {{"isp_firmware", "ISP-F-0300-V1.01.05"},
                      {"update", {{"isp_hardware", "ISP-H-0300-V1.01.05"}}}}),
                 isp("192.168.0.72", "00:1A:2B:00:07:02", {{"isp_firmware", "ISP-F-0211-V1.00.00"}}),
                 isp("192.168.0.73", "00:1A:2B:00:07:03", {{"isp_firmware", "ISP-F-0300-V1.01.03"}}),
             }),
             3);
    const std::string folder = Folder("isp");
    // Each file's content is its own name; the "step" subfolder holds 1.01.04 and needs its parent
    // folder created first.
    for (const char* name :
         {"ISP-H-0300-V1.01.06.bin", "ISP-H-0300-V1.01.07.bin", "ISP-U-0211-V1.02.00.bin",
          "ISP-F-0211-V1.09.00.bin", "ISP-F-0300-V1.02.00.bin", "step/ISP-F-0300-V1.01.04.bin"}) {
        fs::create_directories(fs::path(folder + name).parent_path());
        std::ofstream(folder + name) << name;
    }
    CompressedClock clock(kFactor);

    // The scan: one platform, one ISP family (board 0300 takes its ISP parts separately).
    Tick({"192.168.0.71", "192.168.0.73"});
    // Only .71 and .73, both board 0300, are scanned, so the result has a single ISP key.
    const std::vector<ScannedDevice> devices = TickedForScan(rig->owner.List());
    UpgradeScan scan;
    rig->ui.ServeWhile([&] { scan = ScanForUpgrade(devices, rig->access, clock); });
    EXPECT_EQ(scan.platformKey, "MQX-V");
    EXPECT_EQ(scan.ispKey, "ISP-F-0300-V");
    EXPECT_TRUE(scan.ispParts);

    // Hardware at 1.01.05 must take 1.01.06 before 1.01.07, the newest: refused, nothing sent.
    rig->owner.TickAll(false);
    Tick({"192.168.0.71"});
    RunJobs(UpdateKind::IspHardware, "", folder, clock);
    using namespace TaskStatus;
    EXPECT_EQ(history[Row("192.168.0.71")], (std::vector<int>{Upgrading, ConflictUpgradeRule}));

    // A board that takes whole images gets the image; board 0300 at 1.01.03 gets exactly 1.01.04.
    rig->owner.TickAll(false);
    Tick({"192.168.0.72", "192.168.0.73"});
    // Camera .72 receives the ISP-U-0211 file even though ISP-F-0211-V1.09.00 carries a higher
    // version.
    RunJobs(UpdateKind::IspFirmware, "", folder, clock);
    EXPECT_EQ(history[Row("192.168.0.72")], (std::vector<int>{Upgrading, Uploading, Rebooting, Success}));
    EXPECT_EQ(history[Row("192.168.0.73")], (std::vector<int>{Upgrading, Uploading, Rebooting, Success}));
    const std::string log = lab->FleetLog();
    EXPECT_NE(log.find("POST /cgi-bin/upgrade.cgi ISP_FIRMWARE content-length"), std::string::npos) << log;
    EXPECT_NE(log.find("file \"ISP-U-0211-V1.02.00.bin\""), std::string::npos) << log;
    EXPECT_NE(log.find("file \"ISP-F-0300-V1.01.04.bin\""), std::string::npos) << log;
    // The log holds no trace of the 1.01.07 hardware file, from the refused job or from the
    // firmware run.
    EXPECT_EQ(log.find("ISP-H-0300-V1.01.07.bin"), std::string::npos) << log;
}

} // namespace
} // namespace quillon
