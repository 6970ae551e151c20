#pragma once
// The motion detection page's block and its MT_DATA section.
#include <array>
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kMotionSection = "MT_DATA";
inline constexpr int kMotionWindowCount = 3;

// How a motion window is placed.
enum MotionWindowType : int
{
    kWindowFullImage = 0,
    kWindowCoordinate = 1,
    kWindowKeepCurrent = 2,
};

// A rectangle in video pixels.
struct MotionRect
{
    int startX = 0;
    int startY = 0;
    int endX = 0;
    int endY = 0;

    bool operator==(const MotionRect&) const = default;
};

// Owned by the main window for the whole run; the member initialisers are the values a
// missing key reads as. Index 0 of each array is window 1.
struct MotionSettings
{
    using PerWindow = std::array<int, kMotionWindowCount>;

    bool enabled = false; // the page's enable box; stored but never read back
    std::array<bool, kMotionWindowCount> regionEnabled{};
    bool pirEnabled = false;
    PerWindow sensitivity{70, 70, 70};
    int pirSensitivity = 70;
    PerWindow timer{1, 1, 1};
    int pirTimer = 1;
    PerWindow threshold{10, 10, 10};
    PerWindow windowType{}; // a MotionWindowType; a value outside them is kept as read
    std::array<MotionRect, kMotionWindowCount> window{};

    bool operator==(const MotionSettings&) const = default;
};

// The page starts unticked after every start, whatever the file says.
MotionSettings ReadMotionSettings(const IniFile& file);
void WriteMotionSettings(IniFile& file, const MotionSettings& block);

} // namespace quillon
