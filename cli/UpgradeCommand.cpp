// upgrade: firmware or ISP parts onto the selected devices, from one file or the newest
// fitting file of a folder tree, optionally after a backup of their configurations.
#include "cli/UpgradeCommand.h"

#include "cli/BackupRun.h"
#include "cli/Commands.h"
#include "cli/OptionErrors.h"
#include "cli/UploadRun.h"
#include "devices/TaskStatus.h"
#include "firmware/UpgradeChoice.h"
#include "tasks/TaskFrame.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace quillon::cli {
namespace {

// The common options plus this command's; latest and file stay empty unless given, and exactly one
// of them must be set.
struct UpgradeOptions : CommonOptions
{
    std::string latest;
    std::string file;
    // Defaults to a plain firmware upload, which needs no type checks.
    std::string type = "firmware";
    std::string backupFirst;
};

// The upload type entry and the ISP type the --type names, as the dialog would have them
// selected; refused when the dialog would not offer that choice for these devices.
void ChooseType(const std::string& type, const UpgradeScan& scan, const std::vector<ScannedDevice>& devices,
                UpgradeChoice& choice)
{
    if (type == "firmware")
        return;
    // Any ISP type needs the scan's consent first; only then are the ISP entries of the choice
    // set.
    if (!IspImageOffered(scan, devices))
        throw UsageError("ISP uploads are offered only when every selected device is an R2K-480 or every one "
                         "an R2K-261 that takes ISP uploads; use --type firmware");
    // IspTypeListShown reads this upload type, so it is set before that call.
    choice.uploadType = 1;
    const bool parts = IspTypeListShown(scan, choice.uploadType);
    if (type == "isp-image") {
        if (parts)
            throw UsageError("these devices take their ISP parts separately: use --type isp-firmware, "
                             "isp-resource or isp-hardware");
        return;
    }
    if (!parts)
        throw UsageError("these devices take one whole ISP image: use --type isp-image");
    // The OneOf check and the returns above leave only the three part names here, so isp-hardware
    // gets the last value.
    choice.ispType = type == "isp-firmware" ? 0 : type == "isp-resource" ? 1 : 2;
}

void Refuse(int warning)
{
    // Zero lets the run go on; any other warning is thrown as a Refusal that carries it.
    if (warning)
        throw Refusal(warning);
}

int RunUpgrade(const UpgradeOptions& options)
{
    // Both empty or both given are refused alike, so exactly one source is used.
    if (options.latest.empty() == options.file.empty())
        throw UsageError("name either a folder with --latest or one file with --file");
    // All option checks, the backup folder's too, come before the session is made.
    RequireSelection(options);
    UpgradeChoice choice;
    choice.latest = !options.latest.empty();
    if (choice.latest) {
        choice.path = ExistingFolder(options.latest);
    } else {
        // The error_code overload does not throw; a failed check reads as no file.
        std::error_code error;
        if (!std::filesystem::is_regular_file(options.file, error))
            throw UsageError("the file " + options.file + " does not exist; name an existing file");
        choice.path = options.file;
    }
    const std::string backupFolder = options.backupFirst.empty() ? "" : ExistingFolder(options.backupFirst);

    CliSession session;
    const std::string adapter = SearchFirst(session, options);
    Refuse(CheckSelection(session.Owner().List(), true));
    const std::vector<ScannedDevice> devices = TickedForScan(session.Owner().List());
    UpgradeScan scan;
    session.Ui().ServeWhile([&] { scan = ScanForUpgrade(devices, session.Access(), TheRealClock()); });
    // The type can only be checked against the scan, so it waits for it.
    ChooseType(options.type, scan, devices, choice);
    // With --latest each device gets its own newest file, so this warning is asked only for one
    // named file.
    if (!choice.latest)
        Refuse(SpecificChoiceWarning(scan, choice.uploadType));
    // A copy of the remembered folder goes to ApplyUpgradeChoice; it is written back and saved
    // only for --latest, and only when no refusal was thrown.
    std::string remembered = session.Settings().firmware.path;
    UpgradeHandover handover;
    Refuse(ApplyUpgradeChoice(scan, choice, remembered, handover));
    if (choice.latest) {
        session.Settings().firmware.path = remembered;
        session.RememberInSettings("the folder");
    }

    std::set<DeviceKey> skipped;
    if (!backupFolder.empty()) {
        const BackupRun backup = RunBackup(session, backupFolder);
        for (const std::string& path : backup.written)
            std::cerr << "quillon-cli: backed up to " << path << '\n';
        skipped = backup.failedDevices;
        // Devices whose backup failed show as Failed and are left out of the uploads.
        for (const DeviceKey key : skipped)
            session.Owner().SetStatus(key, TaskStatus::Failed);
    }

    const int result = RunUploads(session, handover, skipped);
    // The session is finished before the list is printed; the uploads' result becomes the exit
    // status.
    session.Finish();
    PrintDeviceList(std::cout, session.Owner(), adapter, options.Format());
    return result;
}

} // namespace

void AddUpgradeCommand(CLI::App& app, int& exitStatus)
{
    // Shared so the callback's copy keeps the options alive after this returns; exitStatus must
    // outlive the app's parse.
    auto options = std::make_shared<UpgradeOptions>();
    CLI::App* command = app.add_subcommand("upgrade", "Upload firmware or ISP parts to the selected devices");
    AddCommonOptions(*command, *options);
    command->add_option("--latest", options->latest,
                        "Folder searched with its subfolders for the newest file that fits each device");
    command->add_option("--file", options->file, "One file for every selected device");
    command->add_option("--type", options->type, "What the file is")
        ->check(OneOf({"firmware", "isp-image", "isp-firmware", "isp-resource", "isp-hardware"}));
    command->add_option("--backup-first", options->backupFirst,
                        "Back up the devices' configurations into this folder first; a device whose backup "
                        "fails is not upgraded");
    command->callback([options, &exitStatus] { exitStatus = RunUpgrade(*options); });
}

} // namespace quillon::cli
