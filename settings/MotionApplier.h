#pragma once
// The motion page on a device: its resolution and current windows are read, then one request
// per channel sets the three windows (and the PIR detector where there is one).
#include "settings/MotionSettings.h"
#include "settings/SettingsRequests.h"
#include "settings/SettingsTask.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

using MotionWindows = std::array<MotionRect, kMotionWindowCount>;

// The full image of a resolution reply ("VIDEO_RESOLUTION='N1280x720'" gives 0, 0, 1279, 719);
// none when the reply holds no such value.
std::optional<MotionRect> FullImageOf(std::string_view resolutionReply);
// The device's current rectangles from its MOTION_CONFIG reply; a window the reply does not
// give (or stops giving) stays 0, 0, 0, 0.
MotionWindows CurrentWindowsOf(std::string_view motionReply);

// One "MOTION_CONFIG=i,on,sx,sy,ex,ey,sensitivity,timer,threshold" item; window is 1..3.
std::string BuildRegionConfig(const MotionRect& fullImage, const MotionWindows& current,
                              const MotionSettings& block, int window);

// 0, or SettingsStatus::MotionFailed.
int ApplyMotionChannel(const SettingsTask& task, SettingsRequests& requests, int channel);
int ApplyMotion(const SettingsTask& task, SettingsRequests& requests);

} // namespace quillon
