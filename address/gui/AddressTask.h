#pragma once
// The Change Network Address task run from the window: Dlg_IPSet, then one follow-up thread
// per device behind the wait box and, with DHCP, the rediscovery watcher, which may search on
// after the task into `watchers` (the window stops it when it closes).
#include <string>

namespace quillon {

class TaskRunner;
class WorkerThreads;

// adapterText: the main window's adapter selector as it reads.
void RunAddressChange(TaskRunner& runner, const std::string& adapterText, WorkerThreads& watchers);

} // namespace quillon
