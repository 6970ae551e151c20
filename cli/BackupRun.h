#pragma once
#include "cli/CliSession.h"
#include "devices/DeviceRecord.h"

#include <set>
#include <string>
#include <vector>

namespace quillon::cli {

struct BackupRun
{
    std::vector<std::string> written;
    // Ticked devices with an entry (their own or a channel's) that failed.
    std::set<DeviceKey> failedDevices;
};

// Backs up the ticked devices and their channels into the folder, statuses going to standard
// error as they change.
BackupRun RunBackup(CliSession& session, const std::string& folder);

// A folder given on the command line: it must exist; it is used with a trailing '/'.
std::string ExistingFolder(const std::string& folder);

} // namespace quillon::cli
