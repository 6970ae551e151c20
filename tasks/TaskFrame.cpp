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

} // namespace quillon
