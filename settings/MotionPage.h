#pragma once
// The rules of the motion page that are not drawing: the validation of typed windows and the
// master box of the "Region" column.
#include "settings/MotionSettings.h"

namespace quillon {

// A typed window must span at least this much, width and height added.
inline constexpr int kMinimumWindowExtent = 32;
// The warning of an invalid typed window: "Invalid position and size settings".
inline constexpr int kInvalidWindowWarning = 557;

// End not before start, and (ex - sx) + (ey - sy) of at least kMinimumWindowExtent.
bool IsValidMotionWindow(const MotionRect& window);
// Every window of the coordinate type is valid, whether or not it is switched on.
bool MotionWindowsValid(const MotionSettings::PerWindow& windowType,
                        const std::array<MotionRect, kMotionWindowCount>& windows);
bool MotionWindowsValid(const MotionSettings& block);

// The master box shows ticked when all three windows are on; clicking it sets all three.
bool MasterBoxState(const std::array<bool, kMotionWindowCount>& regionEnabled);
void SetAllWindows(std::array<bool, kMotionWindowCount>& regionEnabled, bool on);

} // namespace quillon
