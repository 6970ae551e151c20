/*
 * Validates typed motion windows and drives the Region column's master box. The block overload of
 * MotionWindowsValid passes the block's windowType and window arrays to the array overload, which
 * checks each window through IsValidMotionWindow. MasterBoxState and SetAllWindows share one
 * regionEnabled array, so setting all windows on or off reads back as that box state.
 */
#include "settings/MotionPage.h"

#include <algorithm>

namespace quillon {

bool IsValidMotionWindow(const MotionRect& window)
{
    // In 64 bits: typed numbers can be anything the edit box takes.
    const long long width = static_cast<long long>(window.endX) - window.startX;
    const long long height = static_cast<long long>(window.endY) - window.startY;
    // Example: 0,0 to 20,12 gives 20 + 12 = 32 and passes. 10,0 to 5,100 fails on its negative
    // width, even though the sum is 95.
    return width >= 0 && height >= 0 && width + height >= kMinimumWindowExtent;
}

bool MotionWindowsValid(const MotionSettings::PerWindow& windowType,
                        const std::array<MotionRect, kMotionWindowCount>& windows)
{
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Full-image and keep-current windows are skipped, so stale coordinates left in them never
        // block Apply.
        if (windowType[i] == kWindowCoordinate && !IsValidMotionWindow(windows[i]))
            return false;
    }
    return true;
}

bool MotionWindowsValid(const MotionSettings& block)
{
    return MotionWindowsValid(block.windowType, block.window);
}

bool MasterBoxState(const std::array<bool, kMotionWindowCount>& regionEnabled)
{
    return std::all_of(regionEnabled.begin(), regionEnabled.end(), [](bool on) { return on; });
}

void SetAllWindows(std::array<bool, kMotionWindowCount>& regionEnabled, bool on)
{
    regionEnabled.fill(on);
}

} // namespace quillon
