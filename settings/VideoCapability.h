#pragma once
// The concrete resolution and frame rate a device is sent, chosen from its capability lists.
#include "settings/SettingsRequests.h"
#include "settings/VideoAudioSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// A device busy with its video answers a capability query with "Error": it is asked again
// after a pause, up to this many times.
inline constexpr int kCapabilityRepeats = 10;
inline constexpr std::chrono::milliseconds kCapabilityPause{3000};

// The first entry of the quoted capability list ("N1920x1080" of "...='N1920x1080,N1280x720'");
// none when the reply holds no quoted list.
std::optional<std::string> FirstCapabilityEntry(std::string_view reply);
// The resolution text of a list index (0 "Max" is the device's first entry, 1..8 the fixed
// NTSC or PAL texts by the first entry's standard); empty for any other index.
std::string ResolutionForIndex(const std::string& firstEntry, int resolution);
// The numbers of a frame-rate capability reply ("VIDEO_FPS_CAP='1,2,3,5,6,10,15,30'"), in order.
std::vector<int> FrameRateList(std::string_view reply);
// The listed frame rate nearest to the maximum divided by `divisor` (a tie takes the lower);
// divisor 0 is the maximum. None for an empty list.
std::optional<int> FrameRateForDivisor(const std::vector<int>& list, int divisor);

// The capability reply after the repeats; none when the query failed or the device still
// answered "Error" after the last repeat (the device's list is then unknown).
std::optional<std::string> QueryCapability(SettingsRequests& requests, int channel, std::string_view key);

// The resolution to send on a channel; empty when the device's list is unknown (the
// resolution request then decides).
std::string PickResolution(SettingsRequests& requests, int channel, const StreamSettings& stream);
// A frame rate from the channel's list; none when the list is unknown or empty.
std::optional<int> PickFrameRate(SettingsRequests& requests, int channel, int divisor);

} // namespace quillon
