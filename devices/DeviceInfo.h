#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quillon {

// How discovery, the information query and the manual query describe one device, or one
// channel of a device, to the list. Every text is empty unless set.
struct DeviceInfo
{
    enum Field : std::size_t
    {
        Address,    // dotted decimal
        CameraName, // the device's system name
        Mac,        // as the device reports it, 17 characters
        Firmware,   // firmware version
        Model,
        Serial,
        Multicast,
        ChannelLabel,    // "%d - %s" of the channel number and the address
        ChannelMacLabel, // "%d - %s" of the channel number and the MAC
        Details,         // configuration summary, the details button's tooltip
        Upgradable,      // as a recorder reports it: the check box needs "True"
        FieldCount
    };

    std::array<std::string, FieldCount> text;

    std::string& operator[](Field field) { return text[field]; }
    const std::string& operator[](Field field) const { return text[field]; }
    bool operator==(const DeviceInfo&) const = default;
};

// The flags word that goes with a report: a status string id in the low 24 bits and these bits.
namespace ReportFlag {
constexpr std::uint32_t StatusMask = 0x00FFFFFF;
constexpr std::uint32_t Manual = 0x01000000;      // the manual device query
constexpr std::uint32_t AssignReply = 0x02000000; // an address-assignment reply, never merged
constexpr std::uint32_t Recorder = 0x04000000;    // a recorder's text answer
constexpr std::uint32_t Unreachable = 0x10000000; // the device did not answer a query
constexpr std::uint32_t ErrorReply = 0x20000000;  // the device answered a query with an error
constexpr std::uint32_t AuthRefused = 0x40000000; // the device refused the credentials
} // namespace ReportFlag

} // namespace quillon
