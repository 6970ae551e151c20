#pragma once
// Where the settings file and the search lists live. Beside the application's executable
// when that folder is the user's to write (portable use, a copy unpacked anywhere); in the
// user's own folders when the program is installed, so every user keeps their own files.
#include <string>
#include <string_view>

namespace quillon {

// The user's base folders for settings and for data.
struct UserFolders
{
    std::string configHome; // $XDG_CONFIG_HOME, or ~/.config
    std::string dataHome;   // $XDG_DATA_HOME, or ~/.local/share
};

// A variable that is unset, empty or relative does not count: the XDG rules ignore those.
UserFolders UserFoldersFrom(const char* xdgConfigHome, const char* xdgDataHome, const std::string& home);

// The folders of the user the process runs as.
UserFolders CurrentUserFolders();

struct FileLocations
{
    std::string settingsFile;
    std::string searchFolder; // ends in '/'
    bool portable = false;    // both beside the executable
};

// Portable: the settings file by the executable's name rule and the search lists in its
// folder. Installed: the same file name in <config>/quillon/ and the lists in
// <data>/quillon/searches/.
FileLocations FileLocationsFor(std::string_view executablePath, bool portable, const UserFolders& folders);

// A folder holds a portable copy when the user may write into it and it is not one of the
// system's program folders: there even root keeps its files in its home.
bool IsPortableFolder(const std::string& folder);

// The locations of the application that runs (or, for quillon-cli, of the one beside it),
// computed afresh at every call.
FileLocations CurrentFileLocations();

// Creates the folder a file is about to be written into, with its parents, private to the
// user (0700) as the XDG folders are. True when the folder is there afterwards.
bool CreateFolderFor(const std::string& filePath);

} // namespace quillon
