#pragma once
// The rules of the date and time page that are not drawing: its lists, the update periods,
// the time-zone values.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

inline constexpr int kFirstYear = 2011;
inline constexpr int kLastYear = 2053;
// The update periods in seconds, in list order; their texts are strings 1186 to 1190.
inline constexpr std::array<int, 5> kSyncPeriods{300, 3600, 21600, 43200, 86400};
inline constexpr int kSyncPeriodText = 1186;
// The time-zone labels are strings 1124 to 1160.
inline constexpr int kTimeZoneText = 1124;
inline constexpr int kTimeZoneCount = 37;
// Daylight-saving rule types, as startType and endType hold them.
inline constexpr int kRuleWeekOfMonth = 0; // "Type 1"
inline constexpr int kRuleDayOfMonth = 1;  // "Type 2"

// One entry of a list whose items carry a number.
struct ListEntry
{
    std::string text;
    int value;

    bool operator==(const ListEntry&) const = default;
};

// Days of the manual date's month: February has 29 in years divisible by 4 (exact for
// 2011..2053). A month outside 1..12 lists 31.
int ManualDayCount(int year, int month);
// Days a daylight-saving row offers for a month: February always has 29.
int DaylightDayCount(int month);
// The week-or-day list of a daylight-saving row: "First" to "Last" (1..4) for Type 1, the
// days "01".. of the month for Type 2.
std::vector<ListEntry> WeekOrDayList(int ruleType, int month);
// The combo index of a weekday (1 Monday .. 7 Sunday); 0 shows as Monday.
int WeekdayIndex(int weekday);
// The period entry whose seconds equal syncPeriod; none leaves the combo without a selection.
std::optional<int> SyncPeriodIndex(int syncPeriod);

// The value sent for a time-zone label: sign and hours when the minutes are "00"
// ("(GMT)+08:00(...)" gives "+08"), else sign, hours, colon and minutes ("+05:45"); empty
// for a text that does not start that way.
std::string ZoneValueOfLabel(std::string_view label);
// The value of a time-zone index in the current language; none outside the 37 entries.
std::optional<std::string> TimeZoneValue(int timeZone);

} // namespace quillon
