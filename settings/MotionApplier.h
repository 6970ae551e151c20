#pragma once
// The motion page on a device: its resolution and current windows are read, then one request
// per channel sets the three windows (and the PIR detector where there is one).
#include "settings/MotionReplies.h"
#include "settings/MotionSettings.h"
#include "settings/SettingsRequests.h"
#include "settings/SettingsTask.h"

#include <string>

namespace quillon {

// One "MOTION_CONFIG=i,on,sx,sy,ex,ey,sensitivity,timer,threshold" item; window is 1..3.
std::string BuildRegionConfig(const MotionRect& fullImage, const MotionWindows& current,
                              const MotionSettings& block, int window);

// 0, or TaskStatus::MotionFailed.
int ApplyMotionChannel(const SettingsTask& task, SettingsRequests& requests, int channel);
int ApplyMotion(const SettingsTask& task, SettingsRequests& requests);

} // namespace quillon
