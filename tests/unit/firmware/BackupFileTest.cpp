/*
 * Checks how configuration backups are named, headed, written and read back, and how a restore
 * choice is checked against the scanned devices. A write produces a "#INFO,platform,profile" first
 * line and CRLF line ends. ParseConfigFileHeader reads that line back, and ApplyRestoreChoice uses
 * it to accept or refuse a file. The Folder fixture gives each test its own TempFolder, so real
 * files can be written and listed.
 */
#include "firmware/ChosenFolder.h"
#include "firmware/ConfigBackupFile.h"
#include "firmware/ConfigFileHeader.h"
#include "firmware/DeviceProfile.h"
#include "firmware/RestoreChoice.h"

#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quillon {
namespace {

namespace fs = std::filesystem;

TEST(BackupFile, NamesAndHeaders)
{
    // The MAC loses its colons and the channel is written as two digits. The folder is prefixed as
    // given, so without a trailing '/' the name runs into it.
    EXPECT_EQ(BackupFileName("/backup/", "00:11:22:33:44:55", 1, "20140612"),
              "/backup/Conf_001122334455_01_20140612.ini");
    EXPECT_EQ(BackupFileName("/backup", "00:11:22:33:44:55", 0, "20140612"),
              "/backupConf_001122334455_00_20140612.ini");
    EXPECT_EQ(BackupFileName("", "AA:BB", 12, "x"), "Conf_AABB_12_x.ini");
    // ChosenFolder adds a missing '/' but leaves "/" and an empty text as they are.
    EXPECT_EQ(ChosenFolder("/backup"), "/backup/");
    EXPECT_EQ(ChosenFolder("/"), "/");
    EXPECT_EQ(ChosenFolder(""), "");

    // The platform is the firmware text up to its second '-', here "R2K-480".
    EXPECT_EQ(BackupHeader("R2K-480-V3.13.17-K3", 1, "ABC"), "#INFO,R2K-480,ABC\n");
    EXPECT_EQ(BackupHeader("R9K-200-V1.0", 0, "ABC"), "#INFO,R9K-200,ABC\n");
    EXPECT_EQ(BackupHeader("R9K-200-V1.0", 3, "ABC"), "#INFO,R2K-140,ABC\n"); // an encoder's channel
    EXPECT_EQ(BackupHeader("R2K-480", 1, ""), "#INFO,R2K-480,\n");
    // A long profile is cut so the line stays within 31 characters.
    const std::string header = BackupHeader("R2K-480", 1, "PROFILE-NAME-THAT-IS-FAR-TOO-LONG");
    // Worked length: "#INFO,R2K-480," is 14 characters, the profile keeps 16 and the line feed
    // makes 31.
    EXPECT_EQ(header, "#INFO,R2K-480,PROFILE-NAME-THA\n");
    EXPECT_EQ(header.size(), 31u);

    // The profile is the quoted value after "Profile ID = ", cut at its first '-'. A trailing CR
    // is dropped, and a text without that line gives "".
    EXPECT_EQ(ProfileOf("Model Name = X\nProfile ID = 'ABC-123'\nUp Time = 1\n"), "ABC");
    EXPECT_EQ(ProfileOf("Profile ID = PRF\r\n"), "PRF");
    EXPECT_EQ(ProfileOf("Model Name = X\n"), "");

    // Every '\n' gains a '\r' before it, even one already preceded by '\r'.
    EXPECT_EQ(WithCrLf("a\nb\r\n"), "a\r\nb\r\r\n");
}

TEST(BackupFile, HeaderParsing)
{
    struct Case
    {
        const char* line;
        const char* platform;
        const char* profile;
    };
    // Spaces around fields are trimmed, the profile ends at an inner space and the prefix must be
    // exactly "#INFO,". An empty platform, or either field over its limit, clears both fields.
    const Case cases[] = {
        {"#INFO,R2K-480,ABC", "R2K-480", "ABC"},
        {"#INFO, R2K-480 ,  ABC", "R2K-480", "ABC"},
        {"#INFO,R2K-480,", "R2K-480", ""},
        {"#INFO,R2K-480", "R2K-480", ""},
        {"#INFO,R2K-480,ABC DEF", "R2K-480", "ABC"},
        {"#INFO,,ABC", "", ""},
        {"#INFO ,R2K-480,ABC", "", ""},
        {"INFO,R2K-480,ABC", "", ""},
        {"#INFO,R2K-4800,ABC", "", ""},             // platform longer than 7
        {"#INFO,R2K-480,ABCDEFGHIJKLMNOP", "", ""}, // profile longer than 15
        {"#INFO,R2K-480,ABCDEFGHIJKLMNO", "R2K-480", "ABCDEFGHIJKLMNO"},
    };
    for (const Case& c : cases) {
        const ConfigFileHeader header = ParseConfigFileHeader(c.line);
        EXPECT_EQ(header.platform, c.platform) << c.line;
        EXPECT_EQ(header.profile, c.profile) << c.line;
    }
}

class Folder : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return (root / name).string(); }
    static std::string Read(const std::string& path)
    {
        // Binary mode keeps the '\r' bytes, so the CRLF conversion can be checked.
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TempFolder temp{"quillon-backup"};
    // root is declared after temp, so it is initialised from the already-built TempFolder; members
    // initialise in declaration order.
    const fs::path root = temp.Path();
};

TEST_F(Folder, BackupFilesAppearWholeOrNotAtAll)
{
    const std::string path = Path("Conf_001122334455_01_20140612.ini");
    ASSERT_TRUE(WriteBackupFile(path, "#INFO,R2K-480,ABC\n", "[a]\nb=1\n"));
    // Both the header and the body get CRLF line ends.
    EXPECT_EQ(Read(path), "#INFO,R2K-480,ABC\r\n[a]\r\nb=1\r\n");
    EXPECT_EQ(ReadConfigFileHeader(path).profile, "ABC");
    // Into a folder that does not exist: no file, nothing left behind.
    EXPECT_FALSE(WriteBackupFile(Path("missing/x.ini"), "#INFO,R2K-480,ABC\n", "x"));
    // A single entry means the failed write left no partial or temporary file in root.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(Folder, RestoreApplyChecksTheHeaderAgainstTheDevices)
{
    std::ofstream(Path("match.ini"), std::ios::binary) << "#INFO,R2K-480,ABC\r\n[x]\r\n";
    std::ofstream(Path("bare.ini"), std::ios::binary) << "#INFO,R2K-480,\r\n";
    std::ofstream(Path("plain.ini"), std::ios::binary) << "[x]\r\n";
    // "ABC" is the profile that match.ini carries.
    RestoreScan scan{"R2K-4", "ABC", true};
    std::string remembered;
    UpgradeHandover handover;
    using namespace UpgradeWarning;
    // With no path, the result says what to pick: a file normally, or a folder when the second
    // argument is true.
    EXPECT_EQ(ApplyRestoreChoice(scan, false, "", remembered, handover), SelectFile);
    EXPECT_EQ(ApplyRestoreChoice(scan, true, "", remembered, handover), SelectFolder);
    // A file with no "#INFO" line, a header with an empty profile while the scan has one, and a
    // file that cannot be read are all refused the same way.
    EXPECT_EQ(ApplyRestoreChoice(scan, false, Path("plain.ini"), remembered, handover), IncorrectFileType);
    EXPECT_EQ(ApplyRestoreChoice(scan, false, Path("bare.ini"), remembered, handover), IncorrectFileType);
    EXPECT_EQ(ApplyRestoreChoice(scan, false, Path("missing.ini"), remembered, handover), IncorrectFileType);
    // Refused choices leave remembered untouched.
    EXPECT_EQ(remembered, "");
    // Zero means success, and the file, the ConfigSet kind and the remembered path are all set.
    ASSERT_EQ(ApplyRestoreChoice(scan, false, Path("match.ini"), remembered, handover), 0);
    EXPECT_EQ(handover.file, Path("match.ini"));
    EXPECT_EQ(handover.kind, UpdateKind::ConfigSet);
    EXPECT_EQ(remembered, Path("match.ini"));

    // Devices that share no profile: only a header without one fits them.
    scan = {"R2K-4", "", false};
    // Now the file with a profile is the one refused, and the bare header fits.
    EXPECT_EQ(ApplyRestoreChoice(scan, false, Path("match.ini"), remembered, handover), IncorrectFileType);
    EXPECT_EQ(ApplyRestoreChoice(scan, false, Path("bare.ini"), remembered, handover), 0);
    EXPECT_EQ(FileChoiceWarning(scan), 0);
    // An empty platform key in the scan gives the warning that the devices share no platform.
    EXPECT_EQ(FileChoiceWarning({"", "", true}), NotSamePlatform);

    // In folder mode the path goes to handover.folder.
    ASSERT_EQ(ApplyRestoreChoice(scan, true, Path(""), remembered, handover), 0);
    EXPECT_EQ(handover.folder, Path(""));
}

} // namespace
} // namespace quillon
