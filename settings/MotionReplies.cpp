/*
 * Turns device replies into rectangles. The picture size of a resolution reply becomes the full
 * image, and a MOTION_CONFIG reply gives the three current windows. Neither function keeps any
 * state.
 */
#include "settings/MotionReplies.h"

#include <cstdio>
#include <string>

namespace quillon {

std::optional<MotionRect> FullImageOf(std::string_view resolutionReply)
{
    const std::string text(resolutionReply);
    int width = 0;
    int height = 0;
    // A picture has at least one pixel each way.
    if (std::sscanf(text.c_str(), "%*[^']'%*[A-Z]%dx%d'", &width, &height) != 2 || width < 1 || height < 1)
        return std::nullopt;
    // End corners are inclusive, so a width of 1280 ends at x 1279.
    return MotionRect{0, 0, width - 1, height - 1};
}

MotionWindows CurrentWindowsOf(std::string_view motionReply)
{
    const std::string text(motionReply);
    std::array<int, 24> n{};
    // The return value is not checked, so the windows up to the first that fails to match keep
    // their numbers. Later windows stay at zero. Between items, %*[^M] skips the text up to the
    // next M.
    std::sscanf(text.c_str(),
                "MOTION_CONFIG='1,%d,%d,%d,%d,%d,%d,%d,%d'%*[^M]"
                "MOTION_CONFIG='2,%d,%d,%d,%d,%d,%d,%d,%d'%*[^M]"
                "MOTION_CONFIG='3,%d,%d,%d,%d,%d,%d,%d,%d'",
                &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11], &n[12],
                &n[13], &n[14], &n[15], &n[16], &n[17], &n[18], &n[19], &n[20], &n[21], &n[22], &n[23]);
    MotionWindows windows;
    // Of each window's eight numbers the second to fifth are its rectangle.
    for (std::size_t w = 0; w < windows.size(); ++w)
        windows[w] = {n[w * 8 + 1], n[w * 8 + 2], n[w * 8 + 3], n[w * 8 + 4]};
    return windows;
}

} // namespace quillon
