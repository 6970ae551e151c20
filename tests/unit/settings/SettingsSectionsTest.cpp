/*
 * Tests how the settings sections are written to and read back from the settings INI file, and how
 * the language setting is read. Each test gets a temporary folder for its files. SetUp switches to
 * English texts, and TearDown restores the language that was current when the fixture was built.
 * Edited() changes fields in the firmware, restore, date-time, video/audio, motion and URL
 * sections, so a write then read can be compared field by field against one known value.
 */
#include "settings/SettingsSections.h"

#include "TempFolder.h"

#include "app/IniFile.h"
#include "app/StringCatalogue.h"
#include "cgi/HttpPortTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillon {
namespace {

class SettingsSectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
    }
    void TearDown() override { SetLanguage(m_language); }

    // Builds a full path to a file inside this test's temporary folder; the file itself is not
    // created.
    std::string PathOf(const char* name) const { return (m_dir.Path() / name).string(); }

    // Fixed edits used both for the exit file and for the round trip; the motion edits go to the
    // second region (index 1).
    static SettingsSections Edited()
    {
        SettingsSections s;
        s.firmware.path = "/srv/firmware/";
        s.restore.path = "/srv/backup/cam1.ini";
        s.dateTime.useServer = false;
        s.dateTime.year = 2030;
        s.videoAudio.dualStream = true;
        s.videoAudio.stream2.encoder = "MJPEG";
        s.motion.regionEnabled[1] = true;
        s.motion.window[1] = {8, 16, 320, 240};
        s.urlCommand.cgiIndex = 1;
        s.urlCommand.commands = "VIDEO_SATURATION=80";
        return s;
    }

private:
    TempFolder m_dir{"quillon-settings"};
    // Member initializers run in the constructor, before SetUp, so this captures the language in
    // force before SetUp switches to English.
    int m_language = CurrentLanguage();
};

// Collects section headers in order. The first is the first '[' anywhere; later ones are a '['
// right after a newline. Trace on "[A]\r\n[B]\r\n": at=0 gives "A"; the next "\n[" is at 4, so
// open=5 and the name runs from 6 up to ']', giving "B".
std::vector<std::string> SectionNames(const std::string& text)
{
    std::vector<std::string> names;
    for (std::size_t at = text.find('['); at != std::string::npos; at = text.find("\n[", at + 1)) {
        const std::size_t open = text[at] == '[' ? at : at + 1;
        names.push_back(text.substr(open + 1, text.find(']', open) - open - 1));
    }
    return names;
}

TEST_F(SettingsSectionsTest, ExitWritesEverySectionInOrderWithTheLanguageLast)
{
    const ManualDeviceTable devices{{"10.1.2.3", "00:11:22:33:44:55"}};
    HttpPortTable ports;
    ports.Set("10.1.2.3", 8080);
    // 1043 is written as the language id; the exit text is taken whole, without touching the disk.
    const std::string text = SettingsFileAtExit(devices, ports, Edited(), 1043).Text();
    EXPECT_EQ(SectionNames(text),
              (std::vector<std::string>{"MANUAL_IP", "FW_DATA", "RS_DATA", "DT_DATA", "AV_DATA", "MT_DATA",
                                        "URL_DATA", "SEARCH", "LANGUAGE"}));
    // Checks the exact bytes of the first three sections: CRLF line ends, and the manual device's
    // stored HTTP port written beside its IP and MAC.
    EXPECT_EQ(text.substr(0, text.find("[DT_DATA]")), "[MANUAL_IP]\r\n"
                                                      "IP_01=10.1.2.3\r\n"
                                                      "MAC_01=00:11:22:33:44:55\r\n"
                                                      "HTTP_01=8080\r\n"
                                                      "[FW_DATA]\r\n"
                                                      "Path=/srv/firmware/\r\n"
                                                      "[RS_DATA]\r\n"
                                                      "Path=/srv/backup/cam1.ini\r\n");
    // The SEARCH value comes from defaults, since Edited() sets nothing for it; on failure the
    // whole text is printed.
    EXPECT_TRUE(text.ends_with("Command=VIDEO_SATURATION=80\r\n[SEARCH]\r\nQUERY_PARALLEL=8\r\n"
                               "[LANGUAGE]\r\nLANGUAGE=1043\r\n"))
        << text;
}

TEST_F(SettingsSectionsTest, FirstStartReadsDefaultsAndTheUsersLanguage)
{
    // A missing file loads as an empty IniFile, so every reader falls back to its default.
    const IniFile none = IniFile::Load(PathOf("missing.ini"));
    ManualDeviceTable devices;
    HttpPortTable ports;
    EXPECT_EQ(ReadSettingsSections(none, devices, ports), SettingsSections());
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(ReadLanguageSetting(none), kLanguageUserDefault);
}

TEST_F(SettingsSectionsTest, RewriteReplacesThePreviousFileAndReadsBack)
{
    const std::string path = PathOf("Quillon_Setting.ini");
    // The old file holds an extra key and an unknown section. The rewrite must drop both rather
    // than merge with them.
    std::ofstream(path)
        << "[FW_DATA]\nPath=/old/\nAddedByHand=1\n[OTHER]\nKey=Value\n[LANGUAGE]\nLANGUAGE=1028\n";

    const ManualDeviceTable devices{{"10.1.2.3", "MAC-A"}, {"192.168.7.20", "MAC-B"}};
    HttpPortTable ports;
    ports.Set("10.1.2.3", 8080);
    SettingsSections sections = Edited();
    sections.dateTime.enabled = true;
    ASSERT_TRUE(RewriteSettingsFile(path, devices, ports, sections, 1043));

    const IniFile file = IniFile::Load(path);
    EXPECT_FALSE(file.Find("FW_DATA", "AddedByHand"));
    EXPECT_FALSE(file.Find("OTHER", "Key"));
    ManualDeviceTable readDevices;
    HttpPortTable readPorts;
    // The enable boxes start unticked.
    EXPECT_EQ(ReadSettingsSections(file, readDevices, readPorts), Edited());
    EXPECT_EQ(readDevices, devices);
    EXPECT_EQ(readPorts.Get("10.1.2.3"), 8080);
    EXPECT_EQ(readPorts.PortOf("192.168.7.20"), 80);
    EXPECT_EQ(ReadLanguageSetting(file), 1043);
}

TEST_F(SettingsSectionsTest, ReadsTheLanguageAsALanguageId)
{
    struct Case
    {
        const char* lines;
        int language;
    };
    // Traces: "2052abc" is read up to the first non-digit, giving 2052; 66569 = 65536 + 1033, so
    // keeping the low 16 bits gives 1033; -1 keeps 0xFFFF, giving 65535.
    const Case cases[] = {
        {"", kLanguageUserDefault}, {"LANGUAGE=", kLanguageUserDefault},
        {"LANGUAGE=1043", 1043},    {"LANGUAGE=abc", 0},      // unknown ids fall back to English texts
        {"LANGUAGE=2052abc", 2052}, {"LANGUAGE=66569", 1033}, // language ids have 16 bits
        {"LANGUAGE=-1", 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLanguageSetting(IniFile::Parse(std::string("[LANGUAGE]\n") + c.lines)), c.language)
            << c.lines;
}

TEST_F(SettingsSectionsTest, RewriteReportsAFileThatCannotBeWritten)
{
    ManualDeviceTable devices;
    HttpPortTable ports;
    // The folder does not exist, so the write cannot open the file and the rewrite reports false.
    EXPECT_FALSE(RewriteSettingsFile(PathOf("no-such-folder/Quillon_Setting.ini"), devices, ports, {}, 1033));
}

} // namespace
} // namespace quillon
