/*
 * Runs a backup as one batch task, then works out which devices failed. The entries are made
 * inside setup, from the list as it stands when the task starts, and one worker thread writes them
 * all. Afterwards each entry's row is looked up, and a failure on a channel row is charged to its
 * parent device. ExistingFolder checks a command-line folder and passes it to ChosenFolder.
 */
#include "cli/BackupRun.h"

#include "cli/BatchTask.h"
#include "devices/TaskStatus.h"
#include "firmware/BackupWorker.h"
#include "firmware/ChosenFolder.h"

#include <ctime>
#include <filesystem>

namespace quillon::cli {

BackupRun RunBackup(CliSession& session, const std::string& folder)
{
    BackupRun run;
    std::vector<BackupEntry> entries;
    BatchTask task;
    task.successStatuses = {TaskStatus::Success};
    task.setup = [&](WorkerThreads& threads, StatusSink& status) {
        entries = MakeBackupEntries(session.Owner().List());
        threads.Start([&] {
            run.written =
                BackupWorker(folder, entries, session.Access(), status, TheRealClock(), std::time(nullptr));
        });
    };
    RunBatchTask(session, task);
    const DeviceList& list = session.Owner().List();
    for (const BackupEntry& entry : entries) {
        const DeviceRecord* row = list.Find(entry.key);
        // Entries whose row is gone are skipped; several failed channels of one device count once,
        // since the set holds each key once.
        if (row && row->statusId != TaskStatus::Success)
            run.failedDevices.insert(row->parent ? row->parent : entry.key);
    }
    return run;
}

std::string ExistingFolder(const std::string& folder)
{
    std::error_code error;
    // The error_code overload keeps a missing or unreadable path from throwing a filesystem error;
    // either way it ends as this usage error.
    if (!std::filesystem::is_directory(folder, error))
        throw UsageError("the folder " + folder + " does not exist; name an existing folder");
    return ChosenFolder(folder);
}

} // namespace quillon::cli
