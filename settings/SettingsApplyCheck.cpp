/*
 * Runs Apply's checks in a fixed order: the motion windows first, then whether any page is
 * enabled.
 */
#include "settings/SettingsApplyCheck.h"

#include "settings/MotionPage.h"

namespace quillon {

bool AnyPageEnabled(const DateTimeSettings& dateTime, const VideoAudioSettings& videoAudio,
                    const MotionSettings& motion, const UrlCommandSettings& urlCommand)
{
    return dateTime.enabled || videoAudio.enabled || motion.enabled || urlCommand.enabled;
}

int CheckSettingsApply(const DateTimeSettings& dateTime, const VideoAudioSettings& videoAudio,
                       const MotionSettings& motion, const UrlCommandSettings& urlCommand)
{
    // A bad typed window is reported even when the motion page is off and other pages would be
    // sent.
    if (!MotionWindowsValid(motion))
        return kInvalidWindowWarning;
    if (!AnyPageEnabled(dateTime, videoAudio, motion, urlCommand))
        return kNoSettingsActionWarning;
    return 0;
}

} // namespace quillon
