#include "settings/DateTimeApplier.h"

#include "cgi/CgiUrl.h"
#include "settings/DateTimePage.h"
#include "devices/TaskStatus.h"

#include <cstdio>

namespace quillon {
namespace {

constexpr const char* kSystemCgi = "/cgi-bin/cmd/system?";

// Rule code, month, day, hour and, for a week-of-month rule, the weekday.
std::string RuleText(int type, int month, int day, int hour, int weekday)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%02d:00", type == kRuleWeekOfMonth ? 1 : 2, month, day, hour);
    std::string rule = text;
    if (type == kRuleWeekOfMonth)
        rule += "," + std::to_string(weekday);
    return rule;
}

// Month, day, four zeros, year: 15 January 2012 is "011500002012".
std::string DateField(const DateTimeSettings& block)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d0000%d", block.month, block.day, block.year);
    return text;
}

std::string TimeField(const DateTimeSettings& block)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", block.hour, block.minute, block.second);
    return text;
}

std::string CurrentDialect(const DateTimeSettings& block, const std::string& zone)
{
    if (block.useServer)
        return "DATE_CONFIG=2," + TargetFieldText(block.serverIp) + "," + std::to_string(block.syncPeriod) +
               "," + zone;
    return "DATE_CONFIG=1," + DateField(block) + "," + TimeField(block) + "," + zone;
}

// The older dialect sends no zone with a server.
std::string OlderDialect(const DateTimeSettings& block, const std::string& zone)
{
    if (block.useServer)
        return "DATE_TYPE=2&DATE_SNTP_IP=" + TargetFieldText(block.serverIp) +
               "&DATE_SNTP_UPDATE=" + std::to_string(block.syncPeriod);
    return "DATE_TYPE=1&DATE_MANUAL_DATE=" + DateField(block) + "&DATE_MANUAL_TIME=" + TimeField(block) +
           "&DATE_MANUAL_ZONE=" + zone;
}

} // namespace

std::string DaylightSavingFragment(const DateTimeSettings& block)
{
    return "&DAYLIGHT_SAVING_CONFIG=" + std::to_string(block.daylightSaving ? 1 : 0) + "," +
           RuleText(block.startType, block.startMonth, block.startDay, block.startHour, block.startWeekday) +
           "," + RuleText(block.endType, block.endMonth, block.endDay, block.endHour, block.endWeekday);
}

std::string DateTimeTarget(const DateTimeSettings& block, const std::string& zone, bool currentDialect)
{
    return kSystemCgi + (currentDialect ? CurrentDialect(block, zone) : OlderDialect(block, zone)) +
           DaylightSavingFragment(block);
}

int ApplyDateTime(const SettingsTask& task, SettingsRequests& requests)
{
    // A zone index outside the list comes only from a hand-edited file: no zone is made up.
    const std::optional<std::string> zone = TimeZoneValue(task.dateTime.timeZone);
    if (!zone)
        return TaskStatus::DateTimeFailed;
    // Only whether the probe is answered counts: a failed probe means the older dialect.
    const bool currentDialect = requests.Get(kDateProbeTarget).result > 0;
    const HttpReply reply = requests.Get(DateTimeTarget(task.dateTime, *zone, currentDialect));
    return reply.result > 0 ? 0 : TaskStatus::DateTimeFailed;
}

} // namespace quillon
