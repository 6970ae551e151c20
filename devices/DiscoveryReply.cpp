/*
 * Turns a fixed-size discovery reply into named text fields and a DeviceInfo, and a recorder's
 * tagged text answer into a RecorderReply, and judges firmware version text by markers. Discovery
 * fields sit at fixed offsets, each running to the next; recorder values are found by tag search
 * inside an XNR or ENR root. Channel replies get labels joining the channel number to the address
 * and MAC.
 */
#include "devices/DiscoveryReply.h"

#include "app/DeviceText.h"

#include <cstdio>

namespace quillon {
namespace {

// Field offsets; each text runs at most to the next field.
constexpr std::size_t kSerial1 = 36;
constexpr std::size_t kAddress = 44;
constexpr std::size_t kMulticast = 76;
constexpr std::size_t kMac = 92;
constexpr std::size_t kFirmware = 128;
constexpr std::size_t kHttpPort = 160;
constexpr std::size_t kSerial2 = 192;
constexpr std::size_t kChannel = 218;
// Each text runs up to the next offset, so serial 1 spans bytes 36 to 43; the model runs to the
// end of the reply.
constexpr std::size_t kModel = 240;

std::string TextField(const DiscoveryReplyBytes& bytes, std::size_t offset, std::size_t end)
{
    return DeviceText(CText(bytes.data() + offset, end - offset));
}

// Channel 2 and text "abc" give "2 - abc".
std::string ChannelLabel(int channel, const std::string& text)
{
    return std::to_string(channel) + " - " + text;
}

} // namespace

DiscoveryReply ParseDiscoveryReply(const DiscoveryReplyBytes& bytes)
{
    DiscoveryReply reply;
    reply.serial1 = TextField(bytes, kSerial1, kAddress);
    std::string_view address = CText(bytes.data() + kAddress, kMulticast - kAddress);
    // Only the text before the first newline is kept; without a newline, the whole field is.
    address = address.substr(0, address.find('\n'));
    reply.address = DeviceText(address);
    reply.multicast = TextField(bytes, kMulticast, kMac);
    reply.mac = TextField(bytes, kMac, kFirmware);
    reply.firmware = TextField(bytes, kFirmware, kHttpPort);
    // Low byte first: bytes 0x50 and 0x00 give port 80.
    reply.httpPort = static_cast<std::uint16_t>(bytes[kHttpPort] | (bytes[kHttpPort + 1] << 8));
    reply.serial2 = TextField(bytes, kSerial2, kChannel);
    reply.channel = bytes[kChannel];
    reply.model = TextField(bytes, kModel, kDiscoveryReplySize);
    return reply;
}

DeviceInfo DeviceInfoOf(const DiscoveryReply& reply)
{
    DeviceInfo info;
    info[DeviceInfo::Address] = reply.address;
    info[DeviceInfo::Mac] = reply.mac;
    info[DeviceInfo::Firmware] = reply.firmware;
    info[DeviceInfo::Multicast] = reply.multicast;
    info[DeviceInfo::Model] = reply.model;
    // A channel byte of 0 leaves both channel label fields unset.
    if (reply.channel != 0) {
        info[DeviceInfo::ChannelLabel] = ChannelLabel(reply.channel, reply.address);
        info[DeviceInfo::ChannelMacLabel] = ChannelLabel(reply.channel, reply.mac);
    }
    // Firmware marked "-ZQ" prefers serial text 2 only when it extends serial text 1.
    if (Contains(reply.firmware, "-ZQ"))
        info[DeviceInfo::Serial] = reply.serial2.starts_with(reply.serial1) ? reply.serial2 : reply.serial1;
    else
        info[DeviceInfo::Serial] = reply.serial2;
    return info;
}

std::optional<RecorderReply> ParseRecorderReply(std::string_view text)
{
    const auto findRoot = [&](std::string_view name) -> std::optional<std::pair<std::size_t, std::size_t>> {
        const std::size_t start = text.find("<" + std::string(name) + ">");
        const std::size_t end = text.find("</" + std::string(name) + ">");
        if (start == std::string_view::npos || end == std::string_view::npos || start >= end)
            return std::nullopt;
        return std::pair{start, end};
    };
    // The XNR root is tried first; ENR only when XNR's first start tag is missing or not before
    // its first end tag.
    auto root = findRoot("XNR");
    if (!root)
        root = findRoot("ENR");
    if (!root)
        return std::nullopt;
    const std::size_t rootStart = root->first;
    const std::size_t rootEnd = root->second;

    // A value counts only when its start and end tags both lie inside the root, in order.
    const auto value = [&](std::string_view name) -> std::string {
        const std::string startTag = "<" + std::string(name) + ">";
        // Searching from the root's start skips tags before it; requiring start < end < rootEnd
        // rejects a value that closes after the root and keeps its start inside too.
        const std::size_t start = text.find(startTag, rootStart);
        const std::size_t end = text.find("</" + std::string(name) + ">", rootStart);
        if (start == std::string_view::npos || end == std::string_view::npos || start >= end ||
            end >= rootEnd)
            return {};
        const std::size_t valueStart = start + startTag.size();
        // The value stops at the next '<', so "<IP>a<b/>c</IP>" yields "a".
        return DeviceText(text.substr(valueStart, text.find('<', valueStart) - valueStart));
    };

    // A missing or misplaced tag leaves its field empty; a reply is returned whenever a root is
    // found.
    RecorderReply reply;
    reply.info[DeviceInfo::Address] = value("IP");
    reply.info[DeviceInfo::Mac] = value("MAC");
    reply.info[DeviceInfo::Model] = value("Model");
    reply.httpPort = value("HttpPort");
    reply.info[DeviceInfo::CameraName] = value("SysName");
    reply.info[DeviceInfo::Firmware] = value("Firmware");
    reply.info[DeviceInfo::Serial] = value("Serial");
    reply.info[DeviceInfo::Upgradable] = value("Upgradable");
    return reply;
}

// True for text containing "-K3", or for all three of the other markers together; one or two of
// them alone are rejected.
bool IsAcceptedFirmware(std::string_view firmwareVersion)
{
    return Contains(firmwareVersion, "-K3") ||
           (Contains(firmwareVersion, "R2K-T7Q") && Contains(firmwareVersion, "R2K-140") &&
            Contains(firmwareVersion, "R2K-260"));
}

} // namespace quillon
