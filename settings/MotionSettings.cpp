/*
 * Maps MotionSettings to and from the MT_DATA section key by key. Key joins a stem, a one-based
 * window number and an optional tail. Corners lets one loop over kRangeTails handle the four
 * rectangle values. Reading takes each missing value from a default-constructed block. Writing
 * also stores the Enable key, which reading skips.
 */
#include "settings/MotionSettings.h"

#include "app/IniFile.h"

#include <string>

namespace quillon {
namespace {

constexpr std::string_view kSection = kMotionSection;

// "Sensitive" + "2", "Range" + "2" + "_SX": keys of window i (0-based) and of the PIR sensor.
std::string Key(std::string_view stem, int window, std::string_view tail = {})
{
    // Window index 0 gives "Sensitive1". The tail follows the number, so "Range" with index 2 and
    // "_EY" gives "Range3_EY".
    return std::string(stem) + std::to_string(window + 1) + std::string(tail);
}

// The order matches both Corners overloads: startX, startY, endX, endY.
const char* const kRangeTails[] = {"_SX", "_SY", "_EX", "_EY"};

// The pointers aim into rect, so reading can fill each corner at the same index as its key tail.
// They stay valid only while rect lives.
std::array<int*, 4> Corners(MotionRect& rect)
{
    return {&rect.startX, &rect.startY, &rect.endX, &rect.endY};
}

std::array<int, 4> Corners(const MotionRect& rect)
{
    return {rect.startX, rect.startY, rect.endX, rect.endY};
}

} // namespace

MotionSettings ReadMotionSettings(const IniFile& file)
{
    // Missing keys read as this block's values, so the defaults are kept only in the member
    // initialisers.
    const MotionSettings d;
    MotionSettings block;
    // Flags count as set only for a stored 1, so a stray value never ticks a box.
    for (int i = 0; i < kMotionWindowCount; ++i)
        block.regionEnabled[i] = file.GetInt(kSection, Key("State", i), 0) == 1;
    block.pirEnabled = file.GetInt(kSection, "StatePIR", 0) == 1;
    for (int i = 0; i < kMotionWindowCount; ++i)
        block.sensitivity[i] = file.GetInt(kSection, Key("Sensitive", i), d.sensitivity[i]);
    block.pirSensitivity = file.GetInt(kSection, "SensitivePIR", d.pirSensitivity);
    for (int i = 0; i < kMotionWindowCount; ++i)
        block.timer[i] = file.GetInt(kSection, Key("Timer", i), d.timer[i]);
    block.pirTimer = file.GetInt(kSection, "TimerPIR", d.pirTimer);
    for (int i = 0; i < kMotionWindowCount; ++i)
        block.threshold[i] = file.GetInt(kSection, Key("Threshold", i), d.threshold[i]);
    for (int i = 0; i < kMotionWindowCount; ++i)
        block.windowType[i] = file.GetInt(kSection, Key("Type", i), d.windowType[i]);
    for (int i = 0; i < kMotionWindowCount; ++i) {
        const auto corners = Corners(block.window[i]);
        for (std::size_t c = 0; c < corners.size(); ++c)
            *corners[c] = file.GetInt(kSection, Key("Range", i, kRangeTails[c]), 0);
    }
    return block;
}

void WriteMotionSettings(IniFile& file, const MotionSettings& block)
{
    // Only ReadSettingsRecipe reads Enable back. The window therefore starts with the page
    // unticked, while a recipe made from this file still names the page.
    file.WriteInt(kSection, "Enable", block.enabled ? 1 : 0);
    for (int i = 0; i < kMotionWindowCount; ++i)
        file.WriteInt(kSection, Key("State", i), block.regionEnabled[i] ? 1 : 0);
    file.WriteInt(kSection, "StatePIR", block.pirEnabled ? 1 : 0);
    for (int i = 0; i < kMotionWindowCount; ++i)
        file.WriteInt(kSection, Key("Sensitive", i), block.sensitivity[i]);
    file.WriteInt(kSection, "SensitivePIR", block.pirSensitivity);
    for (int i = 0; i < kMotionWindowCount; ++i)
        file.WriteInt(kSection, Key("Timer", i), block.timer[i]);
    file.WriteInt(kSection, "TimerPIR", block.pirTimer);
    for (int i = 0; i < kMotionWindowCount; ++i)
        file.WriteInt(kSection, Key("Threshold", i), block.threshold[i]);
    for (int i = 0; i < kMotionWindowCount; ++i)
        file.WriteInt(kSection, Key("Type", i), block.windowType[i]);
    for (int i = 0; i < kMotionWindowCount; ++i) {
        const auto corners = Corners(block.window[i]);
        for (std::size_t c = 0; c < corners.size(); ++c)
            file.WriteInt(kSection, Key("Range", i, kRangeTails[c]), corners[c]);
    }
}

} // namespace quillon
