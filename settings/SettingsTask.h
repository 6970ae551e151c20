#pragma once
// The parameter of one settings worker: what it needs of its device's row, copied from the
// list when the task is created (the list belongs to the user-interface thread), and the
// four blocks it only reads.
#include "devices/DeviceList.h"
#include "settings/DateTimeSettings.h"
#include "settings/MotionSettings.h"
#include "settings/UrlCommandSettings.h"
#include "settings/VideoAudioSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct SettingsTask
{
    std::string address;
    std::string firmwareVersion;
    bool productLineFlag = false; // the serial number names a product line whose bit rates are capped
    DeviceKey deviceKey = 0;
    // The numbers of the row's channel rows in list order; empty when it has none.
    std::vector<int> channels;
    const DateTimeSettings& dateTime;
    const MotionSettings& motion;
    const VideoAudioSettings& videoAudio;
    const UrlCommandSettings& urlCommand;
};

// "VRB", "VRC", "VRE" or "VRF" anywhere in the serial number.
bool ProductLineFlag(std::string_view serial);
// The number at the start of a channel row's label ("3 - 192.168.0.30" gives 3); 0 when none.
int ChannelNumberOfLabel(std::string_view label);

// Call on the user-interface thread; the blocks must outlive the task.
SettingsTask MakeSettingsTask(const DeviceList& list, DeviceKey key, const DateTimeSettings& dateTime,
                              const MotionSettings& motion, const VideoAudioSettings& videoAudio,
                              const UrlCommandSettings& urlCommand);

// The channels the video/audio and motion pages are applied to: the channel rows' numbers, or
// channel 1 for a device without channel rows.
std::vector<int> AppliedChannels(const SettingsTask& task);

} // namespace quillon
