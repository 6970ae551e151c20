#pragma once
// A configuration backup on disk: "Conf_<MAC>_<channel>_<YYYYMMDD>.ini", a header line
// naming the platform and profile the configuration belongs to, then the configuration as
// the device sent it with every line feed written as CR LF.
#include <ctime>
#include <string>
#include <string_view>

namespace quillon {

// The header line, its line feed included, is at most this long: a restore reads no more.
inline constexpr std::size_t kBackupHeaderChars = 31;

// The folder exactly as given (a chosen folder ends with '/'; a typed one without it is
// joined to the name directly), the MAC without ':', the channel in two digits, the date.
std::string BackupFileName(const std::string& folder, std::string_view mac, int channel,
                           const std::string& date);

// "%Y%m%d" of the local time.
std::string BackupDate(std::time_t when);

// "#INFO,<first 7 characters of the firmware version>,<profile>\n", or "#INFO,R2K-140,<profile>\n"
// for a channel of a multi-channel encoder. A profile that would make the line longer than 31
// characters is cut to fit.
std::string BackupHeader(std::string_view firmware, int channel, std::string_view profile);

// Every "\n" as "\r\n", as a text-mode file writes it.
std::string WithCrLf(std::string_view text);

// Writes header and configuration to a temporary file in the folder and renames it to
// `path` once complete; false (and no file left behind) when anything fails.
bool WriteBackupFile(const std::string& path, const std::string& header, std::string_view configuration);

} // namespace quillon
