// The exact request targets of the settings pages, from the builders and from the appliers
// talking to a scripted device.
#include "ScriptedDevice.h"

#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"
#include "settings/DateTimeApplier.h"
#include "settings/DateTimePage.h"
#include "settings/MotionApplier.h"
#include "settings/SettingsWorker.h"
#include "settings/UrlCommandApplier.h"
#include "settings/VideoAudioApplier.h"
#include "settings/VideoCapability.h"
#include "settings/VideoQueries.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::Answer;
using testing::Failure;
using testing::ScriptedDevice;
using Targets = std::vector<std::string>;

// The fragment a default DateTimeSettings produces; every date request shown here ends with it.
constexpr const char* kDaylightDefaults = "&DAYLIGHT_SAVING_CONFIG=0,1,7,1,02:00,7,2,3,5,02:00";
// Shared by both channels. The first entry, N1920x1080, is the base for resolution indexes, and 30
// is the top frame rate.
constexpr const char* kResolutionCaps = "VIDEO_RESOLUTION_CAP='N1920x1080,N1280x720,N720x480'\n";
constexpr const char* kFrameRateCaps = "VIDEO_FPS_CAP='1,2,3,5,6,10,15,30'\n";

// The blocks a test changes and a task over them.
struct Blocks
{
    DateTimeSettings dateTime;
    MotionSettings motion;
    VideoAudioSettings videoAudio;
    UrlCommandSettings url;

    // Copies the four blocks into the task, so changes made after a call do not reach an earlier
    // task. With the default empty channel list, the appliers address channel 1 only, as the
    // expected targets show.
    SettingsTask Task(std::vector<int> channels = {}, std::string firmware = "R2K-T7Q-K3-V2.1.4",
                      bool productLine = false)
    {
        return {"192.168.0.20", firmware, productLine, 7,  std::move(channels),
                dateTime,       motion,   videoAudio,  url};
    }
};

Blocks DefaultBlocks()
{
    SetLanguage(kLanguageEnglish);
    Blocks blocks;
    blocks.videoAudio = DefaultVideoAudioSettings();
    // With an UNLIMITED maximum, the bitrate request also carries VIDEO_BITRATE; a fixed maximum
    // sends only VIDEO_MAX_BITRATE.
    blocks.videoAudio.stream1.maxBitrate = "UNLIMITED";
    blocks.videoAudio.stream2.maxBitrate = "UNLIMITED";
    blocks.videoAudio.audioInSensitivity = "HIGH";
    return blocks;
}

// A device of a platform with an audio code and the default capability lists.
ScriptedDevice DeviceOf(const char* platform, const char* audio)
{
    // Only SYSTEM_INFO and the capability queries of channels 1 and 2 are scripted. The tests rely
    // on other targets being answered as successes.
    ScriptedDevice device;
    device.On("/cgi-bin/cmd/system?SYSTEM_INFO",
              Answer(std::string("Model Name = X\nPlatform = '") + platform + "'\nAudio = " + audio + "\n"));
    device.On("/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP", Answer(kResolutionCaps));
    device.On("/cgi-bin/cmd/system?CHANNEL=2&VIDEO_RESOLUTION_CAP", Answer(kResolutionCaps));
    device.On("/cgi-bin/cmd/system?CHANNEL=1&VIDEO_FPS_CAP", Answer(kFrameRateCaps));
    device.On("/cgi-bin/cmd/system?CHANNEL=2&VIDEO_FPS_CAP", Answer(kFrameRateCaps));
    return device;
}

// The third argument picks the newer comma-list DATE_CONFIG form or the older form with one key
// per field. Both forms carry the same server, interval and zone, and end with the same daylight
// fragment.
TEST(DateTimeTargets, BothDialectsWithTheDaylightSavingRule)
{
    DateTimeSettings block;
    EXPECT_EQ(DaylightSavingFragment(block), kDaylightDefaults);
    const std::string daylight = kDaylightDefaults;
    EXPECT_EQ(DateTimeTarget(block, "+00", true),
              "/cgi-bin/cmd/system?DATE_CONFIG=2,192.168.0.2,3600,+00" + daylight);
    EXPECT_EQ(DateTimeTarget(block, "+00", false),
              "/cgi-bin/cmd/system?DATE_TYPE=2&DATE_SNTP_IP=192.168.0.2&DATE_SNTP_UPDATE=3600" + daylight);
    // Manual time replaces the server fields with the block's date and time and the zone text
    // passed in.
    block.useServer = false;
    EXPECT_EQ(DateTimeTarget(block, "+05:45", true),
              "/cgi-bin/cmd/system?DATE_CONFIG=1,011500002012,00:00:00,+05:45" + daylight);
    EXPECT_EQ(DateTimeTarget(block, "-09:30", false),
              "/cgi-bin/cmd/system?DATE_TYPE=1&DATE_MANUAL_DATE=011500002012&DATE_MANUAL_TIME=00:00:00"
              "&DATE_MANUAL_ZONE=-09:30" +
                  daylight);

    // Day-of-month start, week-of-month end: only the end has its weekday.
    block.daylightSaving = true;
    block.startType = kRuleDayOfMonth;
    block.startMonth = 3;
    block.startDay = 29;
    block.startHour = 1;
    block.endType = kRuleWeekOfMonth;
    block.endMonth = 10;
    block.endDay = 4;
    block.endHour = 23;
    block.endWeekday = 7;
    EXPECT_EQ(DaylightSavingFragment(block), "&DAYLIGHT_SAVING_CONFIG=1,2,3,29,01:00,1,10,4,23:00,7");
}

// '&', ' ' and '#' are percent-encoded as %26, %20 and %23, so typed text cannot start a new key,
// while '.' and '=' pass unchanged.
TEST(DateTimeTargets, TypedServerTextCannotAddCommands)
{
    DateTimeSettings block;
    block.serverIp = "1.2.3.4&X=1 #";
    EXPECT_EQ(DateTimeTarget(block, "+00", true),
              std::string("/cgi-bin/cmd/system?DATE_CONFIG=2,1.2.3.4%26X=1%20%23,3600,+00") +
                  kDaylightDefaults);
}

// Zone index 24 maps to "+05:45" in the zone list.
TEST(DateTimeApplier, TheProbePicksTheDialect)
{
    Blocks blocks = DefaultBlocks();
    blocks.dateTime.timeZone = 24;
    const std::string daylight = kDaylightDefaults;

    ScriptedDevice current;
    current.On(kDateProbeTarget, Answer("DATE_CONFIG='2,0.0.0.0,86400,+00'\n"));
    EXPECT_EQ(ApplyDateTime(blocks.Task(), current), 0);
    EXPECT_EQ(
        current.sent,
        (Targets{kDateProbeTarget, "/cgi-bin/cmd/system?DATE_CONFIG=2,192.168.0.2,3600,+05:45" + daylight}));

    // An error reply, a transport failure and an empty body all fall back to the older form, and
    // the task still succeeds.
    for (const int probeResult :
         {HttpResult::ErrorReply, HttpResult::TransportFailed, HttpResult::EmptyBody}) {
        ScriptedDevice older;
        older.On(kDateProbeTarget, Failure(probeResult));
        EXPECT_EQ(ApplyDateTime(blocks.Task(), older), 0);
        EXPECT_EQ(older.sent.back(),
                  "/cgi-bin/cmd/system?DATE_TYPE=2&DATE_SNTP_IP=192.168.0.2&DATE_SNTP_UPDATE=3600" +
                      daylight);
    }

    // The probe is unscripted and so succeeds, which picks the newer form, and that DATE_CONFIG
    // request is the one refused.
    ScriptedDevice refusing;
    refusing.On("/cgi-bin/cmd/system?DATE_CONFIG=", Failure());
    EXPECT_EQ(ApplyDateTime(blocks.Task(), refusing), TaskStatus::DateTimeFailed);

    // A zone outside the list is not made up: nothing is sent.
    blocks.dateTime.timeZone = 40;
    // The zone is checked before anything is sent, so not even the probe goes out.
    ScriptedDevice untouched;
    EXPECT_EQ(ApplyDateTime(blocks.Task(), untouched), TaskStatus::DateTimeFailed);
    EXPECT_TRUE(untouched.sent.empty());
}

// Thresholds from these cases: 0 gives NONE with no GOP; 1 to 32 gives LOW; 33 to 65 gives MIDDLE;
// 66 and up gives HIGH. MJPEG sends the number itself with no GOP.
TEST(VideoTargets, QualityFragments)
{
    struct Case
    {
        const char* encoder;
        int quality;
        const char* fragment;
    };
    const Case cases[] = {
        {"MJPEG", 80, "&VIDEO_MJPEG_QUALITY=80"},
        {"H264", 0, "&VIDEO_H264_QUALITY=NONE"},
        {"H264", 1, "&VIDEO_H264_QUALITY=LOW&VIDEO_GOP=25"},
        {"H264", 32, "&VIDEO_H264_QUALITY=LOW&VIDEO_GOP=25"},
        {"H264", 33, "&VIDEO_H264_QUALITY=MIDDLE&VIDEO_GOP=25"},
        {"MPEG4", 65, "&VIDEO_MPEG4_QUALITY=MIDDLE&VIDEO_GOP=25"},
        {"MPEG4", 66, "&VIDEO_MPEG4_QUALITY=HIGH&VIDEO_GOP=25"},
        {"H265", 100, "&VIDEO_MPEG4_QUALITY=HIGH&VIDEO_GOP=25"}, // anything but H.264 reads as MPEG-4
    };
    for (const Case& c : cases) {
        StreamSettings stream;
        stream.quality = c.quality;
        stream.gop = 25;
        EXPECT_EQ(BuildQualityQuery(c.encoder, stream), c.fragment) << c.encoder << " " << c.quality;
    }
}

// Traces: a product-line T device turns 6M into 3M, while a non-product T device keeps 6M. On A,
// 3.5M and, as VIDEO_BITRATE, 4.5M become 3M, but 2.5M stays. W turns 5.5M into 3M. D keeps 4.5M.
// Typed '&' is escaped.
TEST(VideoTargets, BitRatesAreCappedForSomeDevices)
{
    Blocks blocks = DefaultBlocks();
    struct Case
    {
        const char* maxBitrate;
        const char* bitrate;
        bool productLine;
        char platform;
        const char* fragment;
    };
    const Case cases[] = {
        {"6M", "2M", true, 'T', "&VIDEO_MAX_BITRATE=3M"},
        {"6M", "2M", false, 'T', "&VIDEO_MAX_BITRATE=6M"},
        {"3.5M", "2M", false, 'A', "&VIDEO_MAX_BITRATE=3M"},
        {"5.5M", "2M", false, 'W', "&VIDEO_MAX_BITRATE=3M"},
        {"3M", "2M", true, 'K', "&VIDEO_MAX_BITRATE=3M"},
        {"2.5M", "2M", true, 'A', "&VIDEO_MAX_BITRATE=2.5M"},
        {"UNLIMITED", "4.5M", false, 'A', "&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=3M"},
        {"UNLIMITED", "4.5M", false, 'D', "&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=4.5M"},
        {"UNLIMITED", "750K", true, 'T', "&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=750K"},
        {"1M&X=1", "2M", false, 'T', "&VIDEO_MAX_BITRATE=1M%26X=1"},
    };
    for (const Case& c : cases) {
        StreamSettings stream;
        stream.maxBitrate = c.maxBitrate;
        stream.bitrate = c.bitrate;
        EXPECT_EQ(BuildBitrateQuery(stream, blocks.Task({}, "R2K", c.productLine), c.platform), c.fragment)
            << c.maxBitrate << " " << c.bitrate << " " << c.platform;
    }
    // The W form has only VIDEO_BITRATE, with the same 3M ceiling: 6M becomes 3M, and 2M is kept.
    StreamSettings w;
    w.bitrate = "6M";
    EXPECT_EQ(BuildWBitrateQuery(w), "&VIDEO_BITRATE=3M");
    w.bitrate = "2M";
    EXPECT_EQ(BuildWBitrateQuery(w), "&VIDEO_BITRATE=2M");
}

// The entry is the quoted text up to its first comma; no quotes or empty quotes give nullopt.
TEST(VideoTargets, ResolutionFromTheCapabilityList)
{
    EXPECT_EQ(FirstCapabilityEntry(kResolutionCaps), "N1920x1080");
    EXPECT_EQ(FirstCapabilityEntry("VIDEO_RESOLUTION_CAP='P1280x720'"), "P1280x720");
    EXPECT_EQ(FirstCapabilityEntry("nothing quoted"), std::nullopt);
    EXPECT_EQ(FirstCapabilityEntry("X=''"), std::nullopt);
    struct Case
    {
        const char* first;
        int index;
        const char* resolution;
    };
    // The first entry's N or P prefix picks the list, so index 3 is 720x480 for N and 720x576 for
    // P. Index 0 returns the first entry as given. For the N list, index 9 and -1 give an empty
    // string.
    const Case cases[] = {
        {"N1920x1080", 0, "N1920x1080"}, {"P1280x720", 0, "P1280x720"}, {"N1920x1080", 3, "N720x480"},
        {"P1920x1080", 3, "P720x576"},   {"P1920x1080", 7, "P176x144"}, {"N1920x1080", 8, "N160x112"},
        {"N1920x1080", 9, ""},           {"N1920x1080", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolutionForIndex(c.first, c.index), c.resolution) << c.first << " " << c.index;
}

// The target is the list maximum divided by the divisor, then the nearest listed rate. Trace for
// 4: 30/4 = 7.5, which is 1.5 from 6 and 2.5 from 10, so 6.
TEST(VideoTargets, FrameRateNearestTheDividedMaximum)
{
    const std::vector<int> list = FrameRateList(kFrameRateCaps);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 5, 6, 10, 15, 30}));
    EXPECT_EQ(FrameRateForDivisor(list, 0), 30);
    EXPECT_EQ(FrameRateForDivisor(list, 2), 15);
    EXPECT_EQ(FrameRateForDivisor(list, 4), 6);       // 7.5 lies between 6 and 10; 24 is nearer 30 than 40
    // 30/4 = 7.5 is 1.5 from both 6 and 9.
    EXPECT_EQ(FrameRateForDivisor({6, 9, 30}, 4), 6); // a tie takes the lower
    EXPECT_EQ(FrameRateForDivisor({25}, 2), 25);      // nothing below: the one above
    EXPECT_EQ(FrameRateForDivisor({}, 2), std::nullopt);
    EXPECT_TRUE(FrameRateList("no list").empty());
    // Empty entries between commas are skipped rather than read as zero.
    EXPECT_EQ(FrameRateList("VIDEO_FPS_CAP='5,,25'"), (std::vector<int>{5, 25}));
}

// Firmware R2K-260 with dual stream on platform T sends the full sequence for each channel: audio
// flag, audio levels, stream mode, encoder, resolution query and value, frame-rate query and
// value, quality, and bitrate.
TEST(VideoAudioApplier, PlatformTWithDualStreamFirmwareSendsBothStreams)
{
    Blocks blocks = DefaultBlocks();
    blocks.videoAudio.dualStream = true;
    blocks.videoAudio.audioEnabled = true;
    blocks.videoAudio.stream1.frameRate = 1; // Half
    blocks.videoAudio.stream2.encoder = "MJPEG";
    blocks.videoAudio.stream2.resolution = 5;
    blocks.videoAudio.stream2.frameRate = 2; // Quarter
    blocks.videoAudio.stream2.quality = 40;
    ScriptedDevice device = DeviceOf("T", "1");
    EXPECT_EQ(ApplyVideoAudio(blocks.Task({}, "R2K-260-K3-V1.0"), device), 0);
    // Stream 2's resolution 5 resolves to N352x240 from the N1920x1080 base. Its frame rate 2
    // gives 6, the nearest to 30/4 = 7.5.
    const Targets expected = {
        "/cgi-bin/cmd/system?SYSTEM_INFO",
        "/cgi-bin/cmd/system?CHANNEL=1&V2_AUDIO_ENABLED=1",
        "/cgi-bin/cmd/system?CHANNEL=1&AUDIO_IN_SENSITIVITY=HIGH&AUDIO_OUT_VOLUME=84",
        "/cgi-bin/cmd/encoder?VIDEO_STREAM=DUAL",
        "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=H264",
        "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP",
        "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=N1920x1080",
        "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_FPS_CAP",
        "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM=15",
        "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_H264_QUALITY=NONE",
        "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=2M",
        "/cgi-bin/cmd/system?CHANNEL=2&V2_AUDIO_ENABLED=1",
        "/cgi-bin/cmd/system?CHANNEL=2&AUDIO_IN_SENSITIVITY=HIGH&AUDIO_OUT_VOLUME=84",
        "/cgi-bin/cmd/encoder?VIDEO_STREAM=DUAL",
        "/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_ENCODER=MJPEG",
        "/cgi-bin/cmd/system?CHANNEL=2&VIDEO_RESOLUTION_CAP",
        "/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_RESOLUTION=N352x240",
        "/cgi-bin/cmd/system?CHANNEL=2&VIDEO_FPS_CAP",
        "/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_FPS_NUM=6",
        "/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_MJPEG_QUALITY=40",
        "/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=2M",
    };
    EXPECT_EQ(device.sent, expected);

    // Other firmware gets stream 1 only.
    ScriptedDevice single = DeviceOf("T", "1");
    EXPECT_EQ(ApplyVideoAudio(blocks.Task({}, "R2K-262-K3"), single), 0);
    // SYSTEM_INFO plus the ten stream-1 targets; the dual run above adds ten more for channel 2,
    // giving 21.
    EXPECT_EQ(single.sent.size(), 11u);
}

// Audio code 0 sends no audio requests. On K, the frame rate is sent without a VIDEO_FPS_CAP
// query, and quality 70 gives HIGH with GOP 30.
TEST(VideoAudioApplier, PlatformKSendsEncoderAndResolutionTogether)
{
    Blocks blocks = DefaultBlocks();
    blocks.videoAudio.stream1.resolution = 2;
    blocks.videoAudio.stream1.frameRate = 3;
    blocks.videoAudio.stream1.quality = 70;
    blocks.videoAudio.stream1.gop = 30;
    ScriptedDevice device = DeviceOf("K", "0");
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), device), 0);
    EXPECT_EQ(device.sent, (Targets{
                               "/cgi-bin/cmd/system?SYSTEM_INFO",
                               "/cgi-bin/cmd/encoder?VIDEO_STREAM=SINGLE",
                               "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=H264&VIDEO_RESOLUTION=N1280x720",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM=2",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_H264_QUALITY=HIGH&VIDEO_GOP=30",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=2M",
                           }));

    // A refused stream request is a resolution failure on K, and ends the stream.
    ScriptedDevice refusing = DeviceOf("K", "0");
    // A refused stream mode stops the task right after SYSTEM_INFO and VIDEO_STREAM, before any
    // capability query.
    refusing.On("/cgi-bin/cmd/encoder?VIDEO_STREAM", Failure());
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), refusing), TaskStatus::ResolutionFailed);
    EXPECT_EQ(refusing.sent.size(), 2u);
}

// From these cases: A turns H264 into MPEG4 but keeps MJPEG; D and E turn MPEG4 into H264; B keeps
// what it gets; W always sends MPEG4.
TEST(VideoAudioApplier, PlatformsAdjustTheEncoder)
{
    struct Case
    {
        const char* platform;
        const char* encoder;
        const char* sent;
    };
    const Case cases[] = {
        {"A", "H264", "MPEG4"},  {"A", "MJPEG", "MJPEG"}, {"D", "MPEG4", "H264"},  {"E", "MPEG4", "H264"},
        {"B", "MPEG4", "MPEG4"}, {"W", "H264", "MPEG4"},  {"W", "MJPEG", "MPEG4"},
    };
    for (const Case& c : cases) {
        Blocks blocks = DefaultBlocks();
        blocks.videoAudio.stream1.encoder = c.encoder;
        ScriptedDevice device = DeviceOf(c.platform, "0");
        EXPECT_EQ(ApplyVideoAudio(blocks.Task(), device), 0);
        // For these platforms with audio code 0, no stream-mode request is sent, so the encoder is
        // the second target.
        EXPECT_EQ(device.sent.at(1), std::string("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=") + c.sent)
            << c.platform << " " << c.encoder;
    }
}

// W sends the audio flag without the sensitivity and volume request, skips quality, and sends only
// its own VIDEO_BITRATE: 5M capped to 3M.
TEST(VideoAudioApplier, PlatformWGetsNoSensitivityNoQualityAndItsOwnBitRate)
{
    Blocks blocks = DefaultBlocks();
    blocks.videoAudio.stream1.maxBitrate = "6M";
    blocks.videoAudio.stream1.bitrate = "5M";
    ScriptedDevice device = DeviceOf("W", "1");
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), device), 0);
    EXPECT_EQ(device.sent, (Targets{
                               "/cgi-bin/cmd/system?SYSTEM_INFO",
                               "/cgi-bin/cmd/system?CHANNEL=1&V2_AUDIO_ENABLED=0",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=MPEG4",
                               "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=N1920x1080",
                               "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_FPS_CAP",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM=30",
                               "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_BITRATE=3M",
                           }));
}

// With audio present, an unknown platform fails before any setting is sent.
TEST(VideoAudioApplier, UnknownPlatformWithAudioIsRefusedAtOnce)
{
    Blocks blocks = DefaultBlocks();
    ScriptedDevice unknown = DeviceOf("Z", "1");
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), unknown), TaskStatus::AudioFailed);
    EXPECT_EQ(unknown.sent, (Targets{"/cgi-bin/cmd/system?SYSTEM_INFO"}));

    ScriptedDevice silent;
    // A SYSTEM_INFO that cannot be read is treated like an unknown platform with audio.
    silent.On("/cgi-bin/cmd/system?SYSTEM_INFO", Failure(HttpResult::TransportFailed));
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), silent), TaskStatus::AudioFailed);
    EXPECT_EQ(silent.sent.size(), 1u);

    // Without audio an unknown platform is served with no adjustment.
    ScriptedDevice mute = DeviceOf("Z", "0");
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), mute), 0);
    EXPECT_EQ(mute.sent.at(1), "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=H264");
}

// Firmware R2K-480 is not a dual-stream version here, so only the stream-1 requests go out, once
// per channel in the list. No channel-2 stream request appears.
TEST(VideoAudioApplier, EveryChannelRowGetsStreamOne)
{
    Blocks blocks = DefaultBlocks();
    blocks.videoAudio.dualStream = true;
    ScriptedDevice device = DeviceOf("B", "0");
    // DeviceOf scripts only channels 1 and 2, so the capability answers for channels 3 and 4 are
    // added here.
    for (const int channel : {3, 4})
        for (const char* key : {"VIDEO_RESOLUTION_CAP", "VIDEO_FPS_CAP"})
            device.On("/cgi-bin/cmd/system?CHANNEL=" + std::to_string(channel) + "&" + key,
                      Answer(std::string(key) == "VIDEO_FPS_CAP" ? kFrameRateCaps : kResolutionCaps));
    EXPECT_EQ(ApplyVideoAudio(blocks.Task({1, 3, 4}, "R2K-480-K3"), device), 0);
    std::vector<std::string> encoders;
    for (const std::string& target : device.sent)
        if (target.find("VIDEO_ENCODER=") != std::string::npos)
            encoders.push_back(target);
    EXPECT_EQ(encoders, (Targets{"/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=H264",
                                 "/cgi-bin/cmd/encoder?CHANNEL=3&VIDEO_ENCODER=H264",
                                 "/cgi-bin/cmd/encoder?CHANNEL=4&VIDEO_ENCODER=H264"}));
}

TEST(VideoAudioApplier, BusyCapabilityQueriesAreAskedAgain)
{
    Blocks blocks = DefaultBlocks();
    ScriptedDevice device = DeviceOf("B", "0");
    // Replies are used in order. Each "Error" answer counts as busy and is asked again after a
    // pause, so two errors give two pauses.
    device.On("/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP",
              std::vector<HttpReply>{Answer("Error\n"), Answer("Error\n"), Answer(kResolutionCaps)});
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), device), 0);
    EXPECT_EQ(device.pauses, 2);
    // Trace: SYSTEM_INFO, encoder, then three resolution-capability queries, so the resolution
    // request is at index 5.
    EXPECT_EQ(device.sent.at(5), "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=N1920x1080");

    // Still busy after ten repeats: the resolution is unknown and goes empty; the device decides.
    ScriptedDevice busy = DeviceOf("B", "0");
    // A quoted 'Error' entry also counts as busy.
    busy.On("/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP", Answer("VIDEO_RESOLUTION_CAP='Error'\n"));
    busy.On("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=", Failure());
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), busy), TaskStatus::ResolutionFailed);
    // kCapabilityRepeats pauses means the first query plus that many repeats.
    EXPECT_EQ(busy.pauses, kCapabilityRepeats);
    EXPECT_EQ(
        std::count(busy.sent.begin(), busy.sent.end(), "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP"),
        kCapabilityRepeats + 1);
    EXPECT_EQ(busy.sent.back(), "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=");

    // No frame-rate list: no frame rate is made up, and nothing later is sent.
    ScriptedDevice noList = DeviceOf("B", "0");
    // The frame-rate query failing stops the stream before any VIDEO_FPS_NUM is sent.
    noList.On("/cgi-bin/cmd/system?CHANNEL=1&VIDEO_FPS_CAP", Failure());
    EXPECT_EQ(ApplyVideoAudio(blocks.Task(), noList), TaskStatus::FrameRateFailed);
    EXPECT_EQ(noList.sent.back(), "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_FPS_CAP");
}

// Platform T with audio reaches every step, so each prefix below tests one step. The check below
// asserts that the last target sent starts with the refused prefix, so nothing follows a failure.
TEST(VideoAudioApplier, FirstFailureEndsTheStreamWithItsStatus)
{
    struct Case
    {
        const char* refused;
        int status;
    };
    // The '=' in the resolution prefix keeps the VIDEO_RESOLUTION_CAP query from matching, so only
    // the resolution request itself is refused. VIDEO_H264 is the quality request, because the
    // default encoder is H264.
    const Case cases[] = {
        {"/cgi-bin/cmd/system?CHANNEL=1&V2_AUDIO_ENABLED", TaskStatus::AudioFailed},
        {"/cgi-bin/cmd/system?CHANNEL=1&AUDIO_IN", TaskStatus::AudioFailed},
        {"/cgi-bin/cmd/encoder?VIDEO_STREAM", TaskStatus::StreamFailed},
        {"/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER", TaskStatus::EncoderFailed},
        {"/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=", TaskStatus::ResolutionFailed},
        {"/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM", TaskStatus::FrameRateFailed},
        {"/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_H264", TaskStatus::QualityFailed},
        {"/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_MAX", TaskStatus::BitrateFailed},
    };
    for (const Case& c : cases) {
        Blocks blocks = DefaultBlocks();
        ScriptedDevice device = DeviceOf("T", "1");
        device.On(c.refused, Failure());
        EXPECT_EQ(ApplyVideoAudio(blocks.Task(), device), c.status) << c.refused;
        EXPECT_EQ(device.sent.back().rfind(c.refused, 0), 0u) << c.refused << ": " << device.sent.back();
    }
}

// Regions are numbered from 1. A full-image region takes the full rectangle, a keep-current region
// takes the device's window, and a coordinate region takes the block's window and sensitivity.
TEST(MotionTargets, RegionItemsByWindowType)
{
    MotionSettings block;
    block.regionEnabled = {true, false, true};
    block.windowType = {kWindowFullImage, kWindowKeepCurrent, kWindowCoordinate};
    block.window[2] = {10, 20, 300, 200};
    block.sensitivity[2] = 55;
    const MotionRect full{0, 0, 1279, 719};
    MotionWindows current;
    current[1] = {5, 5, 100, 100};
    EXPECT_EQ(BuildRegionConfig(full, current, block, 1), "MOTION_CONFIG=1,1,0,0,1279,719,70,1,10");
    EXPECT_EQ(BuildRegionConfig(full, current, block, 2),
              "MOTION_CONFIG=2,0,0,0,0,0,70,1,10"); // off: not the device's
    EXPECT_EQ(BuildRegionConfig(full, current, block, 3), "MOTION_CONFIG=3,1,10,20,300,200,55,1,10");
    block.regionEnabled[1] = true;
    EXPECT_EQ(BuildRegionConfig(full, current, block, 2), "MOTION_CONFIG=2,1,5,5,100,100,70,1,10");
    block.regionEnabled[0] = false;
    // A disabled full-image region still sends the full rectangle, with its enable flag 0.
    EXPECT_EQ(BuildRegionConfig(full, current, block, 1), "MOTION_CONFIG=1,0,0,0,1279,719,70,1,10");
    block.windowType[0] = 7;
    // An unknown window type sends all-zero coordinates.
    EXPECT_EQ(BuildRegionConfig(full, current, block, 1), "MOTION_CONFIG=1,0,0,0,0,0,70,1,10");
}

// The full image is 0,0 to width-1,height-1: N1280x720 gives 1279,719. An empty size, a zero width
// or a negative width gives nullopt.
TEST(MotionTargets, RepliesAreRead)
{
    EXPECT_EQ(FullImageOf("VIDEO_RESOLUTION='N1280x720'\n"), (MotionRect{0, 0, 1279, 719}));
    EXPECT_EQ(FullImageOf("VIDEO_RESOLUTION=''\n"), std::nullopt);
    EXPECT_EQ(FullImageOf("VIDEO_RESOLUTION='N0x720'\n"), std::nullopt);
    EXPECT_EQ(FullImageOf("VIDEO_RESOLUTION='N-2147483648x720'\n"), std::nullopt);
    const MotionWindows windows = CurrentWindowsOf("MOTION_CONFIG='1,1,1,2,3,4,70,1,10'\n"
                                                   "MOTION_CONFIG='2,0,5,6,7,8,70,1,10'\n"
                                                   "MOTION_CONFIG='3,1,9,10,11,12,70,1,10'\n");
    EXPECT_EQ(windows, (MotionWindows{MotionRect{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
    // When region 2's line is missing, only region 1 is read. The region-3 line is not used, and
    // later regions stay default.
    EXPECT_EQ(
        CurrentWindowsOf("MOTION_CONFIG='1,1,1,2,3,4,70,1,10'\nMOTION_CONFIG='3,1,9,10,11,12,70,1,10'\n"),
        (MotionWindows{MotionRect{1, 2, 3, 4}, {}, {}}));
    EXPECT_EQ(CurrentWindowsOf("ERROR: unknown"), MotionWindows{});
}

// Order: SYSTEM_INFO, the resolution query, the current windows query, then all three regions in
// one request. Disabled coordinate regions go out as zeros.
TEST(MotionApplier, TheExampleRequestAndThePirDetector)
{
    Blocks blocks = DefaultBlocks();
    blocks.motion.regionEnabled = {true, false, false};
    blocks.motion.windowType = {kWindowFullImage, kWindowCoordinate, kWindowCoordinate};
    ScriptedDevice device;
    device.On("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION", Answer("VIDEO_RESOLUTION='N1280x720'\n"));
    EXPECT_EQ(ApplyMotion(blocks.Task(), device), 0);
    EXPECT_EQ(device.sent,
              (Targets{"/cgi-bin/cmd/system?SYSTEM_INFO", "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION",
                       "/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG",
                       "/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG=1,1,0,0,1279,719,70,1,10"
                       "&MOTION_CONFIG=2,0,0,0,0,0,70,1,10&MOTION_CONFIG=3,0,0,0,0,0,70,1,10"}));

    blocks.motion.pirSensitivity = 40;
    ScriptedDevice pir;
    // MD_SENSOR = 1 in SYSTEM_INFO appends PIR_MD_CONFIG with the block's PIR sensitivity;
    // P640x480 gives 639,479.
    pir.On("/cgi-bin/cmd/system?SYSTEM_INFO", Answer("MD_SENSOR = 1\n"));
    pir.On("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION", Answer("VIDEO_RESOLUTION='P640x480'\n"));
    EXPECT_EQ(ApplyMotion(blocks.Task(), pir), 0);
    EXPECT_EQ(pir.sent.back(), "/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG=1,1,0,0,639,479,70,1,10"
                               "&MOTION_CONFIG=2,0,0,0,0,0,70,1,10&MOTION_CONFIG=3,0,0,0,0,0,70,1,10"
                               "&PIR_MD_CONFIG=0,40,1");
}

TEST(MotionApplier, DevicesThatCannotTakeWindowsGetNoMotionRequest)
{
    Blocks blocks = DefaultBlocks();
    ScriptedDevice eptz;
    // An EPTZ streaming mode fails the task after SYSTEM_INFO alone.
    eptz.On("/cgi-bin/cmd/system?SYSTEM_INFO", Answer("STREAMING MODE = EPTZ Stream\n"));
    EXPECT_EQ(ApplyMotion(blocks.Task(), eptz), TaskStatus::MotionFailed);
    EXPECT_EQ(eptz.sent.size(), 1u);

    ScriptedDevice noResolution;
    noResolution.On("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION", Failure());
    EXPECT_EQ(ApplyMotion(blocks.Task(), noResolution), TaskStatus::MotionFailed);
    EXPECT_EQ(noResolution.sent.size(), 2u);

    ScriptedDevice oddResolution;
    // An unreadable resolution fails like a refused query: two targets and no motion request.
    oddResolution.On("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION", Answer("VIDEO_RESOLUTION='auto'\n"));
    EXPECT_EQ(ApplyMotion(blocks.Task(), oddResolution), TaskStatus::MotionFailed);
    EXPECT_EQ(oddResolution.sent.size(), 2u);

    // Channel by channel, stopping at the first failure.
    ScriptedDevice encoder;
    // One prefix answers the resolution query of every channel; the channel-2 motion request is
    // then refused, and channel 3 is never reached.
    encoder.On("/cgi-bin/cmd/encoder?CHANNEL=", Answer("VIDEO_RESOLUTION='N704x480'\n"));
    encoder.On("/cgi-bin/cmd/encoder?CHANNEL=2&MOTION_CONFIG=", Failure());
    EXPECT_EQ(ApplyMotion(blocks.Task({1, 2, 3}), encoder), TaskStatus::MotionFailed);
    EXPECT_EQ(encoder.sent.back().rfind("/cgi-bin/cmd/encoder?CHANNEL=2&MOTION_CONFIG=1,", 0), 0u);
}

TEST(UrlCommandTargets, CommandsAreSentAsTyped)
{
    struct Case
    {
        int cgiIndex;
        const char* commands;
        const char* target;
    };
    // Cases: index 0 targets system and 1 or 2 target encoder; '&', '=' and '%' are kept as typed;
    // an empty command leaves a bare '?'. Space, '#', CR and LF are encoded as %20, %23, %0D and
    // %0A.
    const Case cases[] = {
        {0, "FACTORY_DEFAULT", "/cgi-bin/cmd/system?FACTORY_DEFAULT"},
        {1, "VIDEO_SATURATION=80", "/cgi-bin/cmd/encoder?VIDEO_SATURATION=80"},
        {0, "", "/cgi-bin/cmd/system?"},
        {2, "A=1&B=50%", "/cgi-bin/cmd/encoder?A=1&B=50%"},
        {0, "NAME=Front door#2\r\n", "/cgi-bin/cmd/system?NAME=Front%20door%232%0D%0A"},
    };
    for (const Case& c : cases) {
        UrlCommandSettings block;
        block.cgiIndex = c.cgiIndex;
        block.commands = c.commands;
        EXPECT_EQ(UrlCommandTarget(block), c.target);
    }
}

TEST(SettingsWorker, PagesInDeviceOrderUntilTheFirstFailure)
{
    Blocks blocks = DefaultBlocks();
    ScriptedDevice nothing;
    // With every page disabled, nothing is sent and the result is still success.
    EXPECT_EQ(ApplySettingsPages(blocks.Task(), nothing), TaskStatus::SettingsSuccess);
    EXPECT_TRUE(nothing.sent.empty());

    blocks.dateTime.enabled = blocks.videoAudio.enabled = blocks.motion.enabled = blocks.url.enabled = true;
    blocks.url.commands = "VIDEO_SATURATION=80";
    ScriptedDevice all = DeviceOf("B", "0");
    all.On("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION", Answer("VIDEO_RESOLUTION='N1280x720'\n"));
    EXPECT_EQ(ApplySettingsPages(blocks.Task(), all), TaskStatus::SettingsSuccess);
    // Index of the first target that starts with the prefix, or the count of targets when none
    // does.
    const auto position = [&](const std::string& prefix) {
        return std::find_if(all.sent.begin(), all.sent.end(),
                            [&](const std::string& target) { return target.rfind(prefix, 0) == 0; }) -
               all.sent.begin();
    };
    // The date page runs before video, video's last request comes before motion, and the URL
    // command is sent last.
    EXPECT_LT(position("/cgi-bin/cmd/system?DATE_CONFIG="),
              position("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER"));
    EXPECT_LT(position("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_MAX"),
              position("/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG="));
    EXPECT_EQ(all.sent.back(), "/cgi-bin/cmd/system?VIDEO_SATURATION=80");

    ScriptedDevice dateFails;
    dateFails.On("/cgi-bin/cmd/system?DATE_", Failure());
    EXPECT_EQ(ApplySettingsPages(blocks.Task(), dateFails), TaskStatus::DateTimeFailed);
    EXPECT_EQ(dateFails.sent.size(), 2u); // the probe and the date request, nothing later
}

} // namespace
} // namespace quillon
