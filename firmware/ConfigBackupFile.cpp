#include "firmware/ConfigBackupFile.h"

#include "app/DeviceText.h"
#include "devices/ModelRules.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string BackupFileName(const std::string& folder, std::string_view mac, int channel,
                           const std::string& date)
{
    std::string bareMac(mac);
    std::erase(bareMac, ':');
    char number[16];
    std::snprintf(number, sizeof number, "%02d", channel);
    return folder + "Conf_" + bareMac + "_" + number + "_" + date + ".ini";
}

std::string BackupDate(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

std::string BackupHeader(std::string_view firmware, int channel, std::string_view profile)
{
    const std::string platform =
        channel != 0 && ChannelCount(firmware) != 0 ? std::string("R2K-140") : CutToUtf16Units(firmware, 7);
    const std::string head = "#INFO," + platform + ",";
    const std::size_t room = kBackupHeaderChars - 1 - Utf16Length(head);
    return head + CutToUtf16Units(profile, room) + "\n";
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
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
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string temporary = folder + ".Conf-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    temporary = name.data();
    const bool written = fchmod(fd, 0644) == 0 && WriteAll(fd, WithCrLf(header)) &&
                         WriteAll(fd, WithCrLf(configuration)) && fsync(fd) == 0;
    // A failed close can mean lost data, so it counts as a failed write.
    const bool closed = close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace quillon
