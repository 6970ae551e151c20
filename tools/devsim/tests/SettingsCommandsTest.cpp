// The device settings as a device takes them: the values it refuses, the two date dialects,
// busy capability queries and the PIR detector, without a network.

#include "Cgi.h"
#include "Fleet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace devsim {
namespace {

// Test fixture that wraps the given comma-separated device objects in a fleet whose defaults give
// every device the same firmware, then parses it. ParseFleet can throw FleetError on bad input.
// Keeps one runtime per device.
struct Devices
{
    Fleet fleet;
    std::vector<DeviceRuntime> runtime;

    explicit Devices(const std::string& devices)
        : fleet(
              ParseFleet(R"({"defaults": {"firmware": "R2K-T7Q-K3-V2.1.4"}, "devices": [)" + devices + "]}"))
    {
        // Runtimes are added in fleet order, so runtime[i] always belongs to fleet.devices[i],
        // which Run relies on when it indexes both lists with the same number.
        for (const Device& device : fleet.devices)
            runtime.emplace_back(device);
    }

    // Returns only the answer body and drops the rest of RunCgi's result. The index is not
    // checked, so it must be below the number of devices given to the constructor.
    std::string Run(const std::string& cgi, const std::string& query, std::size_t index = 0)
    {
        return RunCgi(fleet.devices[index], runtime[index], cgi, query, Scheduler::Clock::now()).body;
    }
};

// rfind from position 0 only matches at the start, so this is a starts-with test. The busy answer
// "Error\n" differs in case and has no colon, so it does not count as refused.
bool Refused(const std::string& answer)
{
    return answer.rfind("ERROR: ", 0) == 0;
}

// All cases run in order against one camera, so each accepted setting stays in place for the cases
// and checks after it.
TEST(SettingsCommandsTest, ValuesOutsideWhatTheDeviceTakesAreRefused)
{
    Devices devices(R"({"kind": "camera", "address": "10.1.0.10", "mac": "00:1A:2B:00:00:10",
                        "cgi": {"VIDEO_RESOLUTION_CAP": "N1280x720,N640x480"}})");
    // One request per row: the CGI name, its query and whether the device is expected to accept
    // it.
    const struct
    {
        const char* cgi;
        const char* query;
        bool taken;
    } cases[] = {
        {"encoder", "CHANNEL=1&VIDEO_ENCODER=MPEG4", true},
        {"encoder", "CHANNEL=1&VIDEO_ENCODER=H265", false},
        {"encoder", "CHANNEL=1&VIDEO_RESOLUTION=N640x480", true},
        {"encoder", "CHANNEL=1&VIDEO_RESOLUTION=N1920x1080", false}, // not in this device's list
        {"encoder", "CHANNEL=1&VIDEO_RESOLUTION=", false},
        {"encoder", "CHANNEL=1&VIDEO_FPS_NUM=15", true},
        {"encoder", "CHANNEL=1&VIDEO_FPS_NUM=7", false},
        {"encoder", "CHANNEL=1&VIDEO_H264_QUALITY=HIGH&VIDEO_GOP=30", true},
        {"encoder", "CHANNEL=1&VIDEO_H264_QUALITY=BEST", false},
        {"encoder", "CHANNEL=1&VIDEO_GOP=0", false},
        {"encoder", "CHANNEL=1&VIDEO_MJPEG_QUALITY=101", false},
        {"encoder", "CHANNEL=1&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=750K", true},
        {"encoder", "CHANNEL=1&VIDEO_MAX_BITRATE=Unlimited", false},
        {"encoder", "CHANNEL=1&VIDEO_BITRATE=UNLIMITED", false},
        {"encoder", "VIDEO_STREAM=DUAL", true},
        {"system", "CHANNEL=1&AUDIO_IN_SENSITIVITY=LOW&AUDIO_OUT_VOLUME=100", true},
        {"system", "CHANNEL=1&AUDIO_IN_SENSITIVITY=High", false},
        {"system", "CHANNEL=1&V2_AUDIO_ENABLED=2", false},
        {"system", "DATE_CONFIG=2,192.168.0.2,3600,+05:45", true},
        {"system", "DATE_CONFIG=1,011500002012,23:59:59,-09:30", true},
        {"system", "DATE_CONFIG=1,011500002012,24:00:00,+00", false},
        {"system", "DATE_CONFIG=2,192.168.0,3600,+00", false},
        {"system", "DATE_TYPE=1&DATE_MANUAL_DATE=123100002030&DATE_MANUAL_TIME=08:30:00&DATE_MANUAL_ZONE=+08",
         true},
        {"system", "DATE_MANUAL_DATE=13010002030", false},
        {"system", "DATE_SNTP_IP=1.2.3.4%26X", false},
        {"system", "DAYLIGHT_SAVING_CONFIG=0,1,7,1,02:00,7,2,3,5,02:00", true},
        {"system", "DAYLIGHT_SAVING_CONFIG=1,2,3,29,01:00,1,10,4,23:00,7", true},
        {"system", "DAYLIGHT_SAVING_CONFIG=0,1,7,1,02:00,2,3,5,02:00", false}, // week rule without weekday
        {"system", "DAYLIGHT_SAVING_CONFIG=0,2,3,5,02:00,7,1,7,1,02:00", false},
        {"encoder", "CHANNEL=1&MOTION_CONFIG=1,1,0,0,639,479,70,1,10", true},
        {"encoder", "CHANNEL=1&MOTION_CONFIG=1,1,0,0,640,479,70,1,10",
         false}, // outside the picture set above
        {"encoder", "CHANNEL=1&MOTION_CONFIG=2,0,50,0,10,10,70,1,10", false},
        {"encoder", "CHANNEL=1&MOTION_CONFIG=3,0,0,0,0,0,70,1", false},
        {"encoder", "CHANNEL=1&PIR_MD_CONFIG=1,70,1", false}, // no PIR sensor
    };
    for (const auto& c : cases) {
        const std::string answer = devices.Run(c.cgi, c.query);
        // On a mismatch the message shows the query and the device's answer.
        EXPECT_EQ(!Refused(answer), c.taken) << c.query << " -> " << answer;
    }
    // A refused request changes nothing, not even its accepted words.
    EXPECT_TRUE(Refused(devices.Run("encoder", "CHANNEL=1&VIDEO_ENCODER=MJPEG&VIDEO_GOP=0")));
    // A bare name reads the setting back as NAME='value'. MPEG4 comes from the first case and 30
    // from the HIGH quality case, so the refused MJPEG request left both unchanged.
    EXPECT_EQ(devices.Run("encoder", "VIDEO_ENCODER&VIDEO_GOP"), "VIDEO_ENCODER='MPEG4'\nVIDEO_GOP='30'\n");
}

// Device 0 ("older") refuses DATE_CONFIG but takes the separate DATE_ words. Device 1 ("current")
// answers DATE_CONFIG and refuses DATE_TYPE. Device 2, which names no dialect, takes both forms.
TEST(SettingsCommandsTest, EachDeviceSpeaksItsDateDialect)
{
    Devices devices(
        R"({"kind": "camera", "address": "10.1.0.10", "mac": "00:1A:2B:00:00:10", "date_dialect": "older"},
                       {"kind": "camera", "address": "10.1.0.11", "mac": "00:1A:2B:00:00:11", "date_dialect": "current"},
                       {"kind": "camera", "address": "10.1.0.12", "mac": "00:1A:2B:00:00:12"})");
    EXPECT_TRUE(Refused(devices.Run("system", "DATE_CONFIG", 0)));
    EXPECT_FALSE(Refused(devices.Run("system", "DATE_TYPE=2&DATE_SNTP_IP=10.0.0.1&DATE_SNTP_UPDATE=300", 0)));
    EXPECT_EQ(devices.Run("system", "DATE_CONFIG", 1), "DATE_CONFIG='2,0.0.0.0,86400,+00'\n");
    EXPECT_TRUE(Refused(devices.Run("system", "DATE_TYPE=2", 1)));
    EXPECT_FALSE(Refused(devices.Run("system", "DATE_CONFIG", 2)));
    EXPECT_FALSE(Refused(devices.Run("system", "DATE_TYPE", 2)));
}

// With capability_busy set to 2, the first two capability queries answer "Error", whatever their
// channel or name. The third query gets the real list.
TEST(SettingsCommandsTest, BusyCapabilityQueriesAnswerErrorFirst)
{
    // The MD_SENSOR entry is what separates this device from the camera in the first test, which
    // refuses PIR_MD_CONFIG.
    Devices devices(R"({"kind": "encoder", "address": "10.1.0.20", "mac": "00:1A:2B:00:00:20", "channels": 2,
                        "capability_busy": 2, "system_info": ["MD_SENSOR = 1"]})");
    EXPECT_EQ(devices.Run("system", "CHANNEL=2&VIDEO_RESOLUTION_CAP"), "Error\n");
    EXPECT_EQ(devices.Run("system", "CHANNEL=1&VIDEO_FPS_CAP"), "Error\n");
    EXPECT_EQ(devices.Run("system", "CHANNEL=1&VIDEO_FPS_CAP"), "VIDEO_FPS_CAP='1,2,3,5,6,10,15,30'\n");
    // A device with a PIR sensor takes its settings.
    EXPECT_EQ(devices.Run("encoder", "CHANNEL=2&PIR_MD_CONFIG=1,40,5"), "PIR_MD_CONFIG='1,40,5'\n");
}

} // namespace
} // namespace devsim
