#pragma once
#include "cli/CliSession.h"
#include "tasks/StatusSink.h"
#include "tasks/TaskFrame.h"

#include <functional>
#include <optional>
#include <set>

namespace quillon::cli {

// A batch task as the application's task frame runs it, with the terminal for its dialog
// and its wait.
struct BatchTask
{
    bool refuseBlocked = true;
    // The confirmation question and its title (string ids), asked on a terminal unless assumed.
    std::optional<std::pair<int, int>> confirmation;
    bool assumeYes = false;
    // Starts the workers, one per ticked device, into the task's threads; may refuse with a
    // UsageError before it starts any.
    std::function<void(WorkerThreads&, StatusSink&)> setup;
    // The final statuses that count as success.
    std::set<int> successStatuses;
};

// Checks the selection, asks for confirmation, runs the workers while their statuses go to
// standard error as they happen, and returns 0 when every ticked device ended in success,
// 1 otherwise. A refused selection or confirmation is a UsageError.
int RunBatchTask(CliSession& session, const BatchTask& task);

} // namespace quillon::cli
