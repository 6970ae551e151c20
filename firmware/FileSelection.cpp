/*
 * Turns a device's reported version into a file-name pattern and finds the newest matching file in
 * a folder tree. QueryDeviceVersion sends the command that SourceOf picks for the kind.
 * DeviceVersionOf takes the value after the kind's key, and VersionAsFileName reshapes it into
 * file-name form. BuildFilePattern turns a version into a wildcard pattern or a fixed name.
 * FindLatestFile walks the tree through TreeSearch, which tests names with MatchesFilePattern and
 * holds the tree's resolved root to check links against.
 */
#include "firmware/FileSelection.h"

#include "app/DeviceText.h"
#include "cgi/DeviceInfoQuery.h"
#include "devices/ModelRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace quillon {
namespace {

struct VersionSource
{
    const char* command;
    const char* key;
};

// Firmware and ConfigSet read SYSTEM_INFO. IspDevice and IspHardware each read their own
// SYSTEM_LOG line, and every other kind takes the ISP firmware line.
VersionSource SourceOf(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Firmware:
    case UpdateKind::ConfigSet:
        return {"SYSTEM_INFO", "Firmware Version = "};
    case UpdateKind::IspDevice:
        return {"SYSTEM_LOG", "ISP Device Resource Version "};
    case UpdateKind::IspHardware:
        return {"SYSTEM_LOG", "ISP Hardware Version "};
    default:
        return {"SYSTEM_LOG", "ISP Firmware Version "};
    }
}

bool IsIspKind(UpdateKind kind)
{
    return kind == UpdateKind::IspImage || kind == UpdateKind::IspFirmware || kind == UpdateKind::IspDevice ||
           kind == UpdateKind::IspHardware;
}

// Gives an empty view rather than throwing when `from` lies past the end; substr clamps the count,
// so "C0300" from 1 for 4 gives "0300".
std::string_view Characters(std::string_view text, std::size_t from, std::size_t count)
{
    return from >= text.size() ? std::string_view() : text.substr(from, count);
}

// A text of seven characters or fewer is returned whole.
std::string_view LastSeven(std::string_view text)
{
    return text.size() <= 7 ? text : text.substr(text.size() - 7);
}

// Adds a '/' only when needed; Search passes subfolders already ending in '/', so no doubled
// separator appears.
std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The resolved root of the tree, so links can be checked against it.
std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// Demands a separator right after the root, so "/data/fw2/x" is not inside "/data/fw". The root
// itself is not inside. An empty root, from a failed realpath, accepts nothing.
bool Inside(const std::string& path, const std::string& root)
{
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || path[root.size()] == '/');
}

// The names in a folder in ordinal order; none when it cannot be listed.
std::optional<std::vector<std::string>> SortedNames(const std::string& folder)
{
    const auto closer = [](DIR* open) { closedir(open); };
    std::unique_ptr<DIR, decltype(closer)> dir(opendir(folder.c_str()), closer);
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // A fixed order makes the visit order, and so which of equal base names wins, the same on
    // every file system.
    std::sort(names.begin(), names.end(), Utf16Less());
    return names;
}

// A search for one pattern below one root. The root is resolved once, when the object is built,
// and every link found during the walk is checked against it.
class TreeSearch
{
public:
    TreeSearch(const std::string& root, const std::string& pattern)
        : m_root(RealPath(root)), m_pattern(pattern)
    {
    }

    std::string Search(const std::string& folder) const
    {
        // Keyed by base name: a later entry under the same key replaces an earlier one. The map's
        // last key is the answer.
        std::map<std::string, std::string, Utf16Less> found;
        const auto names = SortedNames(folder);
        if (!names)
            return {};
        for (const std::string& name : *names) {
            // Files of this folder go in first, so a subfolder's result with the same base name,
            // written later, overrides them.
            if (MatchesFilePattern(name, m_pattern) && IsCandidate(Joined(folder, name)))
                found[FileNamePart(name, false)] = Joined(folder, name);
        }
        for (const std::string& name : *names) {
            // Skips hidden names and anything lstat does not report as a directory, so links to
            // folders are never entered.
            if (name.front() == '.' || !IsPlainDirectory(Joined(folder, name)))
                continue;
            const std::string result = Search(Joined(folder, name) + "/");
            found[FileNamePart(result, false)] = result;
        }
        return found.empty() ? std::string() : found.rbegin()->second;
    }

private:
    // A regular file counts. A link counts only when it resolves to a regular file whose real path
    // lies inside the root. A broken link or any other type is refused.
    bool IsCandidate(const std::string& path) const
    {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
            return false;
        if (S_ISREG(info.st_mode))
            return true;
        if (!S_ISLNK(info.st_mode) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        return Inside(RealPath(path), m_root);
    }

    static bool IsPlainDirectory(const std::string& path)
    {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    std::string m_root;
    std::string m_pattern;
};

} // namespace

// Non-ISP kinds keep the shared platform name. An ISP version of seven UTF-16 units gets the
// prefix "ISP-F-0100-V" before IspCompanionName reshapes it with the kind's number.
std::string VersionAsFileName(UpdateKind kind, const std::string& reported)
{
    std::string version = SharedPlatformName(reported);
    if (!IsIspKind(kind))
        return version;
    if (Utf16Length(version) == 7)
        version = "ISP-F-0100-V" + version;
    return IspCompanionName(static_cast<int>(kind), version);
}

std::optional<DeviceVersion> DeviceVersionOf(std::string_view reply, UpdateKind kind)
{
    const std::optional<std::string> value = ExtractReplyValue(reply, SourceOf(kind).key);
    if (!value)
        return std::nullopt;
    // The rest of the line is the value; a line ending's carriage return is not part of it.
    std::string text = DeviceText(*value);
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    // A key followed only by a line ending counts as no version.
    if (text.empty())
        return std::nullopt;
    return DeviceVersion{text, VersionAsFileName(kind, text)};
}

std::optional<DeviceVersion> QueryDeviceVersion(const DeviceAccess& access, const std::string& address,
                                                UpdateKind kind, Clock& clock)
{
    const VersionSource source = SourceOf(kind);
    const HttpReply reply = HttpGet(access, address, CgiCommandUrl(0, "system", source.command),
                                    kReplyBufferSize, clock.TimeoutMs(kCgiTimeoutMs));
    // A result of zero or below means the device gave no usable answer.
    if (reply.result <= 0)
        return std::nullopt;
    return DeviceVersionOf(reply.body, kind);
}

// The board sits at characters 6 to 9 of an ISP firmware version ("ISP-F-0300-V…") and at 1 to 4
// of the others ("C0300-V…"). For board "0300" the comparison is lexicographic. "C0300-V1.01.05"
// has last seven "1.01.05", which is below "1.01.06", so it gives the fixed name
// "C0300-V1.01.06.bin".
std::string BuildFilePattern(UpdateKind kind, const std::string& version, const std::string& mac)
{
    const std::string_view board =
        kind == UpdateKind::IspFirmware ? Characters(version, 6, 4) : Characters(version, 1, 4);
    if (board == "0300") {
        const std::string_view deviceVersion = LastSeven(version);
        const char* step = deviceVersion < "1.01.04"   ? "1.01.04"
                           : deviceVersion < "1.01.06" ? "1.01.06"
                                                       : nullptr;
        if (step)
            return (kind == UpdateKind::IspFirmware ? "ISP-F-0300-V" : "C0300-V") + std::string(step) +
                   ".bin";
    }
    switch (kind) {
    case UpdateKind::Firmware:
        return CutToUtf16Units(version, 5) + "*-K3.upg";
    case UpdateKind::IspDevice:
        return CutToUtf16Units(version, 7) + "*.bin";
    case UpdateKind::ConfigSet: {
        char channel[16];
        // ChannelCount true gives "_00_", false "_01_". With colons removed, "00:11:22:33:44:55"
        // yields "Conf_001122334455_00_*.ini".
        std::snprintf(channel, sizeof channel, "_%02d_", ChannelCount(version) ? 0 : 1);
        std::string bareMac = mac;
        std::erase(bareMac, ':');
        return "Conf_" + bareMac + channel + "*.ini";
    }
    default:
        return CutToUtf16Units(version, 12) + "*.bin";
    }
}

// On a mismatch after a '*', the star takes one more character and matching restarts there.
// Tracing "a*c" against "abbc": the star first takes nothing, 'c' fails on 'b', then the star
// takes "b", then "bb", and 'c' matches.
bool MatchesFilePattern(std::string_view name, std::string_view pattern)
{
    // Greedy match with backtracking to the last '*': linear for patterns with few stars.
    std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string FindLatestFile(const std::string& folder, const std::string& pattern)
{
    // An empty folder finds nothing, instead of being handed to opendir and realpath.
    if (folder.empty())
        return {};
    return TreeSearch(folder, pattern).Search(folder);
}

} // namespace quillon
