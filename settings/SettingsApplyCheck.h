#pragma once
// The checks of the settings dialog's Apply, which the command line makes too.
#include "settings/DateTimeSettings.h"
#include "settings/MotionSettings.h"
#include "settings/UrlCommandSettings.h"
#include "settings/VideoAudioSettings.h"

namespace quillon {

// The warning when no page is enabled: "No device setup action is taken".
inline constexpr int kNoSettingsActionWarning = 561;

bool AnyPageEnabled(const DateTimeSettings& dateTime, const VideoAudioSettings& videoAudio,
                    const MotionSettings& motion, const UrlCommandSettings& urlCommand);

// 0 when the blocks may be sent; else the warning to show, in Apply's order: 557 for a typed
// motion window that is invalid (enabled or not), then 561 when no page is enabled.
int CheckSettingsApply(const DateTimeSettings& dateTime, const VideoAudioSettings& videoAudio,
                       const MotionSettings& motion, const UrlCommandSettings& urlCommand);

} // namespace quillon
