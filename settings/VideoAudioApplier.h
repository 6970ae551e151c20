#pragma once
// The video and audio page on a device: its platform code decides which requests it gets and
// which encoder it uses, its capability lists the concrete resolution and frame rate.
#include "settings/SettingsRequests.h"
#include "settings/SettingsTask.h"
#include "settings/VideoAudioSettings.h"

#include <string>
#include <string_view>

namespace quillon {

// What SYSTEM_INFO says of the device: the first character of its "Platform = " and
// "Audio = " values; '\0' when the line is missing.
struct DeviceCodes
{
    char platform = '\0';
    char audio = '\0';
};
DeviceCodes ReadDeviceCodes(std::string_view systemInfo);

// The platforms whose requests are known.
bool IsKnownPlatform(char platform);
// Firmware that streams twice: R2K-260, R2K-261 and R2K-480.
bool IsDualStreamFirmware(std::string_view firmwareVersion);

// The requests of one stream on one channel, in order; 0 or the first failure's status.
int ApplyStreamSettings(char platform, const StreamSettings& stream, int channel, char audio,
                        const SettingsTask& task, SettingsRequests& requests);
// 0, or one of the statuses 530 to 536.
int ApplyVideoAudio(const SettingsTask& task, SettingsRequests& requests);

} // namespace quillon
