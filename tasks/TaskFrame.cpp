/*
 * Selection check and per-command choices for batch tasks.
 */
#include "tasks/TaskFrame.h"

namespace quillon {

int CheckSelection(const DeviceList& list, bool refuseBlocked)
{
    const std::vector<DeviceKey> ticked = list.TickedDevices();
    if (ticked.empty())
        return TaskWarning::NothingTicked;
    if (refuseBlocked) {
        for (const DeviceKey key : ticked) {
            if (list.Find(key)->blocked)
                return TaskWarning::BlockedTicked;
        }
    }
    return 0;
}

bool RefusesBlocked(int command)
{
    // Only the address change and the manual addition accept blocked devices.
    return command != TaskCommand::ChangeAddress && command != TaskCommand::ManualAddition;
}

int WaitTextOf(int command)
{
    switch (command) {
    case TaskCommand::FirmwareUpgrade: return 559;
    case TaskCommand::Reset: return 560;
    case TaskCommand::SaveReboot: return 556;
    // Every other command, device settings, backup and restore among them, shows 558.
    default: return 558;
    }
}

} // namespace quillon
