#pragma once
// The window's firmware upgrade, configuration backup and configuration restore: each one's
// scan, dialog and workers, run by the task frame (its checks and wait boxes).
namespace quillon {

class TaskRunner;

void RunFirmwareUpgrade(TaskRunner& runner);
void RunConfigBackup(TaskRunner& runner);
void RunConfigRestore(TaskRunner& runner);

} // namespace quillon
