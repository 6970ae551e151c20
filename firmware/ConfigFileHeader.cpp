/*
 * Reads the header line of a backup file back as its platform and profile. ReadConfigFileHeader
 * reads only the first bytes, cuts at the line feed and drops a CR before it.
 * ParseConfigFileHeader then requires the "#INFO," tag, a platform of at most 7 UTF-16 units and a
 * profile of at most 15. A missing tag or a value that is too long gives an empty header.
 */
#include "firmware/ConfigFileHeader.h"

#include "app/DeviceText.h"
#include "firmware/ConfigBackupFile.h"

#include <cctype>
#include <fstream>

namespace quillon {
namespace {

constexpr std::size_t kPlatformChars = 7;
constexpr std::size_t kProfileChars = 15;

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void SkipBlanks(std::string_view& text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
}

// The run of characters from the start for which `take` holds.
template <typename Take> std::string_view TakeRun(std::string_view& text, Take take)
{
    std::size_t length = 0;
    while (length < text.size() && take(text[length]))
        ++length;
    const std::string_view run = text.substr(0, length);
    text.remove_prefix(length);
    return run;
}

} // namespace

ConfigFileHeader ParseConfigFileHeader(std::string_view line)
{
    constexpr std::string_view kTag = "#INFO,";
    if (line.substr(0, kTag.size()) != kTag)
        return {};
    line.remove_prefix(kTag.size());
    SkipBlanks(line);
    // The platform ends at the first comma or space.
    const std::string_view platform = TakeRun(line, [](char c) { return c != ',' && c != ' '; });
    // A platform that is too long rejects the whole header instead of being cut.
    if (Utf16Length(platform) > kPlatformChars)
        return {};
    ConfigFileHeader header{DeviceText(platform), ""};
    SkipBlanks(line);
    // A platform with no comma after it gives a header with an empty profile: "#INFO,ABC" gives
    // platform ABC and no profile.
    if (platform.empty() || line.empty() || line.front() != ',')
        return header;
    line.remove_prefix(1);
    SkipBlanks(line);
    // The profile runs up to the first blank, and anything after it is ignored.
    const std::string_view profile = TakeRun(line, [](char c) { return !IsBlank(c); });
    if (Utf16Length(profile) > kProfileChars)
        return {};
    header.profile = DeviceText(profile);
    return header;
}

ConfigFileHeader ReadConfigFileHeader(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    // That is 32 bytes: the 31-character line limit plus one more, so a CR before the line feed is
    // read as well.
    std::string line(kBackupHeaderChars + 1, '\0'); // a CR before the line feed is read too
    file.read(line.data(), static_cast<std::streamsize>(line.size()));
    // A file shorter than the buffer shrinks the line to the bytes actually read.
    line.resize(static_cast<std::size_t>(file.gcount()));
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The line is cut to the same 31 units that BackupHeader keeps to when it writes.
    return ParseConfigFileHeader(CutToUtf16Units(line, kBackupHeaderChars));
}

} // namespace quillon
