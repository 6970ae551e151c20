#pragma once
// The answers to a discovery request: the fixed-layout datagram of cameras and encoders,
// and the tagged text of recorders.
#include "devices/DeviceInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

constexpr std::string_view kDiscoveryRequest = "80503736";
constexpr std::size_t kDiscoveryReplySize = 268;
constexpr std::size_t kAssignReplySize = 228;

using DiscoveryReplyBytes = std::array<std::uint8_t, kDiscoveryReplySize>;

// A camera's or encoder's answer. Every text is bounded by the next field and the datagram's end.
struct DiscoveryReply
{
    std::string serial1;
    std::string address; // also cut at a line feed
    std::string multicast;
    std::string mac;
    std::string firmware;
    std::uint16_t httpPort = 0;
    std::string serial2;
    std::uint8_t channel = 0; // 0 for a single-channel device
    std::string model;
};

DiscoveryReply ParseDiscoveryReply(const DiscoveryReplyBytes& bytes);

// The report of one answer: address, MAC, firmware, model, multicast, serial number and,
// when the answer names a channel, the channel labels.
DeviceInfo DeviceInfoOf(const DiscoveryReply& reply);

// A recorder's answer: the values of its elements, empty where an element is missing.
struct RecorderReply
{
    DeviceInfo info; // address, MAC, model, system name, firmware, serial, upgradable
    std::string httpPort;
};

// None when the text has no "XNR" or "ENR" root element.
std::optional<RecorderReply> ParseRecorderReply(std::string_view text);

// Answers from firmware of other makers are dropped: the version must hold "-K3", or all
// three platform names "R2K-T7Q", "R2K-140" and "R2K-260".
bool IsAcceptedFirmware(std::string_view firmwareVersion);

} // namespace quillon
