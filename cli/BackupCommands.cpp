// backup and restore: the devices' configurations into files, and back.
#include "cli/BackupRun.h"
#include "cli/Commands.h"
#include "cli/UpgradeCommand.h"
#include "cli/UploadRun.h"
#include "firmware/RestoreChoice.h"
#include "tasks/TaskFrame.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace quillon::cli {
namespace {

struct BackupOptions : CommonOptions
{
    std::string folder;
};

struct RestoreOptions : CommonOptions
{
    std::string folder;
    std::string file;
};

int RunBackupCommand(const BackupOptions& options)
{
    RequireSelection(options);
    // The folder is checked before any search, so a wrong path fails at once, with no network
    // traffic.
    const std::string folder = ExistingFolder(options.folder);
    CliSession session;
    const std::string adapter = SearchFirst(session, options);
    const BackupRun run = RunBackup(session, folder);
    session.Finish();
    PrintDeviceList(std::cout, session.Owner(), adapter, options.Format(), &run.written);
    // Exit status 1 when any ticked device, its own entry or a channel's, failed; the written
    // files go to the list printout.
    return run.failedDevices.empty() ? 0 : 1;
}

int RunRestore(const RestoreOptions& options)
{
    // Exactly one of --folder and --file: both empty or both set are refused.
    if (options.folder.empty() == options.file.empty())
        throw UsageError("name either a folder of backups with --folder or one backup file with --file");
    RequireSelection(options);
    const bool folderMode = !options.folder.empty();
    // Only a folder is checked for existence here; a single file's path is passed on as given.
    const std::string path = folderMode ? ExistingFolder(options.folder) : options.file;

    CliSession session;
    const std::string adapter = SearchFirst(session, options);
    // A nonzero warning from the selection check ends the run as a refusal before any device is
    // scanned.
    if (const int warning = CheckSelection(session.Owner().List(), true))
        throw Refusal(warning);
    const std::vector<ScannedDevice> devices = TickedForScan(session.Owner().List());
    RestoreScan scan;
    // The scan runs under ServeWhile, and its result is kept for the choice that follows.
    session.Ui().ServeWhile([&] { scan = ScanForRestore(devices, session.Access(), TheRealClock()); });
    // Only a one-file restore needs FileChoiceWarning; a folder is searched for each device's
    // newest backup.
    if (!folderMode)
        if (const int warning = FileChoiceWarning(scan))
            throw Refusal(warning);
    // ApplyRestoreChoice may change the remembered path; it is written back to the settings only
    // after the choice has succeeded, so a refused choice leaves the settings as they were.
    std::string remembered = session.Settings().restore.path;
    UpgradeHandover handover;
    if (const int warning = ApplyRestoreChoice(scan, folderMode, path, remembered, handover))
        throw Refusal(warning);
    session.Settings().restore.path = remembered;
    session.RememberInSettings("the path");

    // The handover that the choice filled drives the uploads, and their result is the exit status.
    const int result = RunUploads(session, handover);
    session.Finish();
    PrintDeviceList(std::cout, session.Owner(), adapter, options.Format());
    return result;
}

} // namespace

// Upgrade, backup and restore are registered together, each with an options struct that its
// callback holds so that it outlives this function.
void AddFirmwareCommands(CLI::App& app, int& exitStatus)
{
    AddUpgradeCommand(app, exitStatus);

    auto backup = std::make_shared<BackupOptions>();
    CLI::App* command = app.add_subcommand(
        "backup", "Save the configurations of the selected devices (and their channels) into a folder");
    AddCommonOptions(*command, *backup);
    // required() makes CLI11 reject a backup without a folder before the callback runs.
    command->add_option("folder", backup->folder, "Folder the files Conf_MAC_Channel_YYYYMMDD.ini go to")
        ->required();
    command->callback([backup, &exitStatus] { exitStatus = RunBackupCommand(*backup); });

    auto restore = std::make_shared<RestoreOptions>();
    command = app.add_subcommand("restore", "Write saved configurations back into the selected devices");
    AddCommonOptions(*command, *restore);
    command->add_option("--folder", restore->folder,
                        "Folder searched with its subfolders for each device's newest backup");
    command->add_option("--file", restore->file, "One backup file for every selected device");
    command->callback([restore, &exitStatus] { exitStatus = RunRestore(*restore); });
}

} // namespace quillon::cli
