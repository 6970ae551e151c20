/*
 * Supplies the date and time page's lists and lookups: day counts, the week-or-day list of a
 * daylight-saving row, the weekday and update-period combo indexes, and the zone value sent for a
 * time-zone index.
 */
#include "settings/DateTimePage.h"

#include "app/StringCatalogue.h"

#include <cstdio>

namespace quillon {
namespace {

// February holds 29 so that a daylight-saving row can always offer the 29th; ManualDayCount trims
// it to 28 in years not divisible by 4.
constexpr std::array<int, 12> kMonthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFirstOrdinalText = 1175; // "First" .. "Last"

std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// "(GMT)" then a sign, two hours, ':' and two minutes.
bool IsZoneLabel(std::string_view label)
{
    return label.size() >= 11 && label.substr(0, 5) == "(GMT)" && (label[5] == '+' || label[5] == '-') &&
           label[8] == ':';
}

} // namespace

int DaylightDayCount(int month)
{
    return month >= 1 && month <= 12 ? kMonthDays[static_cast<std::size_t>(month - 1)] : 31;
}

int ManualDayCount(int year, int month)
{
    // For example, year 2013 with month 2 gives 28, and year 2012 with month 2 gives 29.
    return month == 2 && year % 4 != 0 ? 28 : DaylightDayCount(month);
}

std::vector<ListEntry> WeekOrDayList(int ruleType, int month)
{
    std::vector<ListEntry> list;
    if (ruleType == kRuleWeekOfMonth) {
        for (int week = 1; week <= 4; ++week)
            list.push_back({LoadUiString(kFirstOrdinalText + week - 1), week});
        return list;
    }
    for (int day = 1; day <= DaylightDayCount(month); ++day)
        list.push_back({TwoDigits(day), day});
    return list;
}

int WeekdayIndex(int weekday)
{
    // Monday (1) gives index 0 and Sunday (7) gives index 6.
    return weekday == 0 ? 0 : weekday - 1;
}

std::optional<int> SyncPeriodIndex(int syncPeriod)
{
    for (std::size_t i = 0; i < kSyncPeriods.size(); ++i) {
        if (kSyncPeriods[i] == syncPeriod)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string ZoneValueOfLabel(std::string_view label)
{
    if (!IsZoneLabel(label))
        return "";
    const std::string_view hours = label.substr(5, 3);
    const std::string_view minutes = label.substr(9, 2);
    // A label "(GMT)-03:30..." has minutes "30", so the six characters from index 5, "-03:30", are
    // returned.
    return minutes == "00" ? std::string(hours) : std::string(label.substr(5, 6));
}

std::optional<std::string> TimeZoneValue(int timeZone)
{
    if (timeZone < 0 || timeZone >= kTimeZoneCount)
        return std::nullopt;
    std::string label = LoadUiString(kTimeZoneText + timeZone);
    // Every language's label starts with the same offset; a translation that lost it
    // still has the English one behind it.
    if (!IsZoneLabel(label))
        label = LoadUiString(kTimeZoneText + timeZone, kLanguageEnglish);
    const std::string value = ZoneValueOfLabel(label);
    // A label with no offset in either language gives none, rather than an empty zone.
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

} // namespace quillon
