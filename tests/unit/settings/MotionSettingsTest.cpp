/*
 * Checks how a motion block (three windows plus a PIR sensor) is stored in and read from the
 * "MT_DATA" section of an IniFile: the key order, a round trip without the enable flag,
 * hand-edited values, and the first-start defaults. Edited() gives every field a value that
 * differs from the others.
 */
#include "settings/MotionSettings.h"

#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

MotionSettings Edited()
{
    MotionSettings b;
    b.enabled = true;
    b.regionEnabled = {true, false, true};
    b.pirEnabled = true;
    b.sensitivity = {11, 12, 13};
    b.pirSensitivity = 14;
    b.timer = {21, 22, 23};
    b.pirTimer = 24;
    b.threshold = {31, 32, 33};
    // Written as 1, 2 and 0 respectively, as WritesEveryKeyInOrder expects.
    b.windowType = {kWindowCoordinate, kWindowKeepCurrent, kWindowFullImage};
    b.window = {MotionRect{101, 102, 103, 104}, MotionRect{201, 202, 203, 204},
                MotionRect{301, 302, 303, 304}};
    return b;
}

// Keys come in groups by kind, each with windows 1 to 3 and then the PIR value, followed by the
// window types and the four Range corners of each window in the order SX, SY, EX, EY.
TEST(MotionSettings, WritesEveryKeyInOrder)
{
    IniFile file;
    WriteMotionSettings(file, Edited());
    EXPECT_EQ(file.Text(), "[MT_DATA]\r\n"
                           "Enable=1\r\n"
                           "State1=1\r\nState2=0\r\nState3=1\r\n"
                           "StatePIR=1\r\n"
                           "Sensitive1=11\r\nSensitive2=12\r\nSensitive3=13\r\n"
                           "SensitivePIR=14\r\n"
                           "Timer1=21\r\nTimer2=22\r\nTimer3=23\r\n"
                           "TimerPIR=24\r\n"
                           "Threshold1=31\r\nThreshold2=32\r\nThreshold3=33\r\n"
                           "Type1=1\r\nType2=2\r\nType3=0\r\n"
                           "Range1_SX=101\r\nRange1_SY=102\r\nRange1_EX=103\r\nRange1_EY=104\r\n"
                           "Range2_SX=201\r\nRange2_SY=202\r\nRange2_EX=203\r\nRange2_EY=204\r\n"
                           "Range3_SX=301\r\nRange3_SY=302\r\nRange3_EX=303\r\nRange3_EY=304\r\n");
}

// Enable is written but never read back, so it returns as false.
TEST(MotionSettings, RoundTripsAllButTheEnableBox)
{
    IniFile file;
    WriteMotionSettings(file, Edited());
    MotionSettings expected = Edited();
    expected.enabled = false;
    EXPECT_EQ(ReadMotionSettings(IniFile::Parse(file.Text())), expected);
}

// A state switches on only for exactly 1 (2, -1 and 10 leave it off); numbers take their leading
// digits (abc gives 0), negatives are kept, an empty value keeps the default, and an out-of-list
// window type is kept as read.
TEST(MotionSettings, ReadsHandEditedValues)
{
    struct Case
    {
        const char* lines;
        void (*expect)(MotionSettings&); // applied to the defaults
    };
    const Case cases[] = {
        {"", [](MotionSettings&) {}},
        {"Enable=1", [](MotionSettings&) {}},
        {"State1=1", [](MotionSettings& b) { b.regionEnabled[0] = true; }},
        {"State2=2", [](MotionSettings&) {}},
        {"State3=-1", [](MotionSettings&) {}},
        {"StatePIR=1", [](MotionSettings& b) { b.pirEnabled = true; }},
        {"StatePIR=10", [](MotionSettings&) {}},
        {"Sensitive1=abc", [](MotionSettings& b) { b.sensitivity[0] = 0; }},
        {"SensitivePIR=12abc", [](MotionSettings& b) { b.pirSensitivity = 12; }},
        {"Timer3=-3", [](MotionSettings& b) { b.timer[2] = -3; }},
        {"TimerPIR=", [](MotionSettings&) {}},
        {"Threshold2=100", [](MotionSettings& b) { b.threshold[1] = 100; }},
        {"Type1=5", [](MotionSettings& b) { b.windowType[0] = 5; }}, // kept; it sends an empty window
        {"Range2_EX=-3", [](MotionSettings& b) { b.window[1].endX = -3; }},
        {"Range3_SY=12abc", [](MotionSettings& b) { b.window[2].startY = 12; }},
    };
    for (const Case& c : cases) {
        MotionSettings expected;
        c.expect(expected);
        EXPECT_EQ(ReadMotionSettings(IniFile::Parse(std::string("[MT_DATA]\n") + c.lines)), expected)
            << c.lines;
    }
}

// Reading an empty file gives these values for each window and for the PIR sensor.
TEST(MotionSettings, DefaultsAreThoseOfAFirstStart)
{
    const MotionSettings b = ReadMotionSettings(IniFile());
    for (int i = 0; i < kMotionWindowCount; ++i) {
        EXPECT_FALSE(b.regionEnabled[i]);
        EXPECT_EQ(b.sensitivity[i], 70);
        EXPECT_EQ(b.timer[i], 1);
        EXPECT_EQ(b.threshold[i], 10);
        EXPECT_EQ(b.windowType[i], kWindowFullImage);
        EXPECT_EQ(b.window[i], MotionRect{});
    }
    EXPECT_FALSE(b.pirEnabled);
    EXPECT_EQ(b.pirSensitivity, 70);
    EXPECT_EQ(b.pirTimer, 1);
}

} // namespace
} // namespace quillon
