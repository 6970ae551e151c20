/*
 * Checks how update files are found. The version a device reports is turned into the form its file
 * names use, a wildcard pattern is built from it, names are matched against that pattern, and
 * FindLatestFile walks a folder tree for the best match. The FolderTree fixture builds real files
 * under a TempFolder, so the tree walk, name ordering and the handling of hidden folders and
 * symbolic links are tested on disk.
 */
#include "firmware/FileSelection.h"

#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quillon {
namespace {

namespace fs = std::filesystem;

TEST(FileSelection, VersionsReadAsTheFilesAreNamed)
{
    struct Case
    {
        UpdateKind kind;
        const char* reported;
        const char* name;
    };
    // Firmware and config versions take the shared R9K name. ISP versions take the companion name
    // for their kind, and a bare version gains the "ISP-F-0100-V" prefix.
    const Case cases[] = {
        {UpdateKind::Firmware, "R5K-110-V2.0-K3", "R9K-110-V2.0-K3"},
        {UpdateKind::ConfigSet, "RHK-300", "R9K-300"},
        {UpdateKind::IspFirmware, "ISP-F-0211-V1.01.06", "ISP-F-0211-V1.01.06"},
        {UpdateKind::IspFirmware, "1.01.02", "ISP-F-0100-V1.01.02"}, // a bare version is board 0100
        {UpdateKind::IspImage, "ISP-F-0211-V1.01.06", "ISP-U-0211-V1.01.06"},
        {UpdateKind::IspDevice, "ISP-F-0300-V1.01.04", "C0300-V1.01.04"},
        {UpdateKind::IspHardware, "ISP-F-0300-V1.01.05", "ISP-H-0300-V1.01.05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAsFileName(c.kind, c.reported), c.name) << c.reported;
}

TEST(FileSelection, PatternsAndTheForcedIspSteps)
{
    struct Case
    {
        UpdateKind kind;
        const char* version;
        const char* pattern;
    };
    // A firmware pattern keeps the first five characters, or the whole text if it is shorter, and
    // adds "*-K3.upg". For board 0300, the rows at 1.01.03 and 1.01.05 give the exact name of the
    // next forced step, while 1.01.06 and other boards get a wildcard.
    const Case cases[] = {
        {UpdateKind::Firmware, "R2K-480-V3.13.17-K3", "R2K-4*-K3.upg"},
        {UpdateKind::Firmware, "R9K", "R9K*-K3.upg"},
        {UpdateKind::IspImage, "ISP-U-0211-V1.00.00", "ISP-U-0211-V*.bin"},
        {UpdateKind::IspFirmware, "ISP-F-0300-V1.01.03", "ISP-F-0300-V1.01.04.bin"},
        {UpdateKind::IspFirmware, "ISP-F-0300-V1.01.05", "ISP-F-0300-V1.01.06.bin"},
        {UpdateKind::IspFirmware, "ISP-F-0300-V1.01.06", "ISP-F-0300-V*.bin"},
        {UpdateKind::IspDevice, "C0300-V1.01.00", "C0300-V1.01.04.bin"},
        {UpdateKind::IspDevice, "C0300-V1.01.04", "C0300-V1.01.06.bin"},
        {UpdateKind::IspDevice, "C0211-V1.01.04", "C0211-V*.bin"},
        // The hardware text has its board at characters 7 to 10, where only firmware is looked for.
        {UpdateKind::IspHardware, "ISP-H-0300-V1.01.03", "ISP-H-0300-V*.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildFilePattern(c.kind, c.version, ""), c.pattern) << c.version;
    // The MAC loses its colons as in backup names; the channel digits are 01 for the R2K-T7Q and
    // 00 for the R9K-200.
    EXPECT_EQ(BuildFilePattern(UpdateKind::ConfigSet, "R2K-T7Q", "00:11:22:33:44:55"),
              "Conf_001122334455_01_*.ini");
    EXPECT_EQ(BuildFilePattern(UpdateKind::ConfigSet, "R9K-200", "00:11:22:33:44:55"),
              "Conf_001122334455_00_*.ini");
}

TEST(FileSelection, WildcardMatching)
{
    // '*' matches any run of characters, including none and including text that looks like the
    // pattern's tail. The whole name must match, case-sensitively, and a pattern without '*' must
    // match exactly.
    EXPECT_TRUE(MatchesFilePattern("R2K-480-V3.9.1-K3.upg", "R2K-4*-K3.upg"));
    EXPECT_TRUE(MatchesFilePattern("R2K-4-K3.upg", "R2K-4*-K3.upg"));
    EXPECT_TRUE(MatchesFilePattern("R2K-4-K3-K3.upg", "R2K-4*-K3.upg"));
    EXPECT_FALSE(MatchesFilePattern("R2K-480-V3.9.1-K3.upg.old", "R2K-4*-K3.upg"));
    EXPECT_FALSE(MatchesFilePattern("r2k-480-V3.9.1-K3.upg", "R2K-4*-K3.upg"));
    EXPECT_TRUE(MatchesFilePattern("ISP-F-0300-V1.01.04.bin", "ISP-F-0300-V1.01.04.bin"));
    EXPECT_FALSE(MatchesFilePattern("ISP-F-0300-V1.01.041.bin", "ISP-F-0300-V1.01.04.bin"));
}

class FolderTree : public ::testing::Test
{
protected:
    std::string Add(const std::string& relative)
    {
        // Missing parent folders are created, and each file's content is its own relative path.
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << relative;
        return path.string();
    }
    // The folder is given with a trailing separator; one test also checks the form without it.
    std::string Folder() const { return root.string() + "/"; }

    TempFolder temp{"quillon-tree"};
    const fs::path root = temp.Path();
};

TEST_F(FolderTree, TheNameThatSortsLastWinsOrdinally)
{
    Add("R2K-480-V3.13.17-K3.upg");
    // Names are compared rather than paths, and subfolders are searched too.
    const std::string older = Add("old/R2K-480-V3.9.1-K3.upg"); // '9' sorts after '1'
    Add("R9K-100-V9.99-K3.upg");
    Add("R2K-480-V9.0-K3.bin");
    // The .bin file and the R9K name fail the pattern, so the choice is between the two R2K .upg
    // files.
    EXPECT_EQ(FindLatestFile(Folder(), "R2K-4*-K3.upg"), older);
    // No match and a missing folder both give an empty string.
    EXPECT_EQ(FindLatestFile(Folder(), "X*.upg"), "");
    EXPECT_EQ(FindLatestFile(Folder() + "missing/", "R2K-4*-K3.upg"), "");
}

TEST_F(FolderTree, OfEqualNamesTheLaterFoundWins)
{
    Add("Conf_001122334455_01_20140612.ini");
    Add("a/Conf_001122334455_01_20140612.ini");
    const std::string later = Add("b/Conf_001122334455_01_20140612.ini");
    Add("a/Conf_001122334455_01_20140101.ini");
    // Three files share this name and the copy under b is expected; the older date under a loses
    // on its name.
    EXPECT_EQ(FindLatestFile(Folder(), "Conf_001122334455_01_*.ini"), later);
    // Without the trailing separator the same file is found.
    EXPECT_EQ(FindLatestFile(root.string(), "Conf_001122334455_01_*.ini"), later);
}

TEST_F(FolderTree, FixedNamesArePickedEvenWhenNewerFilesExist)
{
    // A newer name exists, but a pattern without '*' matches only the exact step file, found two
    // folders deep.
    Add("ISP-F-0300-V1.02.00.bin");
    const std::string step = Add("deep/er/ISP-F-0300-V1.01.04.bin");
    EXPECT_EQ(FindLatestFile(Folder(), "ISP-F-0300-V1.01.04.bin"), step);
}

TEST_F(FolderTree, HiddenFoldersAndLinksAreNotFollowed)
{
    const std::string kept = Add("R2K-480-V1-K3.upg");
    Add(".hidden/R2K-480-V9-K3.upg");
    const fs::path outside = root.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "R2K-480-V8-K3.upg") << "x";
    fs::create_symlink(outside, root / "linked-folder");
    fs::create_symlink(outside / "R2K-480-V8-K3.upg", root / "R2K-480-V7-K3.upg");
    fs::create_symlink(root, root / "loop");
    // Only kept counts: the hidden folder is skipped, the linked folder and the loop are not
    // entered, and the file link points outside root.
    EXPECT_EQ(FindLatestFile(Folder(), "R2K-4*-K3.upg"), kept);

    // A link to a file inside the tree counts.
    Add("store/R2K-480-V5-K3.bin");
    fs::create_symlink(root / "store/R2K-480-V5-K3.bin", root / "R2K-480-V5-K3.upg");
    // The result is the link's own path; its target's ".bin" name plays no part in matching.
    EXPECT_EQ(FindLatestFile(Folder(), "R2K-4*-K3.upg"), Folder() + "R2K-480-V5-K3.upg");
    // outside sits beside root rather than in it, so it is removed here.
    fs::remove_all(outside);
}

} // namespace
} // namespace quillon
