/*
 * Builds the name, header line and content of a configuration backup, and writes the file through
 * WriteFileAtomically so it appears only when complete.
 */
#include "firmware/ConfigBackupFile.h"

#include "app/AtomicFile.h"
#include "app/DeviceText.h"
#include "app/LocalTime.h"
#include "devices/ModelRules.h"

#include <cstdio>

namespace quillon {

std::string BackupFileName(const std::string& folder, std::string_view mac, int channel,
                           const std::string& date)
{
    std::string bareMac(mac);
    // A MAC of "00:1A:2B" becomes "001A2B".
    std::erase(bareMac, ':');
    char number[16];
    // Channel 3 becomes "03" and 12 stays "12".
    std::snprintf(number, sizeof number, "%02d", channel);
    return folder + "Conf_" + bareMac + "_" + number + "_" + date + ".ini";
}

std::string BackupDate(std::time_t when)
{
    return LocalTimeText(when, "%Y%m%d");
}

std::string BackupHeader(std::string_view firmware, int channel, std::string_view profile)
{
    const std::string platform =
        channel != 0 && ChannelCount(firmware) != 0 ? std::string("R2K-140") : CutToUtf16Units(firmware, 7);
    const std::string head = "#INFO," + platform + ",";
    // The room left for the profile is the line limit minus the line feed minus the head:
    // "#INFO,R2K-140," is 14 units, leaving 31 - 1 - 14 = 16.
    const std::size_t room = kBackupHeaderChars - 1 - Utf16Length(head);
    return head + CutToUtf16Units(profile, room) + "\n";
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
    // An extra sixteenth is reserved for the inserted CRs; text with more line feeds than that
    // only grows the string.
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool WriteBackupFile(const std::string& path, const std::string& header, std::string_view configuration)
{
    return WriteFileAtomically(path, WithCrLf(header) + WithCrLf(configuration));
}

} // namespace quillon
