#pragma once
// The date and time page's block and its DT_DATA section.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kDateTimeSection = "DT_DATA";
// Width of serverIp, NUL included.
inline constexpr std::size_t kServerIpChars = 16;

// Owned by the main window for the whole run; the member initialisers are the values a
// missing key reads as.
struct DateTimeSettings
{
    bool enabled = false;  // the page's enable box; stored but never read back
    bool useServer = true; // SNTP/NTP server, else set by hand
    bool daylightSaving = false;
    std::string serverIp = "192.168.0.2"; // dotted text, within kServerIpChars
    int syncPeriod = 3600;                // seconds
    int year = 2012;
    int month = 1;
    int day = 15;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int timeZone = 15; // index into the time-zone list, 15 = GMT+00:00
    int startType = 0; // 0 week of month and weekday, 1 day of month
    int startMonth = 7;
    int startDay = 1;     // week ordinal 1..4 or day of month, by startType
    int startWeekday = 7; // 1 Monday .. 7 Sunday
    int startHour = 2;
    int endType = 1;
    int endMonth = 3;
    int endDay = 5;
    int endWeekday = 0;
    int endHour = 2;

    bool operator==(const DateTimeSettings&) const = default;
};

// The page starts unticked after every start, whatever the file says.
DateTimeSettings ReadDateTimeSettings(const IniFile& file);
void WriteDateTimeSettings(IniFile& file, const DateTimeSettings& block);

} // namespace quillon
