/*
 * Finds the running program through /proc/self/exe and, after UseApplicationBesideThisProgram,
 * names the application file in that folder instead.
 */
#include "app/ExecutablePath.h"

#include "app/PathParts.h"
#include "app/SettingsPath.h"

#include <atomic>
#include <climits>
#include <unistd.h>

namespace quillon {
namespace {

std::atomic<bool> g_besideThisProgram{false};

std::string RunningProgramPath()
{
    char path[PATH_MAX];
    // readlink adds no NUL, so its returned length bounds the string; a failure gives an empty
    // path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

std::string ApplicationExecutablePath()
{
    const std::string running = RunningProgramPath();
    return g_besideThisProgram ? FolderOf(running) + std::string(kExecutableName) : running;
}

void UseApplicationBesideThisProgram()
{
    g_besideThisProgram = true;
}

} // namespace quillon
