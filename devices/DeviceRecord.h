#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

// The handle of one row of the list: non-zero, unique among live rows, handed out in
// increasing order so that key order is the order of creation.
using DeviceKey = std::uint32_t;

struct Rgb
{
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kStatusColourInitial{68, 68, 68};
constexpr Rgb kStatusColourSuccess{67, 140, 18};
constexpr Rgb kStatusColourFailure{187, 0, 0};
constexpr Rgb kBlockedTextColour{178, 178, 178};

// One row: a device (top level) or one channel of a multi-channel device.
struct DeviceRecord
{
    bool hasDetails = false;
    bool isDevice = true; // a device row shows its check box and address button; a channel row does not
    bool blocked = false; // set only, never cleared while the row exists
    Rgb statusColour = kStatusColourInitial;
    int statusId = 0; // the last status shown, 0 for none
    std::vector<std::string> cells;
    std::string detailsTip;
    bool ticked = false;
    bool checkBoxEnabled = true;
    bool detailsButtonEnabled = true;
    bool addressButtonEnabled = true;
    DeviceKey parent = 0;
    std::vector<DeviceKey> children; // in display order
};

} // namespace quillon
