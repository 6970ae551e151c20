/*
 * Turns a stream's resolution and frame-rate indexes into concrete values from the device's
 * capability replies. QueryCapability asks a channel for a capability key, repeating while the
 * device answers "Error". PickResolution maps the index through a fixed NTSC or PAL table chosen
 * by the first quoted entry. PickFrameRate parses the reply's numbers and picks the rate nearest a
 * fraction of the largest.
 */
#include "settings/VideoCapability.h"

#include <array>

namespace quillon {
namespace {

struct FixedResolution
{
    const char* ntsc;
    const char* pal;
};

// Indexes 1 to 8 of the resolution list.
constexpr std::array<FixedResolution, 8> kFixedResolutions{{
    {"N1920x1080", "P1920x1080"},
    {"N1280x720", "P1280x720"},
    {"N720x480", "P720x576"},
    {"N640x480", "P640x480"},
    {"N352x240", "P352x288"},
    {"N320x240", "P320x240"},
    {"N176x112", "P176x144"},
    {"N160x112", "P160x112"},
}};

bool IsFrameRateLead(char c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || c == '=' || c == '\'';
}

} // namespace

std::optional<std::string> FirstCapabilityEntry(std::string_view reply)
{
    const std::size_t open = reply.find('\'');
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string_view list = reply.substr(open + 1);
    // Without a closing quote, the list runs to the end of the reply; an empty first entry gives
    // none.
    list = list.substr(0, list.find('\''));
    const std::string_view first = list.substr(0, list.find(','));
    if (first.empty())
        return std::nullopt;
    return std::string(first);
}

std::string ResolutionForIndex(const std::string& firstEntry, int resolution)
{
    if (resolution == 0)
        return firstEntry;
    if (resolution < 1 || resolution > static_cast<int>(kFixedResolutions.size()))
        return "";
    const FixedResolution& fixed = kFixedResolutions[static_cast<std::size_t>(resolution - 1)];
    // Any 'N' in the device's first entry selects NTSC; for example, index 3 gives "N720x480" or
    // "P720x576".
    return firstEntry.find('N') != std::string::npos ? fixed.ntsc : fixed.pal;
}

std::vector<int> FrameRateList(std::string_view reply)
{
    // Upper-case letters, '_', '=' and quotes lead up to the list of digits and commas.
    std::size_t at = 0;
    while (at < reply.size() && IsFrameRateLead(reply[at]))
        ++at;
    std::vector<int> list;
    // A reply starting with a digit or a lowercase letter yields an empty list.
    if (at == 0)
        return list;
    bool inNumber = false;
    for (; at < reply.size() && ((reply[at] >= '0' && reply[at] <= '9') || reply[at] == ','); ++at) {
        if (reply[at] == ',') {
            inNumber = false;
            continue;
        }
        if (!inNumber)
            list.push_back(0);
        inNumber = true;
        // Digits after a value reaches 100000 are dropped, so a long number cannot overflow.
        // Consecutive commas add no entry, and the first other character ends the list.
        if (list.back() < 100000)
            list.back() = list.back() * 10 + (reply[at] - '0');
    }
    return list;
}

std::optional<int> FrameRateForDivisor(const std::vector<int>& list, int divisor)
{
    if (list.empty())
        return std::nullopt;
    // The last entry is treated as the maximum.
    const int max = list.back();
    if (divisor == 0)
        return max;
    std::optional<int> lo;
    std::optional<int> hi;
    for (const int rate : list) {
        // Rates are compared scaled by the divisor instead of dividing. With 1,2,3,5,6,10,15,30
        // and divisor 4, lo ends at 6 (24) and hi at 10 (40); 40-30=10 is not below 30-24=6, so 6
        // wins.
        if (rate * divisor > max) {
            hi = rate;
            break;
        }
        lo = rate;
    }
    if (!lo || !hi)
        return lo ? lo : hi;
    return *hi * divisor - max < max - *lo * divisor ? *hi : *lo;
}

std::optional<std::string> QueryCapability(SettingsRequests& requests, int channel, std::string_view key)
{
    const std::string target =
        "/cgi-bin/cmd/system?CHANNEL=" + std::to_string(channel) + "&" + std::string(key);
    HttpReply reply = requests.Get(target);
    for (int repeat = 0; reply.result > 0 && reply.body.find("Error") != std::string::npos; ++repeat) {
        // At most kCapabilityRepeats repeats follow the first request; a Pause returning false
        // also gives none.
        if (repeat == kCapabilityRepeats || !requests.Pause(kCapabilityPause))
            return std::nullopt;
        reply = requests.Get(target);
    }
    if (reply.result <= 0)
        return std::nullopt;
    return reply.body;
}

std::string PickResolution(SettingsRequests& requests, int channel, const StreamSettings& stream)
{
    const std::optional<std::string> reply = QueryCapability(requests, channel, "VIDEO_RESOLUTION_CAP");
    const std::optional<std::string> first = reply ? FirstCapabilityEntry(*reply) : std::nullopt;
    return first ? ResolutionForIndex(*first, stream.resolution) : "";
}

std::optional<int> PickFrameRate(SettingsRequests& requests, int channel, int divisor)
{
    const std::optional<std::string> reply = QueryCapability(requests, channel, "VIDEO_FPS_CAP");
    return reply ? FrameRateForDivisor(FrameRateList(*reply), divisor) : std::nullopt;
}

} // namespace quillon
