/*
 * Reads and writes the date and time block in the DT_DATA section of an ini file, one key per
 * field. Each missing key falls back to the field's member initialiser through a default-built
 * block. Both functions use the same key names. Write also stores Enable, which Read never looks
 * at, so enabled stays false after every read.
 */
#include "settings/DateTimeSettings.h"

#include "app/FieldText.h"
#include "app/IniFile.h"

namespace quillon {
namespace {

constexpr std::string_view kSection = kDateTimeSection;

} // namespace

DateTimeSettings ReadDateTimeSettings(const IniFile& file)
{
    // d is only a source of defaults: a missing Sync key, for example, reads as 3600.
    const DateTimeSettings d;
    DateTimeSettings block;
    // Flags count as set only for a stored 1, so a stray value never ticks a box.
    block.useServer = file.GetInt(kSection, "Server", 1) == 1;
    block.daylightSaving = file.GetInt(kSection, "DLS", 0) == 1;
    // Both the read and the write pass kServerIpChars, the field's width with its NUL.
    block.serverIp = file.GetString(kSection, "ServerIP", d.serverIp, kServerIpChars);
    block.syncPeriod = file.GetInt(kSection, "Sync", d.syncPeriod);
    block.year = file.GetInt(kSection, "Year", d.year);
    block.month = file.GetInt(kSection, "Month", d.month);
    block.day = file.GetInt(kSection, "Day", d.day);
    block.hour = file.GetInt(kSection, "Hour", d.hour);
    block.minute = file.GetInt(kSection, "Minute", d.minute);
    block.second = file.GetInt(kSection, "Second", d.second);
    // TimeZone is taken as stored, with no range check; TimeZoneValue refuses an index outside
    // 0..36 when the block is applied.
    block.timeZone = file.GetInt(kSection, "TimeZone", d.timeZone);
    block.startType = file.GetInt(kSection, "SType", d.startType);
    block.startMonth = file.GetInt(kSection, "SMonth", d.startMonth);
    block.startDay = file.GetInt(kSection, "SDay", d.startDay);
    block.startWeekday = file.GetInt(kSection, "SDayOfWeek", d.startWeekday);
    block.startHour = file.GetInt(kSection, "SHour", d.startHour);
    block.endType = file.GetInt(kSection, "EType", d.endType);
    block.endMonth = file.GetInt(kSection, "EMonth", d.endMonth);
    block.endDay = file.GetInt(kSection, "EDay", d.endDay);
    block.endWeekday = file.GetInt(kSection, "EDayOfWeek", d.endWeekday);
    block.endHour = file.GetInt(kSection, "EHour", d.endHour);
    return block;
}

void WriteDateTimeSettings(IniFile& file, const DateTimeSettings& block)
{
    file.WriteInt(kSection, "Enable", block.enabled ? 1 : 0);
    // Flags are written as 1 or 0, so a file written here reads back to the same flags.
    file.WriteInt(kSection, "Server", block.useServer ? 1 : 0);
    file.WriteInt(kSection, "DLS", block.daylightSaving ? 1 : 0);
    file.WriteString(kSection, "ServerIP", FieldText(block.serverIp, kServerIpChars));
    file.WriteInt(kSection, "Sync", block.syncPeriod);
    file.WriteInt(kSection, "Year", block.year);
    file.WriteInt(kSection, "Month", block.month);
    file.WriteInt(kSection, "Day", block.day);
    file.WriteInt(kSection, "Hour", block.hour);
    file.WriteInt(kSection, "Minute", block.minute);
    file.WriteInt(kSection, "Second", block.second);
    file.WriteInt(kSection, "TimeZone", block.timeZone);
    file.WriteInt(kSection, "SType", block.startType);
    file.WriteInt(kSection, "SMonth", block.startMonth);
    file.WriteInt(kSection, "SDay", block.startDay);
    file.WriteInt(kSection, "SDayOfWeek", block.startWeekday);
    file.WriteInt(kSection, "SHour", block.startHour);
    file.WriteInt(kSection, "EType", block.endType);
    file.WriteInt(kSection, "EMonth", block.endMonth);
    file.WriteInt(kSection, "EDay", block.endDay);
    file.WriteInt(kSection, "EDayOfWeek", block.endWeekday);
    file.WriteInt(kSection, "EHour", block.endHour);
}

} // namespace quillon
