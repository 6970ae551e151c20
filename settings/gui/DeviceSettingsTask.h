#pragma once
// The "Device Settings" button's task: the dialog over the main window's blocks, then one
// settings worker per ticked device behind the wait box.
namespace quillon {

class TaskRunner;

void RunDeviceSettings(TaskRunner& runner);

} // namespace quillon
