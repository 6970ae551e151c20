// Device settings against simulated devices in a lab: one batch with all four pages over a
// camera, a three-channel encoder and a W-platform camera, compared with the targets each
// device received; a date/time failure that stops only its own device's later pages.
#include "support/CompressedClock.h"
#include "support/SearchedLab.h"

#include "app/IniFile.h"
#include "devices/TaskStatus.h"
#include "settings/DateTimePage.h"
#include "settings/MotionPage.h"
#include "settings/SettingsApplyCheck.h"
#include "settings/SettingsWorker.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace quillon {
namespace {

using nlohmann::json;
using Targets = std::vector<std::string>;

// The seeded windows: window 2 of every channel is where "keep current settings" finds it.
constexpr const char* kSeededWindows = "1,0,0,0,0,0,70,1,10;2,1,8,8,300,200,70,1,10;3,0,0,0,0,0,70,1,10";

// Builds a devsim device from a kind, address and MAC, seeded with a firmware string and two CGI
// values. The knobs override fields one by one, except "cgi", which is merged key by key, so a
// test can add or null one CGI value (as .24 does with DAYLIGHT_SAVING_CONFIG) and keep the seeded
// saturation and motion windows.
json Device(const char* kind, const char* address, const char* mac, json knobs)
{
    json device = {{"kind", kind},
                   {"address", address},
                   {"mac", mac},
                   {"firmware", "R2K-T7Q-K3-V2.1.4"},
                   {"cgi", {{"VIDEO_SATURATION", "50"}, {"MOTION_CONFIG", kSeededWindows}}}};
    // Assigning "cgi" outright would drop VIDEO_SATURATION and MOTION_CONFIG, which the URL page
    // and the "keep current" window read back. Every other knob replaces its field, firmware
    // included.
    for (auto& [key, value] : knobs.items()) {
        if (key == "cgi")
            device["cgi"].update(value);
        else
            device[key] = value;
    }
    return device;
}

// The targets each device answered after authentication, in order, from devsim's request log.
std::map<std::string, Targets> TargetsByAddress(const std::string& log)
{
    // Only requests answered with status 200 match, so authentication challenges and refused
    // requests are left out. Group 1 is the address without its port; group 2 is the target with
    // its query.
    static const std::regex line(R"(devsim: http devices\[\d+\] ([0-9.]+):\d+ GET (\S+) -> 200 )");
    // The map keys are addresses, and each address keeps its targets in log order. An address with
    // no answered request gets no entry, so at() on it throws std::out_of_range.
    std::map<std::string, Targets> targets;
    std::istringstream lines(log);
    // A log with no matching line gives an empty map.
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line))
            targets[match[1]].push_back(match[2]);
    }
    return targets;
}

// The four page settings below are shared by every device of a batch. A test fills them before
// Apply, and MakeSettingsTask reads them when it makes each task.
class SettingsInLab : public testing::SearchedLab
{
protected:
    // devsim logs every target it takes, which the tests compare.
    void StartLab(const json& devices, std::size_t rows) { SearchedLab::StartLab(devices, rows, true); }

    // One worker per device, as the task frame starts them; tasks are made on this thread,
    // which serves the list.
    void Apply(const std::vector<std::string>& addresses)
    {
        // The workers' waits run through this clock, compressed by a factor of 30.
        testing::CompressedClock clock(30);
        // One sink shared by all workers. It and the clock are declared before the threads and are
        // joined below before they go out of scope, so the workers never outlive what they capture
        // by reference.
        StatusSink status(rig->ui, rig->owner);
        WorkerThreads task;
        for (const std::string& address : addresses) {
            // The task reads the row and the four pages here on the test thread, which serves the
            // list. The worker gets its own copy, so the list is not read from the worker threads
            // for it.
            const SettingsTask work =
                MakeSettingsTask(rig->owner.List(), Row(address), dateTime, motion, videoAudio, url);
            // work is captured by value because the loop's copy is gone by the next turn. clock,
            // status and rig are captured by reference.
            task.Start([&, work] {
                // Each worker builds its requests on its own thread, bound to its device's
                // address, so devices are asked in parallel and a failure stays with its device.
                DeviceSettingsRequests requests(rig->access, clock, work.address);
                SettingsWorker(work, requests, status);
            });
        }
        // The test thread serves rig->ui while it waits, so the status reports the workers send
        // are handled during the batch. A batch still running after 60 s ends the test as a
        // failure.
        ASSERT_TRUE(rig->ServeUntil([&] { return task.AllEnded(); }, std::chrono::seconds(60)));
        // Every worker has ended, so joining here does not block the served list.
        task.JoinAll();
    }

    // Each page starts from its type's defaults until a test sets it.
    DateTimeSettings dateTime;
    MotionSettings motion;
    // Unlike the other three pages, this one starts from DefaultVideoAudioSettings.
    VideoAudioSettings videoAudio = DefaultVideoAudioSettings();
    UrlCommandSettings url;
};

// One batch, one worker per device. The fleet log then shows what each device received, shaped by
// its dialect, platform, audio, channels and sensors.
TEST_F(SettingsInLab, OneBatchOfAllFourPagesReachesEachDeviceInItsOwnWay)
{
    // 4 + 3 rows: one row for each device plus the encoder's three channel rows.
    StartLab(json::array({
                 Device("camera", "192.168.0.21", "00:1A:2B:00:02:21",
                        {{"serial2", "VRC-0021"},
                         {"date_dialect", "current"},
                         {"system_info", {"Platform = T", "Audio = 1", "MD_SENSOR = 1"}}}),
                 Device("encoder", "192.168.0.22", "00:1A:2B:00:02:22",
                        {{"firmware", "R5K-110-K3-V3.0.2"},
                         {"channels", 3},
                         {"date_dialect", "older"},
                         {"capability_busy", 2},
                         {"system_info", {"Platform = 'B'", "Audio = 0"}}}),
                 Device("camera", "192.168.0.23", "00:1A:2B:00:02:23",
                        {{"system_info", {"Platform = W", "Audio = 1"}}}),
                 Device("camera", "192.168.0.24", "00:1A:2B:00:02:24",
                        {{"system_info", {"Platform = T", "Audio = 0"}},
                         {"cgi", {{"DAYLIGHT_SAVING_CONFIG", nullptr}}}}), // refuses the date request
             }),
             4 + 3);
    // With useServer false, the first DATE_CONFIG field is 1. In the command-line test, a server
    // recipe gives 2 followed by the server address and sync interval.
    dateTime.enabled = true;
    dateTime.useServer = false;
    // This makes the first DAYLIGHT_SAVING_CONFIG field 1. The command-line recipe leaves it off
    // and sends 0 with the same rule.
    dateTime.daylightSaving = true;
    dateTime.year = 2026;
    dateTime.month = 12;
    dateTime.day = 12;
    dateTime.hour = 22;
    dateTime.minute = 15;
    dateTime.timeZone = 24;
    videoAudio.enabled = true;
    videoAudio.audioEnabled = true;
    videoAudio.audioInSensitivity = "HIGH";
    // Only the encoder is sent 6M. The platform T camera gets VIDEO_MAX_BITRATE=3M, and platform W
    // gets VIDEO_BITRATE=2M instead.
    videoAudio.stream1.maxBitrate = "6M";
    // Every device is sent this as VIDEO_RESOLUTION=N1280x720.
    videoAudio.stream1.resolution = 2; // 720P
    // Half reaches every device as VIDEO_FPS_NUM=15.
    videoAudio.stream1.frameRate = 1;  // Half
    motion.enabled = true;
    // The three window types give three MOTION_CONFIG values. Window 1 spans the whole 1280x720
    // image as 0,0,1279,719. Window 2 keeps the seeded 8,8,300,200 but is now enabled. Window 3
    // takes window[2] as 10,10,200,100.
    motion.regionEnabled = {true, true, true};
    motion.windowType = {kWindowFullImage, kWindowKeepCurrent, kWindowCoordinate};
    motion.window[2] = {10, 10, 200, 100};
    // Only .21 reports MD_SENSOR = 1, so only it is sent PIR_MD_CONFIG=1,60,5. The same motion
    // request to the other devices has no PIR part.
    motion.pirEnabled = true;
    motion.pirSensitivity = 60;
    motion.pirTimer = 5;
    url.enabled = true;
    // cgiIndex 1 sends the command to /cgi-bin/cmd/encoder. The recipe's CGI=0 in the command-line
    // test sends it to /cgi-bin/cmd/system.
    url.cgiIndex = 1;
    url.commands = "VIDEO_SATURATION=80";

    // All four run in one batch. The .24 failure must not keep the other three from finishing
    // their pages.
    Apply({"192.168.0.21", "192.168.0.22", "192.168.0.23", "192.168.0.24"});

    using namespace TaskStatus;
    EXPECT_EQ(history[Row("192.168.0.21")], (std::vector<int>{Processing, SettingsSuccess}));
    EXPECT_EQ(history[Row("192.168.0.22")], (std::vector<int>{Processing, SettingsSuccess}));
    EXPECT_EQ(history[Row("192.168.0.23")], (std::vector<int>{Processing, SettingsSuccess}));
    // Refusing the date request ends .24 with DateTimeFailed straight after Processing, with no
    // SettingsSuccess.
    EXPECT_EQ(history[Row("192.168.0.24")], (std::vector<int>{Processing, TaskStatus::DateTimeFailed}));

    const std::string daylight = "&DAYLIGHT_SAVING_CONFIG=1,1,7,1,02:00,7,2,3,5,02:00";
    const std::string windows =
        "&MOTION_CONFIG=1,1,0,0,1279,719,70,1,10&MOTION_CONFIG=2,1,8,8,300,200,70,1,10"
        "&MOTION_CONFIG=3,1,10,10,200,100,70,1,10";
    // The log is read after Apply has joined every worker, so it holds every request of the batch.
    const std::map<std::string, Targets> received = TargetsByAddress(lab->FleetLog());
    // The camera: current dialect, platform T with audio, a capped product line, a PIR sensor.
    EXPECT_EQ(received.at("192.168.0.21"),
              (Targets{
                  "/cgi-bin/cmd/system?DATE_CONFIG",
                  "/cgi-bin/cmd/system?DATE_CONFIG=1,121200002026,22:15:00,+05:45" + daylight,
                  "/cgi-bin/cmd/system?SYSTEM_INFO",
                  "/cgi-bin/cmd/system?CHANNEL=1&V2_AUDIO_ENABLED=1",
                  "/cgi-bin/cmd/system?CHANNEL=1&AUDIO_IN_SENSITIVITY=HIGH&AUDIO_OUT_VOLUME=84",
                  "/cgi-bin/cmd/encoder?VIDEO_STREAM=SINGLE",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=H264",
                  "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=N1280x720",
                  "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_FPS_CAP",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM=15",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_H264_QUALITY=NONE",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_MAX_BITRATE=3M",
                  "/cgi-bin/cmd/system?SYSTEM_INFO",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG",
                  "/cgi-bin/cmd/encoder?CHANNEL=1" + windows + "&PIR_MD_CONFIG=1,60,5",
                  "/cgi-bin/cmd/encoder?VIDEO_SATURATION=80",
              }));

    // The encoder: older dialect, no audio, each channel row in turn; its first capability
    // query is answered "Error" twice and asked again.
    Targets encoder = {
        "/cgi-bin/cmd/system?DATE_CONFIG", // answered ERROR: the older dialect follows
        "/cgi-bin/cmd/system?DATE_TYPE=1&DATE_MANUAL_DATE=121200002026&DATE_MANUAL_TIME=22:15:00"
        "&DATE_MANUAL_ZONE=+05:45" +
            daylight,
        "/cgi-bin/cmd/system?SYSTEM_INFO",
    };
    // Each channel row is handled in turn for the video page. The encoder has Audio = 0, so no
    // audio request is sent, and no VIDEO_STREAM request is sent either.
    for (const std::string c : {"1", "2", "3"}) {
        encoder.push_back("/cgi-bin/cmd/encoder?CHANNEL=" + c + "&VIDEO_ENCODER=H264");
        // capability_busy 2 answers channel 1's first two VIDEO_RESOLUTION_CAP queries with
        // "Error". The tool asks again, giving three entries; the other channels are asked once.
        for (int asked = 0; asked < (c == "1" ? 3 : 1); ++asked)
            encoder.push_back("/cgi-bin/cmd/system?CHANNEL=" + c + "&VIDEO_RESOLUTION_CAP");
        encoder.insert(encoder.end(), {"/cgi-bin/cmd/encoder?CHANNEL=" + c + "&VIDEO_RESOLUTION=N1280x720",
                                       "/cgi-bin/cmd/system?CHANNEL=" + c + "&VIDEO_FPS_CAP",
                                       "/cgi-bin/cmd/encoder?CHANNEL=" + c + "&VIDEO_FPS_NUM=15",
                                       "/cgi-bin/cmd/encoder?CHANNEL=" + c + "&VIDEO_H264_QUALITY=NONE",
                                       "/cgi-bin/cmd/encoder?CHANNEL=" + c + "&VIDEO_MAX_BITRATE=6M"});
    }
    // The motion page also runs per channel, each after a SYSTEM_INFO query. There is no PIR part
    // here, since the encoder reports no MD_SENSOR.
    for (const std::string c : {"1", "2", "3"})
        encoder.insert(encoder.end(), {"/cgi-bin/cmd/system?SYSTEM_INFO",
                                       "/cgi-bin/cmd/encoder?CHANNEL=" + c + "&VIDEO_RESOLUTION",
                                       "/cgi-bin/cmd/encoder?CHANNEL=" + c + "&MOTION_CONFIG",
                                       "/cgi-bin/cmd/encoder?CHANNEL=" + c + windows});
    // The URL command is sent once per device, not once per channel.
    encoder.push_back("/cgi-bin/cmd/encoder?VIDEO_SATURATION=80");
    EXPECT_EQ(received.at("192.168.0.22"), encoder);

    // Platform W: no sensitivity, always MPEG-4, no quality, its own bit rate.
    EXPECT_EQ(received.at("192.168.0.23"),
              (Targets{
                  "/cgi-bin/cmd/system?DATE_CONFIG",
                  "/cgi-bin/cmd/system?DATE_CONFIG=1,121200002026,22:15:00,+05:45" + daylight,
                  "/cgi-bin/cmd/system?SYSTEM_INFO",
                  "/cgi-bin/cmd/system?CHANNEL=1&V2_AUDIO_ENABLED=1",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_ENCODER=MPEG4",
                  "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_RESOLUTION_CAP",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION=N1280x720",
                  "/cgi-bin/cmd/system?CHANNEL=1&VIDEO_FPS_CAP",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM=15",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_BITRATE=2M",
                  "/cgi-bin/cmd/system?SYSTEM_INFO",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_RESOLUTION",
                  "/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG",
                  "/cgi-bin/cmd/encoder?CHANNEL=1" + windows,
                  "/cgi-bin/cmd/encoder?VIDEO_SATURATION=80",
              }));

    // The date request refused: nothing of the later pages reaches that device.
    EXPECT_EQ(received.at("192.168.0.24"),
              (Targets{"/cgi-bin/cmd/system?DATE_CONFIG",
                       "/cgi-bin/cmd/system?DATE_CONFIG=1,121200002026,22:15:00,+05:45" + daylight}));

    // The settings were taken: a query reads them back.
    const HttpReply saturation = HttpGet(rig->access, "192.168.0.22", "/cgi-bin/cmd/encoder?VIDEO_SATURATION",
                                         kReplyBufferSize, kPollTimeoutMs);
    // The query reads the value back as VIDEO_SATURATION='80', so the encoder stored the value the
    // URL page sent.
    EXPECT_EQ(saturation.body, "VIDEO_SATURATION='80'\n");
}

} // namespace
} // namespace quillon

namespace quillon {
namespace {

// quillon-cli runs as its own process with a recipe file. It must refuse bad input before sending
// anything and report each device's result.
TEST_F(SettingsInLab, CommandLineAppliesARecipeFile)
{
    // .33 answers HTTP with an error, so its date request fails.
    StartLab(json::array({
                 Device("camera", "192.168.0.31", "00:1A:2B:00:03:31",
                        {{"date_dialect", "current"}, {"cgi", {{"VIDEO_TITLE", ""}}}}),
                 Device("camera", "192.168.0.33", "00:1A:2B:00:03:33", {{"http", "error"}}),
             }),
             2);
    lab->LeaveHost();
    const std::string cli = lab->InstallCli();
    // Each run gets the "settings" subcommand in front and JSON output at the end.
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {cli, "settings"});
        arguments.insert(arguments.end(), {"--wait", "1", "--format", "json"});
        return lab->RunInHost(arguments);
    };
    // The whole fleet log is read again on each call, so the result holds every answered target
    // since the lab started, not just those of the last run.
    const auto sentTo = [&](const std::string& address) {
        return TargetsByAddress(lab->FleetLog())[address];
    };

    // A recipe as an installer keeps it: the date page and the URL page; the video and motion
    // sections are missing and take their defaults, not enabled.
    const std::string recipe = lab->Folder() + "site.ini";
    std::ofstream(recipe) << "[DT_DATA]\nEnable=1\nServer=1\nServerIP=10.0.0.5\nSync=300\nTimeZone=16\n"
                             "[URL_DATA]\nEnable=1\nCGI=0\nCommand=VIDEO_SATURATION=70\n";

    // Refused before anything is sent: no page, an invalid typed window, a page that is none.
    const std::string noWindow = lab->Folder() + "bad-window.ini";
    // The recipe enables a typed window 2. The tool refuses it with the invalid-window warning
    // before it sends anything.
    std::ofstream(noWindow)
        << "[MT_DATA]\nEnable=1\nType2=1\nRange2_SX=0\nRange2_SY=0\nRange2_EX=10\nRange2_EY=10\n";
    // A bad command line, and a piece of text its error output must contain.
    struct Refusal
    {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Refusal refusals[] = {
        {{"--from", recipe, "--pages", "", "--select", "all"}, LoadUiString(kNoSettingsActionWarning)},
        {{"--select", "all"}, LoadUiString(kNoSettingsActionWarning)}, // the lab's settings file enables none
        {{"--from", noWindow, "--select", "all"}, LoadUiString(kInvalidWindowWarning)},
        {{"--from", recipe, "--pages", "datetime,audio", "--select", "all"}, "audio"},
        {{"--from", lab->Folder() + "missing.ini", "--select", "all"}, "missing.ini"},
        {{"--url", "camera:X=1", "--select", "all"}, "--url"},
        {{"--from", recipe}, "--select"},
    };
    // Each refusal must exit with status 2 and name its reason on stderr.
    for (const Refusal& refusal : refusals) {
        const testing::CommandResult result = run(refusal.arguments);
        EXPECT_EQ(result.status, 2) << refusal.says << ": " << result.err;
        EXPECT_NE(result.err.find(refusal.says), std::string::npos) << result.err;
    }
    // None of the refused runs reached the device.
    EXPECT_TRUE(sentTo("192.168.0.31").empty());

    // Applied to both devices: one takes it, the other refuses the date request.
    const testing::CommandResult applied = run({"--from", recipe, "--select", "192.168.0.31,192.168.0.33"});
    // One device succeeds and one fails, so the exit status is 1. A run where every device
    // succeeds exits 0, as shown further down.
    EXPECT_EQ(applied.status, 1) << applied.err;
    EXPECT_NE(applied.err.find("192.168.0.31: " + LoadUiString(TaskStatus::SettingsSuccess)),
              std::string::npos)
        << applied.err;
    EXPECT_NE(applied.err.find("192.168.0.33: " + LoadUiString(TaskStatus::DateTimeFailed)),
              std::string::npos)
        << applied.err;
    // .31 is sent the date query, the server-mode date set and the URL command, and nothing for
    // the video or motion pages.
    EXPECT_EQ(sentTo("192.168.0.31"), (Targets{"/cgi-bin/cmd/system?DATE_CONFIG",
                                               "/cgi-bin/cmd/system?DATE_CONFIG=2,10.0.0.5,300,+01"
                                               "&DAYLIGHT_SAVING_CONFIG=0,1,7,1,02:00,7,2,3,5,02:00",
                                               "/cgi-bin/cmd/system?VIDEO_SATURATION=70"}));
    // Stdout holds the JSON list, with each selected row's final status in status_id.
    const json list = json::parse(applied.out);
    for (const json& row : list["devices"]) {
        if (row["address"] == "192.168.0.31")
            EXPECT_EQ(row["status_id"], TaskStatus::SettingsSuccess);
        else
            EXPECT_EQ(row["status_id"], TaskStatus::DateTimeFailed);
    }

    // A recipe written from another one with only the date page sends only that page.
    const std::string dateOnly = lab->Folder() + "date-only.ini";
    // There is no --select here. The tool writes a recipe with only the date page enabled from the
    // source recipe.
    const testing::CommandResult saved =
        run({"--from", recipe, "--pages", "datetime", "--save-recipe", dateOnly});
    EXPECT_EQ(saved.status, 0) << saved.err;
    const IniFile written = IniFile::Load(dateOnly);
    EXPECT_EQ(written.Find(kDateTimeSection, "Enable"), "1");
    EXPECT_EQ(written.Find(kDateTimeSection, "ServerIP"), "10.0.0.5");
    // The source recipe enables the URL page, but --pages left it out, so it is written disabled.
    EXPECT_EQ(written.Find(kUrlCommandSection, "Enable"), "0");
    EXPECT_EQ(written.Find(kVideoAudioSection, "Ch1_MaxBitrate"), "UNLIMITED"); // the keyword, not a word
    EXPECT_EQ(written.Find(kMotionSection, "Enable"), "0");
    // sentTo is cumulative, so only the targets after this count belong to the next run.
    const std::size_t before = sentTo("192.168.0.31").size();
    const testing::CommandResult dateApplied = run({"--from", dateOnly, "--select", "192.168.0.31"});
    EXPECT_EQ(dateApplied.status, 0) << dateApplied.err;
    const Targets after = sentTo("192.168.0.31");
    EXPECT_EQ(
        Targets(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()),
        (Targets{"/cgi-bin/cmd/system?DATE_CONFIG", "/cgi-bin/cmd/system?DATE_CONFIG=2,10.0.0.5,300,+01"
                                                    "&DAYLIGHT_SAVING_CONFIG=0,1,7,1,02:00,7,2,3,5,02:00"}));

    // The URL shortcut: that command alone, its blanks encoded so the request line holds.
    const testing::CommandResult shortcut =
        run({"--url", "encoder:VIDEO_SATURATION=60&VIDEO_TITLE=Front door", "--select", "all"});
    EXPECT_EQ(shortcut.status, 1) << shortcut.err; // the device with the faulty server fails again
    // The encoder: prefix picks the encoder CGI path. The '&' inside the command stays a
    // separator, while the blank is sent as %20.
    EXPECT_EQ(sentTo("192.168.0.31").back(),
              "/cgi-bin/cmd/encoder?VIDEO_SATURATION=60&VIDEO_TITLE=Front%20door");
}

} // namespace
} // namespace quillon
