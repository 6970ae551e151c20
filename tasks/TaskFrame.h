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

// The commands of the task buttons (their control ids), and the addition of a device by hand.
namespace TaskCommand {
constexpr int ManualAddition = 322;
constexpr int ChangeAddress = 1004;
constexpr int DeviceSettings = 1005;
constexpr int FirmwareUpgrade = 1006;
constexpr int ConfigBackup = 1007;
constexpr int ConfigRestore = 1008;
constexpr int Reset = 1009;
constexpr int SaveReboot = 1010;
} // namespace TaskCommand

// Whether a command refuses ticked devices that are blocked (the address change takes them).
bool RefusesBlocked(int command);
// The text the wait box shows while the command's workers run.
int WaitTextOf(int command);

// 0 when the ticked devices may run the task; else the warning: nothing ticked, or (unless
// the task accepts them) a ticked device that is blocked.
int CheckSelection(const DeviceList& list, bool refuseBlocked);

} // namespace quillon
