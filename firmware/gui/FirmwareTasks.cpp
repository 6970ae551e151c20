/*
 * Builds the window's upgrade, backup and restore tasks as TaskSteps whose lambdas capture this
 * frame's locals by reference, then hands them to the task runner. Upgrade and restore share one
 * template. A prepare step scans the ticked devices, a dialog step lets the user choose files over
 * that scan and stores the handover, and a setup step makes one engine job per device from it.
 * Backup has no scan: its dialog only picks a folder, and its setup starts one worker thread.
 */
#include "firmware/gui/FirmwareTasks.h"

#include "firmware/BackupWorker.h"
#include "firmware/RestoreChoice.h"
#include "firmware/UpgradeThreads.h"
#include "firmware/gui/BackupDialog.h"
#include "firmware/gui/FirmwareDialog.h"
#include "firmware/gui/RestoreDialog.h"
#include "settings/Session.h"
#include "tasks/StatusSink.h"
#include "tasks/TaskFrame.h"
#include "tasks/gui/TaskRunner.h"

#include <ctime>
#include <optional>

namespace quillon {
namespace {

// One engine job per ticked device. The context lives in the caller until the wait box has
// seen the engine's last job end.
decltype(TaskSteps::setup) StartJobs(TaskRunner& runner, const UpgradeHandover& handover,
                                     std::optional<UpgradeContext>& context)
{
    // Everything is captured by reference, so handover is read when setup runs, after the dialog
    // has filled it, not when StartJobs builds this lambda.
    return [&runner, &handover, &context](WorkerThreads&, StatusSink& status) {
        Session& session = runner.TaskSession();
        context.emplace(UpgradeContext{session.Access(), status, runner.TaskClock()});
        StartUpgradeJobs(
            MakeUpgradeJobs(session.Owner().List(), handover.kind, handover.file, handover.folder), *context);
    };
}

// The file choice of an upload dialog, or nothing when the user cancelled it.
template <typename Dialog>
std::optional<UpgradeHandover> ChosenFiles(Dialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Handover();
}

// Firmware upgrade and configuration restore alike: the ticked devices are scanned behind the
// wait box, the user picks the files in a dialog over that scan, then every device uploads.
template <typename ScanFunction, typename ChooseFunction>
void RunScanThenUpload(TaskRunner& runner, int command, ScanFunction scanFor, ChooseFunction choose)
{
    Session& session = runner.TaskSession();
    const std::vector<ScannedDevice> devices = TickedForScan(session.Owner().List());
    // Declared through the scan function's return type so that the same template holds an
    // UpgradeScan or a RestoreScan; it stays default-built until prepare assigns it.
    decltype(scanFor(devices, session.Access(), runner.TaskClock())) scan;
    UpgradeHandover handover;
    std::optional<UpgradeContext> context;
    TaskSteps steps;
    steps.command = command;
    steps.prepare = [&] { scan = scanFor(devices, session.Access(), runner.TaskClock()); };
    steps.dialog = [&] {
        // A cancelled dialog leaves handover untouched and reports false to the runner.
        const std::optional<UpgradeHandover> chosen = choose(scan, devices);
        if (chosen)
            handover = *chosen;
        return chosen.has_value();
    };
    steps.setup = StartJobs(runner, handover, context);
    runner.Run(steps);
}

} // namespace

void RunFirmwareUpgrade(TaskRunner& runner)
{
    RunScanThenUpload(runner, TaskCommand::FirmwareUpgrade, ScanForUpgrade,
                      [&runner](const UpgradeScan& scan, const std::vector<ScannedDevice>& devices) {
                          // The session's firmware path is passed by reference, so an Apply in the
                          // latest mode changes the session's setting itself.
                          FirmwareDialog dialog(scan, devices, runner.TaskSession().Settings().firmware.path,
                                                runner.Window());
                          return ChosenFiles(dialog);
                      });
}

void RunConfigBackup(TaskRunner& runner)
{
    Session& session = runner.TaskSession();
    std::string folder;
    std::vector<BackupEntry> entries;
    TaskSteps steps;
    steps.command = TaskCommand::ConfigBackup;
    steps.dialog = [&] {
        BackupDialog dialog(runner.Window());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        folder = dialog.Folder();
        return true;
    };
    steps.setup = [&](WorkerThreads& threads, StatusSink& status) {
        // The entries are made from the device list only when setup runs, after the dialog, and
        // the worker is given the current wall-clock time.
        entries = MakeBackupEntries(session.Owner().List());
        threads.Start([&] {
            BackupWorker(folder, entries, session.Access(), status, runner.TaskClock(), std::time(nullptr));
        });
    };
    runner.Run(steps);
}

void RunConfigRestore(TaskRunner& runner)
{
    RunScanThenUpload(runner, TaskCommand::ConfigRestore, ScanForRestore,
                      [&runner](const RestoreScan& scan, const std::vector<ScannedDevice>&) {
                          // The device list is ignored here; the restore dialog works from the
                          // scan alone.
                          RestoreDialog dialog(scan, runner.TaskSession().Settings().restore.path, runner.Window());
                          return ChosenFiles(dialog);
                      });
}

} // namespace quillon
