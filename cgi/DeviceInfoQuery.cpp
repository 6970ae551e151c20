/*
 * Reads a device's or channel's identity and details over the command CGI. QueryDeviceInfo asks
 * for SYSTEM_INFO first and sends further queries only when it answers. For channel 0 and up, the
 * identity answers are joined into one text that ReadInfoReplies searches key by key. The detail
 * answers are then appended to Details. The address and labels are set whatever the outcome, and
 * the returned flags come from the SYSTEM_INFO result alone.
 */
#include "cgi/DeviceInfoQuery.h"

#include "app/DeviceText.h"
#include "cgi/CgiUrl.h"
#include "devices/ModelRules.h"

#include <algorithm>

namespace quillon {
namespace {

void RemoveApostrophes(std::string& text)
{
    text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
}

std::string ChannelLabel(int channel, const std::string& text)
{
    return std::to_string(channel) + " - " + text;
}

} // namespace

std::optional<std::string> ExtractReplyValue(std::string_view text, std::string_view key)
{
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view value = text.substr(at + key.size());
    // The value runs to the end of its line, at most 2047 bytes; a line "Firmware Version = 1.2"
    // gives "1.2". With no newline, npos loses to 2047 and substr stops at the end of the text.
    value = value.substr(0, std::min(value.find('\n'), std::size_t{2047}));
    std::string result(value);
    RemoveApostrophes(result);
    if (result.empty())
        return std::nullopt;
    return result;
}

void ReadInfoReplies(std::string_view text, int channel, DeviceInfo& info)
{
    // Each index keeps what it had unless the answers hold a value for it.
    const auto take = [&](DeviceInfo::Field field, std::string_view key) {
        if (auto value = ExtractReplyValue(text, key))
            info[field] = DeviceText(*value);
    };
    // Checks the firmware from before this call's answers, since Firmware is taken below.
    if (ChannelCount(info[DeviceInfo::Firmware]) == 0 || channel == -1)
        take(DeviceInfo::Mac, "MAC Address = ");
    take(DeviceInfo::Multicast, "V2_MULTICAST_IP=");
    take(DeviceInfo::Firmware, "Firmware Version = ");
    take(DeviceInfo::CameraName, "VIDEO_CAMERA_NAME=");
    // Uses the firmware just read to pick which keys the model and serial come from.
    const bool makersFirmware = Contains(info[DeviceInfo::Firmware], "-ZQ");
    take(DeviceInfo::Model, makersFirmware ? "Unit Type =" : "OEM_MODEL_DESC=");
    take(DeviceInfo::Serial, makersFirmware ? "Production ID =" : "OEM_SERIAL_NUM=");
}

std::uint32_t QueryDeviceInfo(const DeviceAccess& access, int channel, const std::string& address,
                              DeviceInfo& info, long timeoutMs)
{
    const auto get = [&](const char* cgi, const char* commands) {
        return HttpGet(access, address, CgiCommandUrl(channel, cgi, commands), kReplyBufferSize, timeoutMs);
    };
    const HttpReply system = get("system", "SYSTEM_INFO");
    if (system.result > 0) {
        std::string text = system.body;
        info[DeviceInfo::Details].clear();
        // Channel -1 skips these, so its identity comes from SYSTEM_INFO alone.
        if (channel >= 0) {
            for (const auto& [cgi, commands] :
                 {std::pair{"system", "OEM_INFO"}, std::pair{"encoder", "VIDEO_CAMERA_NAME"},
                  std::pair{"system", "V2_MULTICAST_IP"}}) {
                const HttpReply reply = get(cgi, commands);
                if (reply.result > 0)
                    text += reply.body;
            }
        }
        ReadInfoReplies(text, channel, info);
        for (const auto& [cgi, commands] :
             {std::pair{"encoder", "VIDEO_ENCODER&VIDEO_RESOLUTION&VIDEO_FPS_NUM"},
              std::pair{"system", "V2_AUDIO_ENABLED"},
              std::pair{"system", "PORT_VIDEO&PORT_CONTROL&V2_PORT_RTSP&PORT_HTTP"}}) {
            const HttpReply reply = get(cgi, commands);
            if (reply.result > 0)
                info[DeviceInfo::Details] += DeviceText(reply.body);
        }
    } else if (ChannelCount(info[DeviceInfo::Firmware]) != 0 && channel != 0) {
        info[DeviceInfo::Firmware].clear();
    }
    info[DeviceInfo::Address] = address;
    RemoveApostrophes(info[DeviceInfo::Details]);
    if (channel != 0) {
        info[DeviceInfo::ChannelLabel] = ChannelLabel(channel, address);
        info[DeviceInfo::ChannelMacLabel] = ChannelLabel(channel, info[DeviceInfo::Mac]);
    }
    // Channel -1 keeps no channel label, though its MAC label stays.
    if (channel == -1)
        info[DeviceInfo::ChannelLabel].clear();
    // Failures of the later queries are not reported; any result besides these three gives 0.
    switch (system.result) {
    case HttpResult::Refused:
        return ReportFlag::AuthRefused;
    case HttpResult::ErrorReply:
        return ReportFlag::ErrorReply;
    case HttpResult::TransportFailed:
        return ReportFlag::Unreachable;
    default:
        return 0;
    }
}

} // namespace quillon
