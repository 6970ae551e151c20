/*
 * Checks how the URL command block is stored in the [URL_DATA] section of an IniFile and read back
 * from it. Writing produces three keys in a fixed order with CRLF line ends. Reading applies
 * defaults, a leading-number parse for CGI and a 255-byte cap on the command.
 */
#include "settings/UrlCommandSettings.h"

#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

TEST(UrlCommandSettings, WritesEveryKeyInOrderAndReadsItBack)
{
    const UrlCommandSettings block{true, 1, "VIDEO_SATURATION=80&VIDEO_BRIGHTNESS=40"};
    IniFile file;
    WriteUrlCommandSettings(file, block);
    EXPECT_EQ(file.Text(), "[URL_DATA]\r\n"
                           "Enable=1\r\n"
                           "CGI=1\r\n"
                           "Command=VIDEO_SATURATION=80&VIDEO_BRIGHTNESS=40\r\n");
    // Enable is written as 1 but reads back false. The read leaves the enable flag at its default
    // whatever the file holds, as the second case below also shows.
    EXPECT_EQ(ReadUrlCommandSettings(IniFile::Parse(file.Text())),
              (UrlCommandSettings{false, 1, "VIDEO_SATURATION=80&VIDEO_BRIGHTNESS=40"}));
}

TEST(UrlCommandSettings, ReadsHandEditedValues)
{
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Case
    {
        std::string lines;
        UrlCommandSettings expected;
    };
    // CGI counts only as 0 or 1 after reading its leading digits, so "1abc" and "01" give 1 while
    // "2", "-1" and "abc" keep the default. The command is cut to 255 bytes without splitting a
    // character: 254 bytes plus a 4-byte emoji would be 258, so the emoji is dropped whole.
    const Case cases[] = {
        {"", {}},
        {"Enable=1\nCGI=1\nCommand=FACTORY_DEFAULT", {false, 1, "FACTORY_DEFAULT"}},
        {"CGI=2", {}},
        {"CGI=-1", {}},
        {"CGI=abc", {}},
        {"CGI=1abc", {false, 1, ""}},
        {"CGI=01", {false, 1, ""}},
        {"Command=" + std::string(255, 'c'), {false, 0, std::string(255, 'c')}},
        {"Command=" + std::string(300, 'c'), {false, 0, std::string(255, 'c')}},
        {"Command=" + std::string(254, 'c') + emoji, {false, 0, std::string(254, 'c')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadUrlCommandSettings(IniFile::Parse("[URL_DATA]\n" + c.lines)), c.expected) << c.lines;
}

TEST(UrlCommandSettings, StoresWhatItsFieldHolds)
{
    IniFile file;
    WriteUrlCommandSettings(file, {false, 0, std::string(256, 'c')});
    // The write applies the same 255-byte cap as the read, so 256 bytes are stored as 255.
    EXPECT_EQ(file.Find("URL_DATA", "Command"), std::string(255, 'c'));
    // A line break cannot be part of a value; the rest must not become lines of their own.
    WriteUrlCommandSettings(file, {false, 0, "A=1\r\n[LANGUAGE]\nLANGUAGE=0"});
    // The second write replaces the keys of the first rather than adding a second set. Only the
    // text before the first line break is stored.
    EXPECT_EQ(file.Text(), "[URL_DATA]\r\nEnable=0\r\nCGI=0\r\nCommand=A=1\r\n");
}

} // namespace
} // namespace quillon
