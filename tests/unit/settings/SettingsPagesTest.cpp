// The rules of the settings pages that a dialog and the command line both follow.
#include "app/StringCatalogue.h"
#include "settings/DateTimePage.h"
#include "settings/MotionPage.h"
#include "settings/SettingsApplyCheck.h"
#include "settings/VideoAudioPage.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Labels are compared in English, and one test switches languages, so each test starts in English.
class SettingsPages : public ::testing::Test
{
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }
};

// Only the manual list uses the year (29 days in February 2016 but 28 in 2015 and 2053); the
// daylight-saving list always allows 29. A month outside the list gets 31 in both.
TEST_F(SettingsPages, DayListsFollowTheMonthAndTheYear)
{
    struct Case
    {
        int year, month, manual, daylight;
    };
    const Case cases[] = {
        {2016, 2, 29, 29},  {2015, 2, 28, 29}, {2012, 4, 30, 30},
        {2011, 12, 31, 31}, {2053, 2, 28, 29}, {2012, 0, 31, 31}, // a month outside the list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ManualDayCount(c.year, c.month), c.manual) << c.year << "-" << c.month;
        EXPECT_EQ(DaylightDayCount(c.month), c.daylight) << c.month;
    }
}

// A week-of-month rule gives four entries valued 1 to 4, and a day-of-month rule gives zero-padded
// days up to the daylight count for that month (29 for February, 30 for April).
TEST_F(SettingsPages, WeekOrDayListFollowsTheRuleType)
{
    const std::vector<ListEntry> weeks = WeekOrDayList(kRuleWeekOfMonth, 2);
    EXPECT_EQ(weeks, (std::vector<ListEntry>{{"First", 1}, {"Second", 2}, {"Third", 3}, {"Last", 4}}));
    const std::vector<ListEntry> days = WeekOrDayList(kRuleDayOfMonth, 2);
    ASSERT_EQ(days.size(), 29u);
    EXPECT_EQ(days.front(), (ListEntry{"01", 1}));
    EXPECT_EQ(days.back(), (ListEntry{"29", 29}));
    EXPECT_EQ(WeekOrDayList(kRuleDayOfMonth, 4).size(), 30u);
    EXPECT_EQ(WeekdayIndex(0), 0); // shown as Monday
    EXPECT_EQ(WeekdayIndex(7), 6);
}

// The period is found only by an exact number of seconds; a period that is not in the list has no
// index.
TEST_F(SettingsPages, UpdatePeriodsAreMatchedBySeconds)
{
    EXPECT_EQ(SyncPeriodIndex(300), 0);
    EXPECT_EQ(SyncPeriodIndex(86400), 4);
    EXPECT_EQ(SyncPeriodIndex(1234), std::nullopt);
}

// Values follow each label's offset: whole hours have no minutes ("+00", "-12"), and indexes
// outside 0 to kTimeZoneCount - 1 give no value.
TEST_F(SettingsPages, TimeZoneValuesAreTheLabelsOffsets)
{
    struct Case
    {
        int index;
        const char* value;
    };
    const Case cases[] = {{0, "-12"},     {3, "-09:30"},  {9, "-04:30"}, {15, "+00"},
                          {24, "+05:45"}, {35, "+12:45"}, {36, "+13"}};
    for (const Case& c : cases)
        EXPECT_EQ(TimeZoneValue(c.index), c.value) << c.index;
    EXPECT_EQ(TimeZoneValue(-1), std::nullopt);
    EXPECT_EQ(TimeZoneValue(kTimeZoneCount), std::nullopt);
    EXPECT_EQ(ZoneValueOfLabel("Nepal"), "");

    // Every language sends the same values.
    std::vector<std::optional<std::string>> english;
    for (int i = 0; i < kTimeZoneCount; ++i)
        english.push_back(TimeZoneValue(i));
    for (const LanguageEntry& language : Languages()) {
        SetLanguage(language.languageId);
        for (int i = 0; i < kTimeZoneCount; ++i)
            EXPECT_EQ(TimeZoneValue(i), english[static_cast<std::size_t>(i)])
                << language.displayName << " " << i;
    }
    SetLanguage(kLanguageEnglish);
}

// StreamRows is ordered: bitrate mode, maximum, bit rate, quality, GOP. With MJPEG only quality is
// on, whatever the mode; with H264 at a constant rate, the bit rate row is on only while the
// maximum index is 0.
TEST_F(SettingsPages, StreamRowsFollowEncoderModeAndMaximum)
{
    struct Case
    {
        const char* encoder;
        int mode;
        int maxIndex;
        StreamRows rows; // bitrate mode, maximum, bit rate, quality, GOP
    };
    const Case cases[] = {
        {"MJPEG", kBitrateConstant, 0, {false, false, false, true, false}},
        {"MJPEG", kBitrateVariable, 3, {false, false, false, true, false}},
        {"H264", kBitrateConstant, 0, {true, true, true, false, false}},
        {"H264", kBitrateConstant, 1, {true, true, false, false, false}},
        {"MPEG4", kBitrateVariable, 0, {true, false, false, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamRowsEnabled(c.encoder, c.mode, c.maxIndex), c.rows)
            << c.encoder << c.mode << c.maxIndex;
}

// The list offered beside the other stream's encoder leaves out MPEG4 next to H264 and the
// reverse. SelectAgain keeps a choice still in the list and otherwise falls back to the list's
// first entry.
TEST_F(SettingsPages, TwoStreamsNeverMixH264AndMpeg4)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(EncoderListBesides("H264"), (List{"H264", "MJPEG"}));
    EXPECT_EQ(EncoderListBesides("MPEG4"), (List{"MPEG4", "MJPEG"}));
    EXPECT_EQ(EncoderListBesides("MJPEG"), (List{"H264", "MPEG4", "MJPEG"}));
    EXPECT_EQ(SelectAgain(EncoderListBesides("H264"), "MPEG4"), "H264");
    EXPECT_EQ(SelectAgain(EncoderListBesides("H264"), "MJPEG"), "MJPEG");
}

// The maximum is matched without regard to case and is collected in the list's own case ("6m"
// becomes "6M"). Quality is 0 when its row is disabled. Only the exact keyword "LOW" collects as
// LOW; any other text collects as HIGH.
TEST_F(SettingsPages, ListsAreMatchedAndCollectedAsThePageDoes)
{
    EXPECT_EQ(MaxBitrateIndex("UNLIMITED"), 0);
    EXPECT_EQ(MaxBitrateIndex("Unlimited"), 0);
    EXPECT_EQ(MaxBitrateIndex("6m"), 1);
    EXPECT_EQ(MaxBitrateIndex("5M"), 3);
    EXPECT_EQ(MaxBitrateIndex("9M"), std::nullopt);
    const std::vector<std::string> list = MaxBitrateList();
    EXPECT_EQ(CollectMaxBitrate(0, list), "UNLIMITED");
    EXPECT_EQ(CollectMaxBitrate(1, list), "6M");
    EXPECT_EQ(CollectMaxBitrate(19, list), "28K");
    EXPECT_EQ(BitrateList().front(), "6M");
    EXPECT_EQ(CollectQuality(false, 70), 0);
    EXPECT_EQ(CollectQuality(true, 45), 45);
    EXPECT_EQ(InitialQualityShown(0), 70);
    EXPECT_EQ(InitialBitrateMode(0), kBitrateConstant);
    EXPECT_EQ(CollectSensitivity(SensitivityIndex("LOW")), "LOW");
    EXPECT_EQ(CollectSensitivity(SensitivityIndex("Low")), "HIGH"); // only the keyword is low
    EXPECT_EQ(CollectSensitivity(SensitivityIndex("High")), "HIGH");
}

// Runs a block through the page rules the way the dialog would. In the edited single-stream case,
// stream 2's settings are left as they are while it is off, except for its quality, which its
// disabled combo turns to 0.
TEST_F(SettingsPages, ABlockFromAFileIsCollectedAsThePageWould)
{
    VideoAudioSettings defaults = DefaultVideoAudioSettings();
    const VideoAudioSettings collected = CollectedAsPage(defaults);
    EXPECT_EQ(collected.stream1.maxBitrate, "UNLIMITED"); // the word of the language becomes the keyword
    EXPECT_EQ(collected.stream1.bitrate, "2M");
    EXPECT_EQ(collected.audioInSensitivity, "HIGH");
    EXPECT_EQ(collected.stream1.quality, 0);

    VideoAudioSettings edited = defaults;
    edited.stream1.encoder = "H264";
    edited.stream2.encoder = "MPEG4";
    edited.stream1.quality = 50;
    edited.stream2.quality = 50;
    edited.stream1.resolution = 12;
    edited.stream1.gop = 90;
    edited.stream1.maxBitrate = "6m";
    VideoAudioSettings single = CollectedAsPage(edited);
    EXPECT_EQ(single.stream1.encoder, "H264");
    EXPECT_EQ(single.stream2.encoder, "MPEG4"); // kept while stream 2 is off
    EXPECT_EQ(single.stream1.quality, 50);
    EXPECT_EQ(single.stream2.quality, 0); // its quality combo is disabled
    EXPECT_EQ(single.stream1.resolution, -1);
    EXPECT_EQ(single.stream1.gop, 0);
    EXPECT_EQ(single.stream1.maxBitrate, "6M");

    edited.dualStream = true;
    const VideoAudioSettings dual = CollectedAsPage(edited);
    // With two streams, stream 1's list is built beside MPEG4, so H264 is not offered and
    // SelectAgain picks MPEG4.
    EXPECT_EQ(dual.stream1.encoder, "MPEG4"); // restricted by stream 2 first
    EXPECT_EQ(dual.stream2.encoder, "MPEG4");
    EXPECT_EQ(dual.stream2.quality, 50);

    edited.stream1.encoder = "H265";
    edited.dualStream = false;
    // An encoder that is in no list falls back to the list's first entry, H264.
    EXPECT_EQ(CollectedAsPage(edited).stream1.encoder, "H264");
}

// A width of 32 passes and 31 fails even with a height of 0, while 10 by 10 fails, and so does an
// end that lies before its start on either axis.
TEST_F(SettingsPages, TypedMotionWindowsMustSpanEnough)
{
    struct Case
    {
        MotionRect window;
        bool valid;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, true}, {{0, 0, 10, 10}, false}, {{100, 0, 50, 200}, false},
        {{0, 0, 32, 0}, true},    {{0, 0, 31, 0}, false},  {{0, 50, 100, 40}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidMotionWindow(c.window), c.valid)
            << c.window.startX << "," << c.window.startY << "," << c.window.endX << "," << c.window.endY;

    // Only windows typed by coordinates are checked, and that check does not depend on whether the
    // window is switched on.
    MotionSettings block;
    block.window[1] = {0, 0, 10, 10};
    block.windowType[1] = kWindowFullImage;
    EXPECT_TRUE(MotionWindowsValid(block)); // only typed windows are checked
    block.windowType[1] = kWindowCoordinate;
    block.regionEnabled[1] = false;
    EXPECT_FALSE(MotionWindowsValid(block)); // switched off, still checked
}

// The master box is on only when all three windows are on, and SetAllWindows sets each of them.
TEST_F(SettingsPages, MasterBoxIsTheAndOfTheWindows)
{
    std::array<bool, kMotionWindowCount> on{true, true, false};
    EXPECT_FALSE(MasterBoxState(on));
    SetAllWindows(on, true);
    EXPECT_TRUE(MasterBoxState(on));
    SetAllWindows(on, false);
    EXPECT_EQ(on, (std::array<bool, kMotionWindowCount>{}));
}

// Defaults with the URL command off give kNoSettingsActionWarning, while turning it on gives 0. An
// invalid typed window gives kInvalidWindowWarning in both cases, so it is checked before the
// other rules.
TEST_F(SettingsPages, ApplyChecksWindowsFirstThenThePages)
{
    DateTimeSettings dateTime;
    VideoAudioSettings videoAudio = DefaultVideoAudioSettings();
    MotionSettings motion;
    UrlCommandSettings url;
    EXPECT_EQ(CheckSettingsApply(dateTime, videoAudio, motion, url), kNoSettingsActionWarning);
    url.enabled = true;
    EXPECT_EQ(CheckSettingsApply(dateTime, videoAudio, motion, url), 0);
    motion.windowType[2] = kWindowCoordinate;
    motion.window[2] = {0, 0, 10, 10};
    EXPECT_EQ(CheckSettingsApply(dateTime, videoAudio, motion, url), kInvalidWindowWarning);
    url.enabled = false;
    EXPECT_EQ(CheckSettingsApply(dateTime, videoAudio, motion, url), kInvalidWindowWarning);
}

} // namespace
} // namespace quillon
