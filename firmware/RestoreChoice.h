#pragma once
// The configuration restore's scan and the checks of its Apply, for the dialog and the
// command-line tool alike: each device gets its newest backup from a folder tree, or every
// device gets one file whose header names the platform and profile they all share.
#include "app/Clock.h"
#include "cgi/HttpGet.h"
#include "firmware/UpgradeChoice.h"
#include "firmware/UpgradeScan.h"

#include <string>
#include <vector>

namespace quillon {

struct RestoreScan
{
    std::string platformKey;
    std::string commonProfile; // empty when a device reports none or they differ
    bool profilesKnown = true;
};

// On a worker thread: the platform key, and the profile of every device while they agree.
RestoreScan ScanForRestore(const std::vector<ScannedDevice>& devices, const DeviceAccess& access,
                           Clock& clock);

// Choosing the file mode: 0, or 551 when the devices share no platform.
int FileChoiceWarning(const RestoreScan& scan);

// Apply: 0 with the handover filled (kind ConfigSet) and the path remembered, or the warning
// that keeps the choice open: 547/548 for an empty path, 553 for a file whose header does not
// fit the devices (also when they share no profile: such a file would reach no device).
int ApplyRestoreChoice(const RestoreScan& scan, bool folderMode, const std::string& path,
                       std::string& rememberedPath, UpgradeHandover& handover);

} // namespace quillon
