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
    return [&runner, &handover, &context](WorkerThreads&, StatusSink& status) {
        Session& session = runner.TaskSession();
        context.emplace(UpgradeContext{session.Access(), status, runner.TaskClock()});
        StartUpgradeJobs(
            MakeUpgradeJobs(session.Owner().List(), handover.kind, handover.file, handover.folder), *context);
    };
}

} // namespace

void RunFirmwareUpgrade(TaskRunner& runner)
{
    Session& session = runner.TaskSession();
    const std::vector<ScannedDevice> devices = TickedForScan(session.Owner().List());
    UpgradeScan scan;
    UpgradeHandover handover;
    std::optional<UpgradeContext> context;
    TaskSteps steps;
    steps.command = TaskCommand::FirmwareUpgrade;
    steps.prepare = [&] { scan = ScanForUpgrade(devices, session.Access(), runner.TaskClock()); };
    steps.dialog = [&] {
        FirmwareDialog dialog(scan, devices, session.Settings().firmware.path, runner.Window());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        handover = dialog.Handover();
        return true;
    };
    steps.setup = StartJobs(runner, handover, context);
    runner.Run(steps);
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
        entries = MakeBackupEntries(session.Owner().List());
        threads.Start([&] {
            BackupWorker(folder, entries, session.Access(), status, runner.TaskClock(), std::time(nullptr));
        });
    };
    runner.Run(steps);
}

void RunConfigRestore(TaskRunner& runner)
{
    Session& session = runner.TaskSession();
    const std::vector<ScannedDevice> devices = TickedForScan(session.Owner().List());
    RestoreScan scan;
    UpgradeHandover handover;
    std::optional<UpgradeContext> context;
    TaskSteps steps;
    steps.command = TaskCommand::ConfigRestore;
    steps.prepare = [&] { scan = ScanForRestore(devices, session.Access(), runner.TaskClock()); };
    steps.dialog = [&] {
        RestoreDialog dialog(scan, session.Settings().restore.path, runner.Window());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        handover = dialog.Handover();
        return true;
    };
    steps.setup = StartJobs(runner, handover, context);
    runner.Run(steps);
}

} // namespace quillon
