/*
 * Builds the discovery answers: a fixed-size binary datagram for cameras and encoders, with text
 * fields placed by the offsets in kTextFields, and a tagged text for recorders.
 */
#include "DiscoveryWire.h"

#include "Ipv4.h"

#include <algorithm>
#include <cstring>

namespace devsim {

std::optional<TextField> FindTextField(std::string_view name)
{
    // A linear search by name; it gives nothing when the name is not a listed field.
    for (const TextField& field : kTextFields)
        if (field.name == name)
            return field;
    return std::nullopt;
}

namespace {

void PutText(DeviceReply& reply, std::string_view fieldName, const std::string& text)
{
    const TextField field = *FindTextField(fieldName);
    // The fleet loader refuses texts that do not fit; cut anyway so a mistake there cannot
    // overwrite the next field.
    const std::size_t n = std::min(text.size(), field.Capacity());
    // The reply starts zeroed, so a shorter text is followed by NUL bytes up to the next field.
    std::memcpy(reply.data() + field.offset, text.data(), n);
}

} // namespace

DeviceReply BuildDeviceReply(const Device& device, int channelNumber)
{
    DeviceReply reply{};
    PutText(reply, "serial1", device.serial1);
    PutText(reply, "address", FormatIpv4(device.address));
    // Channel 0 (a camera) and channel 1 both read the first multicast entry; channel n reads
    // entry n - 1, and a missing entry leaves the field zeroed.
    std::size_t multicastIndex = channelNumber > 0 ? static_cast<std::size_t>(channelNumber - 1) : 0;
    if (multicastIndex < device.multicast.size())
        PutText(reply, "multicast", device.multicast[multicastIndex]);
    PutText(reply, "mac", device.mac);
    PutText(reply, "firmware", device.firmware);
    // The HTTP port goes low byte first: 8080 (0x1f90) becomes 0x90, 0x1f.
    reply[kHttpPortOffset] = static_cast<uint8_t>(device.httpPort & 0xff);
    reply[kHttpPortOffset + 1] = static_cast<uint8_t>(device.httpPort >> 8);
    PutText(reply, "serial2", device.serial2);
    reply[kChannelOffset] = static_cast<uint8_t>(channelNumber);
    PutText(reply, "model", device.model);

    for (const ReplyOverride& over : device.replyOverrides) {
        const TextField field = *FindTextField(over.field);
        // The field is cleared, then the raw bytes go in without a NUL; they may run on into the
        // next fields but never past the datagram.
        std::fill(reply.begin() + field.offset, reply.begin() + field.end, 0);
        // Bounded by the datagram end rather than the field end, so long bytes spill over into the
        // following fields.
        const std::size_t n = std::min(over.bytes.size(), kDeviceReplySize - field.offset);
        std::memcpy(reply.data() + field.offset, over.bytes.data(), n);
    }
    return reply;
}

std::string RegularRecorderReply(const Device& device)
{
    const std::string& root = device.root;
    std::string text = "<" + root + ">";
    auto element = [&text](const char* name, const std::string& value) {
        text += "<";
        text += name;
        text += ">";
        text += value;
        text += "</";
        text += name;
        text += ">";
    };
    // With root "XNR" this gives "<XNR><IP>...</IP><MAC>...</MAC>...</XNR>", with the elements in
    // this fixed order.
    element("IP", FormatIpv4(device.address));
    element("MAC", device.mac);
    element("Model", device.model);
    element("HttpPort", std::to_string(device.httpPort));
    element("SysName", device.name);
    element("Firmware", device.firmware);
    element("Serial", device.serial);
    element("Upgradable", device.upgradable);
    text += "</" + root + ">";
    return text;
}

std::string BuildRecorderReply(const Device& device)
{
    // A recorderText given in the fleet replaces the whole answer, and none of the device's fields
    // are used.
    if (device.recorderText)
        return *device.recorderText;
    return RegularRecorderReply(device);
}

} // namespace devsim
