#pragma once
// What a device's replies say of its motion windows: the picture size and the current windows.
#include "settings/MotionSettings.h"

#include <array>
#include <optional>
#include <string_view>

namespace quillon {

using MotionWindows = std::array<MotionRect, kMotionWindowCount>;

// The full image of a resolution reply ("VIDEO_RESOLUTION='N1280x720'" gives 0, 0, 1279, 719);
// none when the reply holds no such value or a size below one pixel.
std::optional<MotionRect> FullImageOf(std::string_view resolutionReply);
// The device's current rectangles from its MOTION_CONFIG reply; a window the reply does not
// give (or stops giving) stays 0, 0, 0, 0.
MotionWindows CurrentWindowsOf(std::string_view motionReply);

} // namespace quillon
