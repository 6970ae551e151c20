#include "app/IniFile.h"
#include "app/FieldText.h"
#include "app/SettingsPath.h"

#include "TempFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon {
namespace {

const char* const kHandEdited = "; written by hand\r\n"
                                "stray=before any section\n"
                                "[DT_DATA]\n"
                                "  Mode = 2  \n"
                                "NTP=\"pool.example.org\"\n"
                                "Quote='x'\n"
                                "Odd=\"unbalanced\n"
                                "garbage line without equals\n"
                                "Neg=-12x\n"
                                "Plus=+7\n"
                                "Text=abc\n"
                                "Empty=\n"
                                "Big=4294967297\n"
                                "mode=9\n"
                                "[dt_data]\n"
                                "Later=1\n"
                                "[Other]\n"
                                "Mode=5\n";

TEST(IniFile, ReadsValuesByThePlatformRules)
{
    const IniFile file = IniFile::Parse(kHandEdited);
    struct IntCase
    {
        const char* section;
        const char* key;
        int expected;
    };
    const IntCase ints[] = {
        {"DT_DATA", "Mode", 2},  // blanks around key and value
        {"dt_data", "MODE", 2},  // names ignore case; the first of two equal keys wins
        {"DT_DATA", "Neg", -12}, // a sign and the leading digits
        {"DT_DATA", "Plus", 7},     {"DT_DATA", "Text", 0}, // no digits: 0, not the default
        {"DT_DATA", "Empty", 33},                           // an empty value: the default
        {"DT_DATA", "Missing", 33},                         // a missing key: the default
        {"Nowhere", "Mode", 33},                            // a missing section: the default
        {"DT_DATA", "Big", 1},                              // 32-bit arithmetic wraps
        {"DT_DATA", "Later", 1},                            // a repeated section continues the first
        {"Other", "Mode", 5},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(file.GetInt(c.section, c.key, 33), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(file.GetString("DT_DATA", "NTP", "", 64), "pool.example.org"); // enclosing quotes dropped
    EXPECT_EQ(file.GetString("DT_DATA", "Quote", "", 64), "x");
    EXPECT_EQ(file.GetString("DT_DATA", "Odd", "", 64), "\"unbalanced");
    EXPECT_EQ(file.GetString("DT_DATA", "NTP", "", 5), "pool"); // cut to the buffer, NUL included
    EXPECT_EQ(file.GetString("DT_DATA", "Missing", "fallback", 5), "fall");
    EXPECT_EQ(file.GetString("DT_DATA", "garbage line without equals", "d", 64), "");
    EXPECT_FALSE(file.Find("DT_DATA", "stray"));
}

// A lone carriage return inside a line (a damaged or hand-edited file) ends the value as the
// writer ends it: what a block reads is what the file holds after the next write.
TEST(IniFile, ALoneCarriageReturnEndsTheValueForReaderAndWriter)
{
    const IniFile file = IniFile::Parse("[AV_DATA]\r\nCh2_MaxBitrate=UNLIMITED\ritrate=2M\r\nName=a\rx\r\n");
    const std::string read = file.GetString("AV_DATA", "Ch2_MaxBitrate", "", 16);
    EXPECT_EQ(read, "UNLIMITED");
    EXPECT_EQ(file.GetString("AV_DATA", "Name", "fallback", 16), "a");
    IniFile written;
    written.WriteString("AV_DATA", "Ch2_MaxBitrate", FieldText(read, 16));
    EXPECT_EQ(IniFile::Parse(written.Text()).GetString("AV_DATA", "Ch2_MaxBitrate", "", 16), read);
}

// Values a read would change are written so that they read back as they were: a quoted value
// cut inside its quotes keeps its blanks, and keeps them at the next exit too.
TEST(IniFile, EveryValueReadsBackAsWritten)
{
    const char* const values[] = {"plain",       "  blanks at both ends  ",
                                  "\tlead",      "trail ",
                                  "\"quoted\"",  "'single'",
                                  "\"",          "\"half",
                                  "half\"",      " \"both\" ",
                                  "\"'mixed\"'", ""};
    for (const char* value : values) {
        IniFile file;
        file.WriteString("AV_DATA", "Value", value);
        const IniFile again = IniFile::Parse(file.Text());
        EXPECT_EQ(again.Find("AV_DATA", "Value"), value) << file.Text();
        IniFile rewritten;
        rewritten.WriteString("AV_DATA", "Value", again.Find("AV_DATA", "Value").value_or("?"));
        EXPECT_EQ(rewritten.Text(), file.Text());
    }
    // A cut made inside a hand-written pair of quotes leaves blanks at the value's ends.
    const std::string cut = IniFile::Parse("[AV_DATA]\r\nCh1_MaxBitrate=\"    [D    \"  x\r\n")
                                .GetString("AV_DATA", "Ch1_MaxBitrate", "", 16);
    IniFile file;
    file.WriteString("AV_DATA", "Ch1_MaxBitrate", cut);
    EXPECT_EQ(IniFile::Parse(file.Text()).GetString("AV_DATA", "Ch1_MaxBitrate", "", 16), cut);
}

TEST(IniFile, LongValuesAndNonAsciiTexts)
{
    const std::string longValue(100000, 'v');
    IniFile file;
    file.WriteString("URL_DATA", "Command", longValue);
    file.WriteString("URL_DATA", "Name", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    const IniFile again = IniFile::Parse(file.Text());
    EXPECT_EQ(again.GetString("URL_DATA", "Command", "", 256).size(), 255u);
    EXPECT_EQ(again.Find("URL_DATA", "Command"), longValue);
    EXPECT_EQ(again.GetString("URL_DATA", "Name", "", 7), "Caf\xC3\xA9 \xE6\x97\xA5"); // 6 characters
}

TEST(IniFile, WritesInPlaceAppendsKeysAndSectionsAndDropsWhatItDoesNotKnow)
{
    IniFile file = IniFile::Parse(kHandEdited);
    file.WriteInt("DT_DATA", "MODE", 3);
    file.WriteString("Other", "New", "v");
    file.WriteString("LANGUAGE", "LANGUAGE", "1033");
    const IniFile again = IniFile::Parse(file.Text());
    EXPECT_EQ(again.GetInt("DT_DATA", "Mode", 0), 3);
    EXPECT_EQ(again.GetString("Other", "New", "", 10), "v");

    IniFile fresh;
    fresh.WriteString("FW_DATA", "Path", "/fw/");
    fresh.WriteInt("AV_DATA", "GOP", -5);
    fresh.WriteInt("AV_DATA", "Rate", 25);
    fresh.WriteString("FW_DATA", "Path", "/images/");
    EXPECT_EQ(fresh.Text(), "[FW_DATA]\r\nPath=/images/\r\n[AV_DATA]\r\nGOP=-5\r\nRate=25\r\n");
}

TEST(IniFile, MissingFileReadsEmpty)
{
    const IniFile file = IniFile::Load("/nonexistent/Quillon_Setting.ini");
    EXPECT_EQ(file.GetInt("LANGUAGE", "LANGUAGE", 1024), 1024);
    EXPECT_EQ(file.Text(), "");
}

TEST(SettingsPath, FollowsTheExecutableName)
{
    EXPECT_EQ(SettingsPathFor("/opt/tools/quillon"), "/opt/tools/Quillon_Setting.ini");
    EXPECT_EQ(SettingsPathFor("/opt/tools/acme_quillon"), "/opt/tools/acme_Quillon_Setting.ini");
    // Whatever the file is really called, as many characters as the built-in name has go.
    EXPECT_EQ(SettingsPathFor("/opt/tools/viewer2"), "/opt/tools/Quillon_Setting.ini");
    EXPECT_EQ(SettingsPathFor("/opt/x/ab-quillon"), "/opt/x/ab-Quillon_Setting.ini");
    EXPECT_EQ(SettingsPathFor("/q"), "Quillon_Setting.ini");
}

TEST(IniFile, SaveSurvivesAKillWhileWriting)
{
    const TempFolder folder("quillon-ini"); // also takes the temporary files of killed writes
    const std::string path = (folder.Path() / "Quillon_Setting.ini").string();
    IniFile first;
    first.WriteString("A", "v", std::string(1 << 20, 'a')); // big enough that a kill lands mid-write
    IniFile second;
    second.WriteString("B", "v", std::string(1 << 20, 'b'));
    ASSERT_TRUE(first.SaveAtomically(path));

    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;) {
                second.SaveAtomically(path);
                first.SaveAtomically(path);
            }
        }
        usleep(1000 + round * 1500);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const bool whole = text.str() == first.Text() || text.str() == second.Text();
        ASSERT_TRUE(whole) << "round " << round << ": a torn file of " << text.str().size() << " bytes";
    }
}

} // namespace
} // namespace quillon
