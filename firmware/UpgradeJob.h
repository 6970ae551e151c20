#pragma once
// One device's upgrade (or configuration restore) from start to end on a thread of its own:
// its version, the file, the ISP rule, the upload through the device's form, the reboot and
// the confirmation that the device now runs what was sent.
#include "app/Clock.h"
#include "cgi/CgiUrl.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceList.h"
#include "tasks/StatusSink.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct UpgradeJob
{
    DeviceKey key = 0;
    UpdateKind kind = UpdateKind::Firmware;
    std::string address;
    std::string mac;
    std::string version; // the FW Version cell, then what the device reports
    std::string file;    // the chosen file, or the one the folder search found
    std::string folder;  // searched for the newest fitting file; empty for one chosen file
};

struct UpgradeContext
{
    const DeviceAccess& access;
    StatusSink& status;
    Clock& clock;
};

inline constexpr std::chrono::milliseconds kUpgradeRebootWait{30000};
inline constexpr int kUpgradeConfirmations = 40;
inline constexpr std::chrono::milliseconds kUpgradeConfirmPause{5000};

// One job per ticked device, with the cells of its row; run on the user-interface thread.
std::vector<UpgradeJob> MakeUpgradeJobs(const DeviceList& list, UpdateKind kind, const std::string& file,
                                        const std::string& folder);

// 521 when an ISP file of board "0300" would skip the forced steps 1.01.04 and 1.01.06,
// else 508.
int CheckUpgradeRule(UpdateKind kind, const std::string& deviceText, const std::string& fileName);

// Whether the version a device reports (in file-name form) is that of the file it was sent:
// the same text, or for an R2K-480 the same text before the last '-' on both sides.
bool ReportsFileVersion(std::string_view reported, std::string_view fileName);

// 0 while the device does not answer, 508 when it reports the file's version (any version
// for a restore), 527 when it reports another one. A confirmed firmware upgrade shows the
// version in the device's own words in its FW Version cell.
int ConfirmUpgrade(const UpgradeJob& job, const UpgradeContext& context);

void RunUpgradeJob(UpgradeJob job, const UpgradeContext& context);

} // namespace quillon
