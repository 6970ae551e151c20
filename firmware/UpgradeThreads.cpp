#include "firmware/UpgradeThreads.h"

namespace quillon {

WorkerThreads& UpgradeThreads()
{
    static WorkerThreads threads;
    return threads;
}

void StartUpgradeJobs(std::vector<UpgradeJob> jobs, const UpgradeContext& context)
{
    // Threads of earlier tasks that have ended are joined, so the list does not grow all run long.
    UpgradeThreads().JoinEnded();
    for (UpgradeJob& job : jobs)
        UpgradeThreads().Start([job = std::move(job), &context] { RunUpgradeJob(job, context); });
}

} // namespace quillon
