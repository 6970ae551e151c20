/*
 * Checks how the program places its settings file and search folder. UserFoldersFrom turns the XDG
 * variables and the home folder into user folders. FileLocationsFor puts both files beside the
 * executable when portable, and under those user folders otherwise. IsPortableFolder decides
 * whether a folder qualifies as portable, and CreateFolderFor makes a file's missing parent
 * folders. The folder tests work inside a temporary folder that the fixture makes for each test.
 */
#include "app/FileLocations.h"

#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

namespace fs = std::filesystem;

TEST(FileLocations, UserFoldersFollowTheXdgVariablesOnlyWhenAbsolute)
{
    struct Case
    {
        const char* configHome;
        const char* dataHome;
        const char* home;
        const char* expectedConfig;
        const char* expectedData;
    };
    // A null, empty or relative variable falls back to home plus .config or .local/share, and a
    // trailing slash on home is not doubled. An absolute variable is kept as given, trailing slash
    // included.
    const Case cases[] = {
        {nullptr, nullptr, "/home/ana", "/home/ana/.config", "/home/ana/.local/share"},
        {"/cfg", "/data/", "/home/ana", "/cfg", "/data/"},
        {"", "", "/home/ana/", "/home/ana/.config", "/home/ana/.local/share"},
        // Relative values are ignored, as the XDG rules ask.
        {"cfg", "./data", "/home/ana", "/home/ana/.config", "/home/ana/.local/share"},
        {"/cfg", nullptr, "/", "/cfg", "/.local/share"},
    };
    for (const Case& c : cases) {
        const UserFolders folders = UserFoldersFrom(c.configHome, c.dataHome, c.home);
        EXPECT_EQ(folders.configHome, c.expectedConfig) << c.home;
        EXPECT_EQ(folders.dataHome, c.expectedData) << c.home;
    }
}

TEST(FileLocations, PortableBesideTheExecutableInstalledInTheUsersFolders)
{
    const UserFolders folders{"/home/ana/.config", "/home/ana/.local/share/"};
    // Portable: the settings file and the search folder both sit in the executable's own folder,
    // /media/stick/quillon/.
    const FileLocations portable = FileLocationsFor("/media/stick/quillon/quillon", true, folders);
    EXPECT_EQ(portable.settingsFile, "/media/stick/quillon/Quillon_Setting.ini");
    EXPECT_EQ(portable.searchFolder, "/media/stick/quillon/");
    EXPECT_TRUE(portable.portable);

    // Installed: both go under a quillon subfolder of the user folders, and the data folder's
    // trailing slash is not doubled before quillon.
    const FileLocations installed = FileLocationsFor("/usr/bin/quillon", false, folders);
    EXPECT_EQ(installed.settingsFile, "/home/ana/.config/quillon/Quillon_Setting.ini");
    EXPECT_EQ(installed.searchFolder, "/home/ana/.local/share/quillon/searches/");
    EXPECT_FALSE(installed.portable);

    // A program installed under a prefixed name keeps its own settings file.
    EXPECT_EQ(FileLocationsFor("/opt/x/bin/acme_quillon", false, folders).settingsFile,
              "/home/ana/.config/quillon/acme_Quillon_Setting.ini");
}

// Members initialise in declaration order, so root can read temp's path; each test gets a fresh
// folder.
class FolderTest : public ::testing::Test
{
protected:
    TempFolder temp{"quillon-locations"};
    const fs::path root = temp.Path();
};

TEST_F(FolderTest, OnlyAWritableFolderOutsideTheSystemsProgramFoldersIsPortable)
{
    EXPECT_TRUE(IsPortableFolder(root.string()));
    EXPECT_TRUE(IsPortableFolder(root.string() + "/"));
    EXPECT_FALSE(IsPortableFolder((root / "missing").string()));
    // Even a user who may write there (root) keeps the files out of the system's folders.
    for (const char* system : {"/usr/bin", "/usr/local/bin/", "/bin", "/sbin/"})
        EXPECT_FALSE(IsPortableFolder(system)) << system;
    // A read-only folder is not portable. Root ignores mode bits, so the check is skipped when
    // running as root, and write permission is restored afterwards so the temporary folder can be
    // removed.
    if (geteuid() != 0) {
        fs::permissions(root, fs::perms(0555));
        EXPECT_FALSE(IsPortableFolder(root.string()));
        fs::permissions(root, fs::perms(0755));
    }
}

TEST_F(FolderTest, CreatesTheMissingFoldersOfAFilePrivateToTheUser)
{
    const fs::path file = root / "config" / "quillon" / "Quillon_Setting.ini";
    // Both missing levels, config and config/quillon, must be created with mode 0700.
    ASSERT_TRUE(CreateFolderFor(file.string()));
    for (const fs::path& folder : {root / "config", root / "config" / "quillon"}) {
        struct stat info = {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // Folders already there are fine; a file where a folder should be is not.
    EXPECT_TRUE(CreateFolderFor(file.string()));
    // A plain file named blocked stands where a folder is needed, so making blocked/searches has
    // to fail.
    std::ofstream(root / "blocked") << "x";
    EXPECT_FALSE(CreateFolderFor((root / "blocked" / "searches" / "list.csv").string()));
}

} // namespace
} // namespace quillon
