#pragma once
// The firmware engine's job threads for the whole run: upgrades and restores run here, and
// every wait of a task (and the program's end) includes them.
#include "firmware/UpgradeJob.h"
#include "tasks/WorkerThreads.h"

#include <vector>

namespace quillon {

WorkerThreads& UpgradeThreads();

// One thread per job, started at once. The context must outlive the jobs.
void StartUpgradeJobs(std::vector<UpgradeJob> jobs, const UpgradeContext& context);

} // namespace quillon
