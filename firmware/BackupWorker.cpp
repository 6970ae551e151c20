/*
 * Builds the backup's list of work and then carries it out. MakeBackupEntries copies each entry's
 * address, MAC and firmware out of the list. BackupWorker uses only those copies: for each entry
 * it queries the device's profile, downloads the configuration, writes one file and sets the
 * entry's status on its row.
 */
#include "firmware/BackupWorker.h"

#include "app/DeviceText.h"
#include "cgi/CgiUrl.h"
#include "devices/TaskStatus.h"
#include "firmware/ConfigBackupFile.h"
#include "firmware/DeviceProfile.h"

namespace quillon {
namespace {

BackupEntry EntryOf(const DeviceList& list, const std::string& address, int channel, DeviceKey key)
{
    // A missing cell becomes an empty string, so an entry without a MAC still gets a file name.
    return {address, channel, key, list.GetCellText(key, ColumnId::Mac).value_or(""),
            list.GetCellText(key, ColumnId::Firmware).value_or("")};
}

bool BackUp(const std::string& path, const BackupEntry& entry, const DeviceAccess& access, Clock& clock)
{
    const std::string profile = QueryProfile(access, entry.address, kBackupBufferSize, clock);
    const std::string header = BackupHeader(entry.firmware, entry.channel, profile);
    const HttpReply configuration =
        HttpGet(access, entry.address, ConfigGetUrl(access.credentials, entry.channel), kBackupBufferSize,
                clock.TimeoutMs(kCgiTimeoutMs));
    // A failed download leaves no file: an empty one would pass for the newest backup. Nor
    // does a configuration longer than the buffer: restored cut, it would break the device.
    return configuration.result > 0 && !configuration.cut &&
           WriteBackupFile(path, header, configuration.body);
}

} // namespace

std::vector<BackupEntry> MakeBackupEntries(const DeviceList& list)
{
    std::vector<BackupEntry> entries;
    for (const DeviceKey device : list.TickedDevices()) {
        const std::string address = list.GetCellText(device, ColumnId::Address).value_or("");
        const std::vector<DeviceKey>& channels = list.ChildrenOf(device);
        for (const DeviceKey channel : channels) {
            const DeviceRecord* row = list.Find(channel);
            // The channel number is the leading integer of the channel row's first cell; a row
            // that is missing or has no cells gives 0.
            const int number =
                row && !row->cells.empty() ? static_cast<int>(LeadingInteger(row->cells[0])) : 0;
            entries.push_back(EntryOf(list, address, number, channel));
        }
        // A device with channel rows "1" and "2" gives entries 1, 2 and then 0; a device with no
        // channel rows gives only 1.
        entries.push_back(EntryOf(list, address, channels.empty() ? 1 : 0, device));
    }
    return entries;
}

std::vector<std::string> BackupWorker(const std::string& folder, const std::vector<BackupEntry>& entries,
                                      const DeviceAccess& access, StatusSink& status, Clock& clock,
                                      std::time_t now)
{
    // The date is taken once, so a backup that runs past midnight dates all its files the same.
    const std::string date = BackupDate(now);
    std::vector<std::string> written;
    for (const BackupEntry& entry : entries) {
        const std::string path = BackupFileName(folder, entry.mac, entry.channel, date);
        const bool done = BackUp(path, entry, access, clock);
        if (done)
            written.push_back(path);
        // Every entry gets a status, success or failure, so no row is left without a result.
        status.SetStatus(entry.key, done ? TaskStatus::Success : TaskStatus::Failed);
    }
    return written;
}

} // namespace quillon
