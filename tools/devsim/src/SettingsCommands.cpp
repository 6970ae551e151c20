/*
 * Checks values written to a simulated device's settings keys. RefusedSetting picks a check by key
 * and returns a sentence saying why the value is refused, or nothing when it is accepted. Most
 * checks are fixed formats built from the small helpers below. The resolution, frame-rate and
 * motion-window checks read the channel's own capability lists and picture size from the CgiStore.
 * The PIR check reads the device's system-info lines. DateDialectSeeds lists the date keys for
 * each dialect. AnswerCapabilityBusy spends a shared budget of busy answers for capability
 * queries.
 */
#include "SettingsCommands.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace devsim {

namespace {

using Refusal = std::optional<std::string>;

constexpr std::array<std::string_view, 19> kBitrates{"6M",   "5.5M", "5M",   "4.5M", "4M", "3.5M", "3M",
                                                     "2.5M", "2M",   "1.5M", "1.2M", "1M", "750K", "500K",
                                                     "384K", "256K", "128K", "56K",  "28K"};

// Keeps empty fields: "a,,b" gives three parts and "" gives one empty part, so callers can test
// field counts directly.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text = text.substr(end + 1);
    }
}

bool IsDigits(std::string_view text)
{
    // At most nine digits, so std::stoi in InRange can never overflow an int.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool InRange(std::string_view text, int low, int high)
{
    if (!IsDigits(text))
        return false;
    const int value = std::stoi(std::string(text));
    return value >= low && value <= high;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed)
{
    for (std::string_view entry : allowed)
        if (value == entry)
            return true;
    return false;
}

bool IsBitrate(std::string_view value)
{
    for (std::string_view entry : kBitrates)
        if (value == entry)
            return true;
    return false;
}

// "HH:MM:SS" with real hours, minutes and seconds.
bool IsTime(std::string_view text)
{
    return text.size() == 8 && text[2] == ':' && text[5] == ':' && InRange(text.substr(0, 2), 0, 23) &&
           InRange(text.substr(3, 2), 0, 59) && InRange(text.substr(6, 2), 0, 59);
}

// Month, day, four zeros and the year: "011500002012".
bool IsDate(std::string_view text)
{
    // Example: "011500002012" is month 01, day 15, then "0000", then year 2012. The day is checked
    // only against 1 to 31, not against the month.
    return text.size() == 12 && InRange(text.substr(0, 2), 1, 12) && InRange(text.substr(2, 2), 1, 31) &&
           text.substr(4, 4) == "0000" && InRange(text.substr(8, 4), 1970, 2099);
}

// "+08", "-09:30".
bool IsZone(std::string_view text)
{
    if (text.size() != 3 && text.size() != 6)
        return false;
    if (text[0] != '+' && text[0] != '-')
        return false;
    // Hours from 0 to 14, with optional minutes after a colon. "+08" and "-09:30" pass; "+8" and
    // "+0930" do not.
    return InRange(text.substr(1, 2), 0, 14) &&
           (text.size() == 3 || (text[3] == ':' && InRange(text.substr(4, 2), 0, 59)));
}

bool IsIpv4(std::string_view text)
{
    const std::vector<std::string> parts = Split(text, '.');
    if (parts.size() != 4)
        return false;
    // An empty part such as in "1..2.3" fails, because IsDigits rejects empty text.
    for (const std::string& part : parts)
        if (part.size() > 3 || !InRange(part, 0, 255))
            return false;
    return true;
}

// "1,MMDD0000YYYY,HH:MM:SS,ZONE" (by hand) or "2,SERVER,SECONDS,ZONE" (from a time server).
bool IsDateConfig(std::string_view value)
{
    const std::vector<std::string> parts = Split(value, ',');
    if (parts.size() != 4 || !IsZone(parts[3]))
        return false;
    if (parts[0] == "1")
        return IsDate(parts[1]) && IsTime(parts[2]);
    // The "2" form needs a dotted-quad server and an update interval of 1 to 604800 seconds, which
    // is one week.
    return parts[0] == "2" && IsIpv4(parts[1]) && InRange(parts[2], 1, 604800);
}

// One rule: code 1 (week of month) with a weekday at the end, code 2 (day of month) without.
// Takes its fields off the front of `parts`.
bool TakeDaylightRule(std::vector<std::string>& parts)
{
    if (parts.size() < 4)
        return false;
    // A week-of-month rule takes five fields, for example "1,3,2,02:00,1": month 3, week 2, at
    // 02:00, weekday 1. A day-of-month rule takes four, for example "2,10,5,03:00". The hour must
    // be a whole hour.
    const bool weekOfMonth = parts[0] == "1";
    const std::size_t size = weekOfMonth ? 5 : 4;
    if (!(weekOfMonth || parts[0] == "2") || parts.size() < size)
        return false;
    const std::string& hour = parts[3];
    const bool valid = InRange(parts[1], 1, 12) && InRange(parts[2], 1, weekOfMonth ? 4 : 31) &&
                       hour.size() == 5 && InRange(hour.substr(0, 2), 0, 23) && hour.substr(2) == ":00" &&
                       (!weekOfMonth || InRange(parts[4], 1, 7));
    // The fields are taken off even when invalid; the caller stops at the first false anyway.
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(size));
    return valid;
}

bool IsDaylightConfig(std::string_view value)
{
    std::vector<std::string> parts = Split(value, ',');
    if (parts.empty() || !OneOf(parts.front(), {"0", "1"}))
        return false;
    parts.erase(parts.begin());
    // A flag of 0 or 1, then exactly two rules and nothing more. "1,1,3,2,02:00,1,2,10,5,03:00"
    // passes with ten fields; an eleventh field fails the empty test.
    return TakeDaylightRule(parts) && TakeDaylightRule(parts) && parts.empty();
}

const std::string* FirstEntry(const CgiStore& store, int channel, const std::string& key)
{
    const CgiValue* value = store.Find(channel, key);
    // Only the first stored entry of a key is looked at. A missing key and a key with no entries
    // both give null.
    return value && !value->entries.empty() ? &value->entries.front() : nullptr;
}

bool ListedIn(const CgiStore& store, int channel, const std::string& capabilityKey, const std::string& value)
{
    // The capability value is a comma-separated list, so "640x480" is accepted only if it appears
    // as a whole list entry. A channel without the capability key refuses every value.
    const std::string* list = FirstEntry(store, channel, capabilityKey);
    if (!list)
        return false;
    for (const std::string& entry : Split(*list, ','))
        if (entry == value)
            return true;
    return false;
}

// "i,on,sx,sy,ex,ey,sensitivity,timer,threshold", the rectangle inside the channel's picture.
Refusal CheckMotionWindow(const CgiStore& store, int channel, const std::string& value)
{
    const std::vector<std::string> parts = Split(value, ',');
    if (parts.size() != 9)
        return "MOTION_CONFIG takes nine numbers";
    for (const std::string& part : parts)
        if (!IsDigits(part))
            return "MOTION_CONFIG takes nine numbers";
    int width = 0;
    int height = 0;
    const std::string* resolution = FirstEntry(store, channel, "VIDEO_RESOLUTION");
    // The resolution is read as upper-case letters followed by WIDTHxHEIGHT. For "ABC640x480", the
    // width is 640 and the height 480.
    if (!resolution || std::sscanf(resolution->c_str(), "%*[A-Z]%dx%d", &width, &height) != 2)
        return "MOTION_CONFIG: the channel has no picture size";
    const int sx = std::stoi(parts[2]), sy = std::stoi(parts[3]), ex = std::stoi(parts[4]),
              ey = std::stoi(parts[5]);
    // Coordinates are inclusive pixel positions. In a 640x480 picture, ex may be at most 639 and
    // ey at most 479, and a start may equal its end. The window index in parts[0] is not
    // range-checked.
    if (!OneOf(parts[1], {"0", "1"}) || sx > ex || sy > ey || ex >= width || ey >= height)
        return "MOTION_CONFIG: window " + parts[0] + " is not inside the " + *resolution + " picture";
    if (!InRange(parts[6], 0, 100) || !InRange(parts[7], 0, 300) || !InRange(parts[8], 0, 100))
        return "MOTION_CONFIG: sensitivity, timer or threshold out of range";
    return std::nullopt;
}

bool HasPirSensor(const Device& device)
{
    // Any system-info line containing "MD_SENSOR" anywhere counts as having the sensor.
    for (const std::string& line : device.systemInfoLines)
        if (line.find("MD_SENSOR") != std::string::npos)
            return true;
    return false;
}

Refusal Unless(bool accepted, const std::string& key, const std::string& value)
{
    if (accepted)
        return std::nullopt;
    // For example "VIDEO_GOP cannot be '0'", or "VIDEO_GOP cannot be empty" for an empty value.
    return key + " cannot be " + (value.empty() ? std::string("empty") : "'" + value + "'");
}

} // namespace

std::vector<CgiSeed> DateDialectSeeds(DateDialect dialect)
{
    switch (dialect) {
    case DateDialect::Current:
        return {{"DATE_TYPE", std::nullopt},        {"DATE_SNTP_IP", std::nullopt},
                {"DATE_SNTP_UPDATE", std::nullopt}, {"DATE_MANUAL_DATE", std::nullopt},
                {"DATE_MANUAL_TIME", std::nullopt}, {"DATE_MANUAL_ZONE", std::nullopt}};
    case DateDialect::Older:
        return {{"DATE_CONFIG", std::nullopt}};
    // Both returns no keys.
    case DateDialect::Both:
        break;
    }
    return {};
}

// Keys with no check here are always accepted. VIDEO_RESOLUTION and VIDEO_FPS_NUM are judged
// against the channel's own capability lists in the store, not against a fixed set.
std::optional<std::string> RefusedSetting(const Device& device, const CgiStore& store, int channel,
                                          const std::string& key, const std::string& value)
{
    if (key == "VIDEO_ENCODER")
        return Unless(OneOf(value, {"H264", "MPEG4", "MJPEG"}), key, value);
    if (key == "VIDEO_STREAM")
        return Unless(OneOf(value, {"SINGLE", "DUAL"}), key, value);
    if (key == "VIDEO_RESOLUTION")
        return Unless(ListedIn(store, channel, "VIDEO_RESOLUTION_CAP", value), key, value);
    if (key == "VIDEO_FPS_NUM")
        return Unless(ListedIn(store, channel, "VIDEO_FPS_CAP", value), key, value);
    if (key == "VIDEO_H264_QUALITY" || key == "VIDEO_MPEG4_QUALITY")
        return Unless(OneOf(value, {"NONE", "LOW", "MIDDLE", "HIGH"}), key, value);
    if (key == "VIDEO_MJPEG_QUALITY")
        return Unless(InRange(value, 1, 100), key, value);
    if (key == "VIDEO_GOP")
        return Unless(InRange(value, 1, 60), key, value);
    if (key == "VIDEO_BITRATE")
        return Unless(IsBitrate(value), key, value);
    if (key == "VIDEO_MAX_BITRATE")
        return Unless(value == "UNLIMITED" || IsBitrate(value), key, value);
    if (key == "V2_AUDIO_ENABLED")
        return Unless(OneOf(value, {"0", "1"}), key, value);
    if (key == "AUDIO_IN_SENSITIVITY")
        return Unless(OneOf(value, {"HIGH", "LOW"}), key, value);
    if (key == "AUDIO_OUT_VOLUME")
        return Unless(InRange(value, 0, 100), key, value);
    if (key == "DATE_CONFIG")
        return Unless(IsDateConfig(value), key, value);
    if (key == "DATE_TYPE")
        return Unless(OneOf(value, {"1", "2"}), key, value);
    if (key == "DATE_SNTP_IP")
        return Unless(IsIpv4(value), key, value);
    if (key == "DATE_SNTP_UPDATE")
        return Unless(InRange(value, 1, 604800), key, value);
    if (key == "DATE_MANUAL_DATE")
        return Unless(IsDate(value), key, value);
    if (key == "DATE_MANUAL_TIME")
        return Unless(IsTime(value), key, value);
    if (key == "DATE_MANUAL_ZONE")
        return Unless(IsZone(value), key, value);
    if (key == "DAYLIGHT_SAVING_CONFIG")
        return Unless(IsDaylightConfig(value), key, value);
    if (key == "MOTION_CONFIG")
        return CheckMotionWindow(store, channel, value);
    if (key == "PIR_MD_CONFIG") {
        // A device without the sensor refuses every value, even a well-formed one.
        if (!HasPirSensor(device))
            return std::string("PIR_MD_CONFIG: the device has no PIR sensor");
        const std::vector<std::string> parts = Split(value, ',');
        // Three fields: on or off (0 or 1), a value from 0 to 100, and one from 0 to 300.
        return Unless(parts.size() == 3 && OneOf(parts[0], {"0", "1"}) && InRange(parts[1], 0, 100) &&
                          InRange(parts[2], 0, 300),
                      key, value);
    }
    return std::nullopt;
}

bool AnswerCapabilityBusy(const std::string& key, uint32_t& busyAnswersLeft)
{
    // Only the two capability keys are ever answered busy. Once the budget reaches zero, every
    // query is answered normally.
    if ((key != "VIDEO_RESOLUTION_CAP" && key != "VIDEO_FPS_CAP") || busyAnswersLeft == 0)
        return false;
    // The counter belongs to the caller, so each busy answer uses up one of its remaining count.
    --busyAnswersLeft;
    return true;
}

} // namespace devsim
