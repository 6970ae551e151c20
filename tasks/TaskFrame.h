#pragma once
// The frame every batch task runs in: the selection rule. A task's workers run in a
// WorkerThreads that its wait (the wait box, or the command-line tool's progress wait)
// waits for.
#include "devices/DeviceList.h"
#include "tasks/WorkerThreads.h"

namespace quillon {

namespace TaskWarning {
constexpr int NothingTicked = 549;
constexpr int BlockedTicked = 550;
} // namespace TaskWarning

// 0 when the ticked devices may run the task; else the warning: nothing ticked, or (unless
// the task accepts them) a ticked device that is blocked.
int CheckSelection(const DeviceList& list, bool refuseBlocked);

} // namespace quillon
