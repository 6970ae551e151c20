/*
 * Reads a device's profile from its SYSTEM_INFO reply: the value after "Profile ID = ", with any
 * trailing carriage return dropped, cut before its first '-'.
 */
#include "firmware/DeviceProfile.h"

#include "app/DeviceText.h"
#include "cgi/DeviceInfoQuery.h"

namespace quillon {

std::string ProfileOf(std::string_view systemInfo)
{
    std::string value = ExtractReplyValue(systemInfo, "Profile ID = ").value_or("");
    if (!value.empty() && value.back() == '\r')
        value.pop_back();
    // With no '-', find gives npos and substr keeps the whole value; "AB-3" gives "AB".
    return DeviceText(value.substr(0, value.find('-')));
}

std::string QueryProfile(const DeviceAccess& access, const std::string& address, std::size_t bufferSize,
                         Clock& clock)
{
    const HttpReply reply =
        HttpGet(access, address, kProfileQueryPath, bufferSize, clock.TimeoutMs(kCgiTimeoutMs));
    return reply.result > 0 ? ProfileOf(reply.body) : std::string();
}

} // namespace quillon
