#pragma once
// The date and time page on a device: a probe picks one of two command dialects, then one
// request sets the clock and the daylight-saving rule.
#include "settings/DateTimeSettings.h"
#include "settings/SettingsRequests.h"
#include "settings/SettingsTask.h"

#include <string>

namespace quillon {

inline constexpr const char* kDateProbeTarget = "/cgi-bin/cmd/system?DATE_CONFIG";

// "&DAYLIGHT_SAVING_CONFIG=..." with the rule of each end; a week-of-month rule ends with
// its weekday, a day-of-month rule does not.
std::string DaylightSavingFragment(const DateTimeSettings& block);
// The whole target: DATE_CONFIG when the device answered the probe (currentDialect), else the
// older DATE_TYPE form, then the daylight-saving fragment. `zone` is the time zone's value.
std::string DateTimeTarget(const DateTimeSettings& block, const std::string& zone, bool currentDialect);

// 0, or TaskStatus::DateTimeFailed.
int ApplyDateTime(const SettingsTask& task, SettingsRequests& requests);

} // namespace quillon
