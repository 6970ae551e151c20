#pragma once
// The worker of the device settings task, one per ticked device: the enabled pages in the
// order date/time, video/audio, motion, URL; the first failure ends that device's sequence.
#include "settings/SettingsRequests.h"
#include "settings/SettingsTask.h"
#include "tasks/StatusSink.h"

namespace quillon {

// TaskStatus::SettingsSuccess, or the status of the first page that failed.
int ApplySettingsPages(const SettingsTask& task, SettingsRequests& requests);

// Reports "Processing", then the outcome.
void SettingsWorker(const SettingsTask& task, SettingsRequests& requests, StatusSink& status);

} // namespace quillon
