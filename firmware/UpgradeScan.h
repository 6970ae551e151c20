#pragma once
// What the ticked devices share, learnt before the upgrade choice opens: one platform, one
// ISP family, whether they may take ISP uploads and whether their ISP parts come separately.
#include "app/Clock.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceList.h"

#include <string>
#include <vector>

namespace quillon {

struct ScannedDevice
{
    std::string address;
    std::string firmware; // the FW Version cell
};

struct UpgradeScan
{
    std::string platformKey; // first 5 characters of the shared firmware version
    std::string ispKey;      // first 12 characters of the shared ISP firmware version
    bool ispAllowed = true;
    bool ispParts = false;
};

// The ticked devices in order, read on the user-interface thread.
std::vector<ScannedDevice> TickedForScan(const DeviceList& list);

// One device's step of the platform key (the first 5 characters of the firmware version
// shared by every device so far): false, with the key emptied, when the device breaks it.
bool SharesPlatform(std::string& platformKey, const std::string& firmware);

// The scan (on a worker thread): asks ISP devices for their SYSTEM_LOG.
UpgradeScan ScanForUpgrade(const std::vector<ScannedDevice>& devices, const DeviceAccess& access,
                           Clock& clock);

} // namespace quillon
