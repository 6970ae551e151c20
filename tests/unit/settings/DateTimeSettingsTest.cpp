/*
 * Checks how a date and time block is stored in and read from the "DT_DATA" section of an IniFile.
 * It covers the fixed key order with CRLF line ends, the defaults read from an empty file, a round
 * trip in which the enable flag always comes back off, the lenient reading of hand-edited values,
 * and the length limit on the server address. Edited() supplies a block whose every value is
 * distinct.
 */
#include "settings/DateTimeSettings.h"

#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

// Every field differs from its default and from the other fields, so a value stored under
// the wrong key shows.
DateTimeSettings Edited()
{
    DateTimeSettings b;
    b.enabled = true;
    b.useServer = false;
    b.daylightSaving = true;
    b.serverIp = "10.20.30.40";
    b.syncPeriod = 86400;
    // The date need not exist: 2031-02-29 is written and read back as given.
    b.year = 2031;
    b.month = 2;
    b.day = 29;
    b.hour = 23;
    b.minute = 58;
    b.second = 57;
    b.timeZone = 24;
    b.startType = 1;
    b.startMonth = 4;
    b.startDay = 11;
    b.startWeekday = 3;
    b.startHour = 5;
    b.endType = 0;
    b.endMonth = 10;
    b.endDay = 4;
    b.endWeekday = 6;
    b.endHour = 22;
    return b;
}

// Booleans are written as 0 or 1, and every key is written even when its value equals the default.
TEST(DateTimeSettings, WritesEveryKeyInOrder)
{
    IniFile file;
    WriteDateTimeSettings(file, Edited());
    EXPECT_EQ(file.Text(), "[DT_DATA]\r\n"
                           "Enable=1\r\n"
                           "Server=0\r\n"
                           "DLS=1\r\n"
                           "ServerIP=10.20.30.40\r\n"
                           "Sync=86400\r\n"
                           "Year=2031\r\n"
                           "Month=2\r\n"
                           "Day=29\r\n"
                           "Hour=23\r\n"
                           "Minute=58\r\n"
                           "Second=57\r\n"
                           "TimeZone=24\r\n"
                           "SType=1\r\n"
                           "SMonth=4\r\n"
                           "SDay=11\r\n"
                           "SDayOfWeek=3\r\n"
                           "SHour=5\r\n"
                           "EType=0\r\n"
                           "EMonth=10\r\n"
                           "EDay=4\r\n"
                           "EDayOfWeek=6\r\n"
                           "EHour=22\r\n");
}

// Reading an empty file gives the defaults, and writing them out shows each default value in key
// order.
TEST(DateTimeSettings, DefaultsAreThoseOfAFirstStart)
{
    IniFile file;
    WriteDateTimeSettings(file, ReadDateTimeSettings(IniFile()));
    EXPECT_EQ(file.Text(),
              "[DT_DATA]\r\nEnable=0\r\nServer=1\r\nDLS=0\r\nServerIP=192.168.0.2\r\nSync=3600\r\n"
              "Year=2012\r\nMonth=1\r\nDay=15\r\nHour=0\r\nMinute=0\r\nSecond=0\r\nTimeZone=15\r\n"
              "SType=0\r\nSMonth=7\r\nSDay=1\r\nSDayOfWeek=7\r\nSHour=2\r\n"
              "EType=1\r\nEMonth=3\r\nEDay=5\r\nEDayOfWeek=0\r\nEHour=2\r\n");
}

// Enable is written as 1 but never read, so the read block always has enabled false.
TEST(DateTimeSettings, RoundTripsAllButTheEnableBox)
{
    IniFile file;
    WriteDateTimeSettings(file, Edited());
    DateTimeSettings expected = Edited();
    expected.enabled = false;
    EXPECT_EQ(ReadDateTimeSettings(IniFile::Parse(file.Text())), expected);
}

// Each case's lines follow a section header ending in a bare "\n"; the lambda turns a default
// block into the expected one. Server is on only for 1 (2 and -1 give off), numbers keep what
// their leading digits give (abc gives 0, 12abc gives 12), negative and out-of-list values are
// kept, and key names match without regard to case, with quotes removed.
TEST(DateTimeSettings, ReadsHandEditedValues)
{
    struct Case
    {
        const char* lines;
        void (*expect)(DateTimeSettings&); // applied to the defaults
    };
    const Case cases[] = {
        {"", [](DateTimeSettings&) {}},
        {"Enable=1", [](DateTimeSettings&) {}},
        {"Server=0", [](DateTimeSettings& b) { b.useServer = false; }},
        {"Server=2", [](DateTimeSettings& b) { b.useServer = false; }},
        {"Server=-1", [](DateTimeSettings& b) { b.useServer = false; }},
        {"Server=", [](DateTimeSettings&) {}}, // empty is missing
        {"Server=1abc", [](DateTimeSettings&) {}},
        {"DLS=1", [](DateTimeSettings& b) { b.daylightSaving = true; }},
        {"DLS=2", [](DateTimeSettings&) {}},
        {"DLS=abc", [](DateTimeSettings&) {}},
        {"Sync=abc", [](DateTimeSettings& b) { b.syncPeriod = 0; }},
        {"Sync=12abc", [](DateTimeSettings& b) { b.syncPeriod = 12; }},
        {"Sync=-3", [](DateTimeSettings& b) { b.syncPeriod = -3; }},
        {"Year= 2040 ", [](DateTimeSettings& b) { b.year = 2040; }},
        {"TimeZone=99", [](DateTimeSettings& b) { b.timeZone = 99; }}, // kept; the page shows no zone
        {"EDayOfWeek=7", [](DateTimeSettings& b) { b.endWeekday = 7; }},
        {"ServerIP=192.168.100.200x", [](DateTimeSettings& b) { b.serverIp = "192.168.100.200"; }},
        {"ServerIP=", [](DateTimeSettings& b) { b.serverIp = ""; }},
        {"serverip=\"10.0.0.1\"", [](DateTimeSettings& b) { b.serverIp = "10.0.0.1"; }},
    };
    for (const Case& c : cases) {
        DateTimeSettings expected;
        c.expect(expected);
        EXPECT_EQ(ReadDateTimeSettings(IniFile::Parse(std::string("[DT_DATA]\n") + c.lines)), expected)
            << c.lines;
    }
}

// The address is written with at most 15 characters: "192.168.100.200.1" becomes its first 15,
// which matches the cut on reading seen in the cases above.
TEST(DateTimeSettings, StoresTheAddressWithinItsField)
{
    DateTimeSettings block;
    block.serverIp = "192.168.100.200.1";
    IniFile file;
    WriteDateTimeSettings(file, block);
    EXPECT_EQ(file.Find("DT_DATA", "ServerIP"), "192.168.100.200");
}

} // namespace
} // namespace quillon
