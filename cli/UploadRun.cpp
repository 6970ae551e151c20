/*
 * Builds a batch task whose setup, when the batch calls it, makes upgrade jobs from the list and
 * the handover, drops the skipped devices' jobs and starts the rest; only Success counts as
 * success. Progress is observed while RunBatchTask runs.
 */
#include "cli/UploadRun.h"

#include "cli/BatchTask.h"
#include "cli/UploadProgressLines.h"
#include "devices/TaskStatus.h"
#include "firmware/UpgradeThreads.h"

#include <optional>

namespace quillon::cli {

int RunUploads(CliSession& session, const UpgradeHandover& handover, const std::set<DeviceKey>& skipped)
{
    UploadProgressLines progress(session.Owner());
    std::optional<UpgradeContext> context; // lives until the batch has seen the last job end
    BatchTask task;
    task.successStatuses = {TaskStatus::Success};
    task.setup = [&](WorkerThreads&, StatusSink& status) {
        context.emplace(UpgradeContext{session.Access(), status, TheRealClock()});
        std::vector<UpgradeJob> jobs =
            MakeUpgradeJobs(session.Owner().List(), handover.kind, handover.file, handover.folder);
        std::erase_if(jobs, [&](const UpgradeJob& job) { return skipped.count(job.key) != 0; });
        StartUpgradeJobs(std::move(jobs), *context);
    };
    return RunBatchTask(session, task);
}

} // namespace quillon::cli
