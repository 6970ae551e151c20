#pragma once
// Which file fits a device: its current version of the part to be replaced, a name pattern
// derived from it (or, for configuration files, from its MAC and channel), and the newest
// matching name in a folder tree. File names carry platform and version, so the choice is
// made on names alone.
#include "app/Clock.h"
#include "cgi/CgiUrl.h"
#include "cgi/HttpGet.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct DeviceVersion
{
    std::string reported;   // in the device's own words
    std::string asFileName; // as the file names spell it (VersionAsFileName)
};

// The device's version of what `kind` replaces; none when the device does not answer or
// does not report it.
std::optional<DeviceVersion> QueryDeviceVersion(const DeviceAccess& access, const std::string& address,
                                                UpdateKind kind, Clock& clock);

// The version in a SYSTEM_INFO or SYSTEM_LOG answer, read by the kind's key; none when the
// answer does not report it.
std::optional<DeviceVersion> DeviceVersionOf(std::string_view reply, UpdateKind kind);

// The version text as reported (the value after the kind's key) turned into file-name form.
std::string VersionAsFileName(UpdateKind kind, const std::string& reported);

// A pattern with the wildcard '*', or a fixed file name (the forced intermediate ISP files
// of board "0300").
std::string BuildFilePattern(UpdateKind kind, const std::string& version, const std::string& mac);

// True when `name` matches `pattern` ('*' stands for any run of characters; case-sensitive).
bool MatchesFilePattern(std::string_view name, std::string_view pattern);

// The full path of the file in `folder` and its subfolders whose base name sorts last
// (ordinal); of equal base names the one found later wins (a subfolder's copy over its
// parent's, a later subfolder over an earlier one). Empty when nothing matches.
//
// Entries are visited in ordinal name order, so one tree gives one answer everywhere.
// Hidden subfolders (a leading '.') and subfolders that cannot be listed are not entered.
// Symbolic links are never followed into folders; a link to a file counts only when the
// file lies inside the tree.
std::string FindLatestFile(const std::string& folder, const std::string& pattern);

} // namespace quillon
