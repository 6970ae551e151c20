/*
 * Sets a device's motion-detection windows on each applied channel, with one encoder request per
 * channel. For each channel it first reads the system info, which can refuse the change or reveal
 * a PIR sensor. It then reads the video resolution for the full-image rectangle and the channel's
 * current windows. From these it builds one MOTION_CONFIG per window, plus an optional
 * PIR_MD_CONFIG. The first channel that fails stops ApplyMotion with TaskStatus::MotionFailed.
 */
#include "settings/MotionApplier.h"

#include "devices/TaskStatus.h"

#include <cstdio>
#include <string>

namespace quillon {
namespace {

constexpr const char* kSystemInfoTarget = "/cgi-bin/cmd/system?SYSTEM_INFO";

std::string ChannelTarget(int channel)
{
    return "/cgi-bin/cmd/encoder?CHANNEL=" + std::to_string(channel);
}

// Motion windows cannot be set while the device streams in these modes.
bool BlocksMotion(std::string_view systemInfo)
{
    return systemInfo.find("STREAMING MODE = EPTZ Stream") != std::string_view::npos ||
           systemInfo.find("STREAMING MODE = MD_PRESET Stream") != std::string_view::npos;
}

MotionRect RectangleOf(const MotionRect& fullImage, const MotionWindows& current, const MotionSettings& block,
                       std::size_t i)
{
    // A full-image window keeps the whole frame even when its region is off. The other types send
    // a zero rectangle for an unticked region, and an unknown type always sends one.
    switch (block.windowType[i]) {
    case kWindowFullImage:
        return fullImage;
    case kWindowCoordinate:
        return block.regionEnabled[i] ? block.window[i] : MotionRect{};
    case kWindowKeepCurrent:
        return block.regionEnabled[i] ? current[i] : MotionRect{};
    default:
        return {};
    }
}

} // namespace

std::string BuildRegionConfig(const MotionRect& fullImage, const MotionWindows& current,
                              const MotionSettings& block, int window)
{
    const auto i = static_cast<std::size_t>(window - 1);
    const MotionRect r = RectangleOf(fullImage, current, block, i);
    char text[160];
    // Window 2, ticked, with rectangle 0,0,320,240, sensitivity 50, timer 10 and threshold 5 gives
    // "MOTION_CONFIG=2,1,0,0,320,240,50,10,5".
    std::snprintf(text, sizeof text, "MOTION_CONFIG=%d,%d,%d,%d,%d,%d,%d,%d,%d", window,
                  block.regionEnabled[i] ? 1 : 0, r.startX, r.startY, r.endX, r.endY, block.sensitivity[i],
                  block.timer[i], block.threshold[i]);
    return text;
}

int ApplyMotionChannel(const SettingsTask& task, SettingsRequests& requests, int channel)
{
    bool pir = false;
    const HttpReply info = requests.Get(kSystemInfoTarget);
    // An unanswered info request does not stop the channel: the streaming check is skipped and no
    // PIR part is sent.
    if (info.result > 0) {
        if (BlocksMotion(info.body))
            return TaskStatus::MotionFailed;
        pir = info.body.find("MD_SENSOR") != std::string::npos;
    }
    const HttpReply resolution = requests.Get(ChannelTarget(channel) + "&VIDEO_RESOLUTION");
    if (resolution.result <= 0)
        return TaskStatus::MotionFailed;
    // Without a size the full image has none: nothing is sent rather than a made-up window.
    const std::optional<MotionRect> fullImage = FullImageOf(resolution.body);
    if (!fullImage)
        return TaskStatus::MotionFailed;
    // The windows are the channel's own, so they are read on the channel they are written to.
    const HttpReply motion = requests.Get(ChannelTarget(channel) + "&MOTION_CONFIG");
    // An unanswered read passes an empty body, so keep-current windows take whatever
    // CurrentWindowsOf makes of no text.
    const MotionWindows current = CurrentWindowsOf(motion.result > 0 ? motion.body : "");

    const MotionSettings& block = task.motion;
    std::string target = ChannelTarget(channel);
    // All the windows go into one target, each as its own &MOTION_CONFIG= parameter.
    for (int window = 1; window <= kMotionWindowCount; ++window)
        target += "&" + BuildRegionConfig(*fullImage, current, block, window);
    if (pir)
        target += "&PIR_MD_CONFIG=" + std::to_string(block.pirEnabled ? 1 : 0) + "," +
                  std::to_string(block.pirSensitivity) + "," + std::to_string(block.pirTimer);
    return requests.Get(target).result > 0 ? 0 : TaskStatus::MotionFailed;
}

int ApplyMotion(const SettingsTask& task, SettingsRequests& requests)
{
    for (const int channel : AppliedChannels(task)) {
        // The first nonzero status ends the loop; the channels after it are not tried.
        if (const int result = ApplyMotionChannel(task, requests, channel))
            return result;
    }
    return 0;
}

} // namespace quillon
