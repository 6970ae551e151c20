/*
 * Works out where the settings file and the search lists go. CurrentFileLocations takes the
 * application path, tests its folder with IsPortableFolder, reads the XDG variables and the home
 * folder, and passes all three to FileLocationsFor, which uses only its arguments. CreateFolderFor
 * is called on its own before a file is written.
 */
#include "app/FileLocations.h"

#include "app/ExecutablePath.h"
#include "app/PathParts.h"
#include "app/SettingsPath.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

std::string AbsoluteOrEmpty(const char* value)
{
    // Null, empty and relative values all become empty, which callers treat as unset.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string HomeFolder()
{
    const std::string home = AbsoluteOrEmpty(std::getenv("HOME"));
    if (!home.empty())
        return home;
    const passwd* user = getpwuid(getuid());
    // Falls back to the password entry, then to the root folder; with "/" the defaults become
    // "/.config" and "/.local/share".
    return user && user->pw_dir ? std::string(user->pw_dir) : std::string("/");
}

} // namespace

UserFolders UserFoldersFrom(const char* xdgConfigHome, const char* xdgDataHome, const std::string& home)
{
    UserFolders folders{AbsoluteOrEmpty(xdgConfigHome), AbsoluteOrEmpty(xdgDataHome)};
    if (folders.configHome.empty())
        folders.configHome = WithSlash(home) + ".config";
    if (folders.dataHome.empty())
        folders.dataHome = WithSlash(home) + ".local/share";
    return folders;
}

UserFolders CurrentUserFolders()
{
    return UserFoldersFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_DATA_HOME"), HomeFolder());
}

FileLocations FileLocationsFor(std::string_view executablePath, bool portable, const UserFolders& folders)
{
    const std::string besideExecutable = SettingsPathFor(executablePath);
    if (portable)
        return {besideExecutable, FolderOf(executablePath), true};
    const std::string ownFolder = std::string(kExecutableName) + "/";
    return {WithSlash(folders.configHome) + ownFolder + FileNameOf(besideExecutable),
            WithSlash(folders.dataHome) + ownFolder + "searches/", false};
}

bool IsPortableFolder(const std::string& folder)
{
    const std::string path = WithSlash(folder);
    // The tests run on the slashed form, so "/usr" and "/usr/local/bin" both count as system
    // folders.
    const bool systemFolder = path.rfind("/usr/", 0) == 0 || path == "/bin/" || path == "/sbin/";
    return !systemFolder && access(path.c_str(), W_OK) == 0;
}

FileLocations CurrentFileLocations()
{
    const std::string executable = ApplicationExecutablePath();
    return FileLocationsFor(executable, IsPortableFolder(FolderOf(executable)), CurrentUserFolders());
}

bool CreateFolderFor(const std::string& filePath)
{
    const std::string folder = FolderOf(filePath);
    // Starting at index 1 skips the root slash; each prefix up to a later slash is made in turn,
    // parents first.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string step = folder.substr(0, slash);
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info = {};
    // EEXIST also comes back for a plain file of that name, so the stat confirms a directory; an
    // empty folder counts as present.
    return folder.empty() || (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

} // namespace quillon
