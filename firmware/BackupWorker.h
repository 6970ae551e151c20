#pragma once
// The configuration backup: one entry per channel row of each ticked encoder and one per
// ticked device, handled one after another by a single worker, one file each.
#include "app/Clock.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceList.h"
#include "tasks/StatusSink.h"

#include <ctime>
#include <string>
#include <vector>

namespace quillon {

inline constexpr std::size_t kBackupBufferSize = 51200;

// One file's worth, with what the worker needs of its row (read on the user-interface thread).
struct BackupEntry
{
    std::string address;  // the device's
    int channel = 0;      // 0: a multi-channel device as a whole, 1: a single-channel device
    DeviceKey key = 0;    // the row that shows the entry's status
    std::string mac;      // the row's MAC cell
    std::string firmware; // the row's FW Version cell
};

// For each ticked device: its channel rows in tree order, then the device itself.
std::vector<BackupEntry> MakeBackupEntries(const DeviceList& list);

// Handles the entries in order, showing 508 or 513 on each entry's row as it ends; returns
// the paths of the files written. `now` dates every file of the backup.
std::vector<std::string> BackupWorker(const std::string& folder, const std::vector<BackupEntry>& entries,
                                      const DeviceAccess& access, StatusSink& status, Clock& clock,
                                      std::time_t now);

} // namespace quillon
