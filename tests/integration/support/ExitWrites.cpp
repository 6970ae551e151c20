#include "ExitWrites.h"

#include "app/AtomicFile.h"
#include "app/IniFile.h"
#include "app/Utf16Text.h"
#include "cgi/HttpPortTable.h"
#include "settings/SettingsSections.h"
#include "tasks/SearchExport.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillon::testing {
namespace {

constexpr std::time_t kSearchStart = 1402652701;
constexpr int kLinesBeforeNewList = 400; // keeps each append's copy small

const char* ModeName(ExitWrite write)
{
    switch (write) {
    case ExitWrite::Settings:
        return "settings";
    case ExitWrite::SearchList:
        return "csv";
    case ExitWrite::PlainSettings:
        return "plain-settings";
    }
    return "";
}

// Returns once the writer has said it starts writing (one byte on its standard output).
pid_t StartWriter(const std::string& writer, ExitWrite write, const std::string& folder, int firstLine)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const std::string first = std::to_string(firstLine);
    const pid_t child = fork();
    if (child == 0) {
        // A writer never outlives a driver that dies.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(ready[1], STDOUT_FILENO);
        close(ready[0]);
        close(ready[1]);
        execl(writer.c_str(), writer.c_str(), ModeName(write), folder.c_str(), first.c_str(), nullptr);
        _exit(127);
    }
    close(ready[1]);
    char byte = 0;
    while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    return child;
}

// Which file stands at a path: a rename puts a new inode there, a write a new time.
struct FileVersion
{
    ino_t inode = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileVersion&) const = default;
};

FileVersion VersionOf(const std::string& path)
{
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    return {info.st_ino, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Temporary files of killed writes; removed once counted.
int RemoveTemporaryFiles(const std::string& folder)
{
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().front() == '.') {
            std::filesystem::remove(entry.path());
            ++found;
        }
    }
    return found;
}

// The search list is whole when it is a run of complete lines, each a header or a device's
// line, and holds at least the lines it held before the writer started.
// Device lines are numbered on from `lastDevice`, the one before the file's first.
std::string CheckSearchList(const std::string& bytes, std::size_t linesBefore, std::size_t& lines,
                            int& lastDevice)
{
    const std::string header = Utf16LittleEndian(SearchExport::HeaderLine(true));
    std::size_t at = 0;
    lines = 0;
    while (at < bytes.size()) {
        if (bytes.compare(at, header.size(), header) == 0) {
            at += header.size();
        } else {
            const std::string line =
                Utf16LittleEndian(SearchExport::DeviceLine(ListedDevice(lastDevice + 1), true));
            if (bytes.compare(at, line.size(), line) != 0)
                return "a torn or foreign line at byte " + std::to_string(at) + " of " +
                       std::to_string(bytes.size());
            at += line.size();
            ++lastDevice;
        }
        ++lines;
    }
    if (lines < linesBefore)
        return "lines lost: " + std::to_string(lines) + " after " + std::to_string(linesBefore);
    return {};
}

} // namespace

namespace {

struct SettingsState
{
    ManualDeviceTable devices;
    HttpPortTable ports;
    SettingsSections sections;
    int language = 0;
};

void FillState(SettingsState& state, int which)
{
    const int count = which == 0 ? 400 : 60;
    for (int i = 0; i < count; ++i) {
        const std::string address =
            "10." + std::to_string(which) + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        state.devices[address] =
            "00:11:22:33:" + std::to_string(10 + i / 100) + ":" + std::to_string(10 + i % 90);
        state.ports.Set(address, 80 + which);
    }
    state.sections.firmware.path = which == 0 ? "/srv/firmware/" : "/home/installer/new firmware/";
    state.language = which == 0 ? 1033 : 1028;
}

} // namespace

std::string SettingsTextAtExit(int which)
{
    SettingsState state;
    FillState(state, which);
    return SettingsFileAtExit(state.devices, state.ports, state.sections, state.language).Text();
}

bool RewriteSettingsAtExit(const std::string& path, int which)
{
    SettingsState state;
    FillState(state, which);
    return RewriteSettingsFile(path, state.devices, state.ports, state.sections, state.language);
}

DeviceInfo ListedDevice(int number)
{
    DeviceInfo info;
    info[DeviceInfo::Address] =
        "10.1." + std::to_string(number / 250) + "." + std::to_string(number % 250 + 1);
    info[DeviceInfo::Serial] = "SN" + std::to_string(number);
    info[DeviceInfo::CameraName] = "Camera " + std::to_string(number) + " \xC3\xA9";
    info[DeviceInfo::Mac] = "00:11:22:33:44:" + std::to_string(number % 90 + 10);
    info[DeviceInfo::Firmware] = "R2K-K3-1.2." + std::to_string(number);
    info[DeviceInfo::Model] = "IPC";
    info[DeviceInfo::Multicast] = "239.0.0." + std::to_string(number % 250 + 1);
    return info;
}

namespace {

// How long one write of the kind takes in this build, timed here: a build with sanitizers
// writes many times slower, and the kills must still land among several writes.
std::chrono::microseconds OneWrite(ExitWrite write, const std::string& folder)
{
    const auto began = std::chrono::steady_clock::now();
    if (write == ExitWrite::SearchList) {
        SearchExport list;
        list.SetFolder(folder + "/");
        list.StartSearch(kSearchStart - 1);
        for (int device = 0; device < 8; ++device)
            list.ExportDeviceLine(ListedDevice(device), true);
        list.Flush();
        std::filesystem::remove(list.FilePath());
    } else {
        RewriteSettingsAtExit(folder + "/pace.ini", 0);
        std::filesystem::remove(folder + "/pace.ini");
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
}

} // namespace

KillFigures KillExitWrites(const std::string& writer, ExitWrite write, const std::string& folder, int kills,
                           unsigned seed)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::mt19937 random(seed);
    // Up to a few writes: one takes tens of milliseconds on a disk, most of it the fsync.
    const auto window = std::max(std::chrono::microseconds(100000), 4 * OneWrite(write, folder));
    std::uniform_int_distribution<long> delayUs(0, window.count());
    const std::string settingsPath = folder + "/Quillon_Setting.ini";
    const std::string states[] = {SettingsTextAtExit(0), SettingsTextAtExit(1)};
    SearchExport list;
    list.SetFolder(folder + "/");
    list.StartSearch(kSearchStart);
    const std::string listPath = list.FilePath();

    KillFigures figures;
    // What the previous exit left: the first state, or no list yet.
    WriteFileAtomically(settingsPath, states[0]);
    FileVersion settingsBefore = VersionOf(settingsPath);
    std::size_t linesBefore = 0;
    int beforeFile = -1; // the device before the list file's first line
    int lastDevice = -1;
    const auto newList = [&] {
        std::filesystem::remove(listPath);
        linesBefore = 0;
        beforeFile = lastDevice;
    };
    for (int kill = 0; kill < kills; ++kill) {
        if (write == ExitWrite::SearchList && linesBefore >= kLinesBeforeNewList)
            newList();
        const pid_t child = StartWriter(writer, write, folder, lastDevice + 1);
        if (child < 0)
            throw std::runtime_error("cannot start " + writer);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ++figures.kills;
        figures.midWrite += RemoveTemporaryFiles(folder) > 0 ? 1 : 0;

        std::string fault;
        if (write == ExitWrite::SearchList) {
            std::size_t lines = 0;
            int last = beforeFile;
            fault = CheckSearchList(ReadWholeFile(listPath).value_or(""), linesBefore, lines, last);
            if (fault.empty()) {
                figures.replaced += lines > linesBefore ? 1 : 0;
                linesBefore = lines;
                lastDevice = last;
            }
        } else {
            const std::string bytes = ReadWholeFile(settingsPath).value_or("");
            if (bytes != states[0] && bytes != states[1])
                fault = "a settings file of " + std::to_string(bytes.size()) + " bytes that is neither state";
            else
                figures.replaced += VersionOf(settingsPath) != settingsBefore ? 1 : 0;
            settingsBefore = VersionOf(settingsPath);
        }
        if (fault.empty()) {
            ++figures.oldOrNew;
            continue;
        }
        ++figures.broken;
        if (figures.faults.size() < 5)
            figures.faults.push_back("kill " + std::to_string(kill) + ": " + fault);
        // The next round starts from a whole file again.
        WriteFileAtomically(settingsPath, states[0]);
        settingsBefore = VersionOf(settingsPath);
        newList();
    }
    std::filesystem::remove_all(folder);
    return figures;
}

} // namespace quillon::testing
