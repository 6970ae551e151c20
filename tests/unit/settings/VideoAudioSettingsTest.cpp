/*
 * Tests reading and writing of the [AV_DATA] block: key order on write, the round trip, defaults
 * for missing keys, hand-edited values and the length caps on texts. The fixture sets the language
 * to English for each test and restores the earlier one afterwards. Edited() supplies a block
 * whose two streams differ in every field.
 */
#include "settings/VideoAudioSettings.h"

#include "app/IniFile.h"
#include "app/StringCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

class VideoAudioSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }
    void TearDown() override { SetLanguage(m_previous); }

private:
    // This is initialised when the fixture is constructed, before SetUp changes the language, so
    // TearDown restores the language that was current before the test.
    int m_previous = CurrentLanguage();
};

// Every field of stream1 differs from the same field of stream2, so a value written under the
// other stream's key would show up as a mismatch.
VideoAudioSettings Edited()
{
    VideoAudioSettings b;
    b.enabled = true;
    b.audioEnabled = true;
    b.dualStream = true;
    b.audioOutVolume = 37;
    b.audioInSensitivity = "LOW";
    // The positional order is encoder, maximum bitrate, bitrate, resolution, frame rate, quality
    // and GOP, matching the Ch1_ keys in the written text below.
    b.stream1 = {"MPEG4", "UNLIMITED", "1.5M", 2, 3, 0, 30};
    b.stream2 = {"MJPEG", "750K", "384K", 7, 4, 55, 60};
    return b;
}

TEST_F(VideoAudioSettingsTest, WritesEveryKeyInOrder)
{
    IniFile file;
    WriteVideoAudioSettings(file, Edited());
    // Keys are grouped by kind, with Ch1 before Ch2, rather than by stream. The key "Dual Mode"
    // contains a space.
    EXPECT_EQ(file.Text(), "[AV_DATA]\r\n"
                           "Ch1_Encoder=MPEG4\r\n"
                           "Ch2_Encoder=MJPEG\r\n"
                           "Ch1_MaxBitrate=UNLIMITED\r\n"
                           "Ch2_MaxBitrate=750K\r\n"
                           "Ch1_Bitrate=1.5M\r\n"
                           "Ch2_Bitrate=384K\r\n"
                           "AudioSensitive=LOW\r\n"
                           "Enable=1\r\n"
                           "AudioEnable=1\r\n"
                           "Dual Mode=1\r\n"
                           "AudioVolume=37\r\n"
                           "Ch1_Resolution=2\r\n"
                           "Ch2_Resolution=7\r\n"
                           "Ch1_FPS=3\r\n"
                           "Ch2_FPS=4\r\n"
                           "Ch1_Quality=0\r\n"
                           "Ch2_Quality=55\r\n"
                           "Ch1_GOP=30\r\n"
                           "Ch2_GOP=60\r\n");
}

TEST_F(VideoAudioSettingsTest, RoundTripsAllButTheEnableBox)
{
    IniFile file;
    WriteVideoAudioSettings(file, Edited());
    VideoAudioSettings expected = Edited();
    // As with the URL block, the enable flag is written but never read back, so it comes back
    // false.
    expected.enabled = false;
    EXPECT_EQ(ReadVideoAudioSettings(IniFile::Parse(file.Text())), expected);
}

TEST_F(VideoAudioSettingsTest, MissingKeysGiveTheDefaults)
{
    // An empty file gives both streams H264, "Unlimited", "2M", zero resolution, frame rate and
    // quality, and GOP 1. It also gives sensitivity "High" and volume 84, and every flag false.
    const VideoAudioSettings block = ReadVideoAudioSettings(IniFile::Parse(""));
    for (const StreamSettings* s : {&block.stream1, &block.stream2}) {
        EXPECT_EQ(*s, (StreamSettings{"H264", "Unlimited", "2M", 0, 0, 0, 1}));
    }
    EXPECT_EQ(block.audioInSensitivity, "High");
    EXPECT_FALSE(block.enabled);
    EXPECT_FALSE(block.audioEnabled);
    EXPECT_FALSE(block.dualStream);
    EXPECT_EQ(block.audioOutVolume, 84);
    EXPECT_EQ(block, DefaultVideoAudioSettings());
}

TEST_F(VideoAudioSettingsTest, ReadsHandEditedValues)
{
    struct Case
    {
        std::string lines;
        void (*expect)(VideoAudioSettings&); // applied to the defaults
    };
    // The flags turn on only for exactly 1, and Enable is never read. GOP ignores zero, negative
    // and non-numeric text but takes leading digits. Volume, resolution and frame rate take
    // non-numeric text as 0 and keep negative values. Encoder and sensitivity are cut to 7
    // characters and bitrates to 15.
    const Case cases[] = {
        {"Enable=1", [](VideoAudioSettings&) {}},
        {"AudioEnable=1", [](VideoAudioSettings& b) { b.audioEnabled = true; }},
        {"AudioEnable=2", [](VideoAudioSettings&) {}},
        {"Dual Mode=1", [](VideoAudioSettings& b) { b.dualStream = true; }},
        {"Dual Mode=-1", [](VideoAudioSettings&) {}},
        {"DualMode=1", [](VideoAudioSettings&) {}}, // not the key
        {"Ch1_GOP=0", [](VideoAudioSettings&) {}},
        {"Ch1_GOP=-3", [](VideoAudioSettings&) {}},
        {"Ch2_GOP=abc", [](VideoAudioSettings&) {}},
        {"Ch2_GOP=12abc", [](VideoAudioSettings& b) { b.stream2.gop = 12; }},
        {"Ch1_GOP=99", [](VideoAudioSettings& b) { b.stream1.gop = 99; }}, // kept; the page shows no entry
        {"AudioVolume=abc", [](VideoAudioSettings& b) { b.audioOutVolume = 0; }},
        {"AudioVolume=-3", [](VideoAudioSettings& b) { b.audioOutVolume = -3; }},
        {"Ch2_Resolution=12abc", [](VideoAudioSettings& b) { b.stream2.resolution = 12; }},
        {"Ch1_FPS=-3", [](VideoAudioSettings& b) { b.stream1.frameRate = -3; }},
        {"Ch2_Quality=70", [](VideoAudioSettings& b) { b.stream2.quality = 70; }},
        {"Ch1_Encoder=MPEG4-LONG", [](VideoAudioSettings& b) { b.stream1.encoder = "MPEG4-L"; }},
        {"Ch2_MaxBitrate=123456789012345678",
         [](VideoAudioSettings& b) { b.stream2.maxBitrate = "123456789012345"; }},
        {"Ch1_Bitrate=", [](VideoAudioSettings& b) { b.stream1.bitrate = ""; }},
        {"AudioSensitive=LOWEST-LEVEL", [](VideoAudioSettings& b) { b.audioInSensitivity = "LOWEST-"; }},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, and its lambda changes only what that one line
        // should change.
        VideoAudioSettings expected = DefaultVideoAudioSettings();
        c.expect(expected);
        EXPECT_EQ(ReadVideoAudioSettings(IniFile::Parse("[AV_DATA]\n" + c.lines)), expected) << c.lines;
    }
}

TEST_F(VideoAudioSettingsTest, StoresTextsWithinTheirFields)
{
    // The write applies the same widths as the read: "H264-EXTENDED" becomes "H264-EX", the
    // 20-digit bitrate becomes 15 digits, and "VERY-HIGH" becomes "VERY-HI".
    VideoAudioSettings block;
    block.stream1.encoder = "H264-EXTENDED";
    block.stream2.bitrate = std::string(20, '9');
    block.audioInSensitivity = "VERY-HIGH";
    IniFile file;
    WriteVideoAudioSettings(file, block);
    EXPECT_EQ(file.Find("AV_DATA", "Ch1_Encoder"), "H264-EX");
    EXPECT_EQ(file.Find("AV_DATA", "Ch2_Bitrate"), std::string(15, '9'));
    EXPECT_EQ(file.Find("AV_DATA", "AudioSensitive"), "VERY-HI");
}

} // namespace
} // namespace quillon
