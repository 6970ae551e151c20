/*
 * Runs a device's enabled pages in turn against one SettingsRequests. It stops at the first
 * non-zero result and reports the status before and after.
 */
#include "settings/SettingsWorker.h"

#include "devices/TaskStatus.h"
#include "settings/DateTimeApplier.h"
#include "settings/MotionApplier.h"
#include "settings/UrlCommandApplier.h"
#include "settings/VideoAudioApplier.h"

namespace quillon {

int ApplySettingsPages(const SettingsTask& task, SettingsRequests& requests)
{
    int result = 0;
    // If no page is enabled, result stays 0 and the device reports success with nothing sent.
    if (task.dateTime.enabled)
        result = ApplyDateTime(task, requests);
    if (task.videoAudio.enabled && result == 0)
        result = ApplyVideoAudio(task, requests);
    if (task.motion.enabled && result == 0)
        result = ApplyMotion(task, requests);
    if (task.urlCommand.enabled && result == 0)
        result = ApplyUrlCommand(task, requests);
    return result == 0 ? TaskStatus::SettingsSuccess : result;
}

void SettingsWorker(const SettingsTask& task, SettingsRequests& requests, StatusSink& status)
{
    status.SetStatus(task.deviceKey, TaskStatus::Processing);
    // The pages run on the calling thread, so "Processing" stays until every request has returned.
    status.SetStatus(task.deviceKey, ApplySettingsPages(task, requests));
}

} // namespace quillon
