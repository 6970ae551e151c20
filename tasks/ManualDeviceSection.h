#pragma once
// The devices added by hand and their HTTP ports, kept between runs in the MANUAL_IP
// section: one group "IP_nn", "MAC_nn", "HTTP_nn" per device, numbered from 01 with "%02d".
#include "devices/DeviceIndexes.h"

#include <cstddef>
#include <string_view>

namespace quillon {

class HttpPortTable;
class IniFile;

inline constexpr std::string_view kManualDeviceSection = "MANUAL_IP";
// Widths the values are read into, NUL included.
inline constexpr std::size_t kManualAddressChars = 16;
inline constexpr std::size_t kManualMacChars = 32;
inline constexpr std::size_t kManualPortChars = 8;

// Adds every remembered device to the table and its port to the port table, from number 01
// on; the first number whose address, MAC or port is missing or empty ends the list. A
// dotted-quad address is kept in its canonical form (no leading zeros); a port is kept as
// its text's leading number, of which requests use the low 16 bits.
void ReadManualDevices(const IniFile& file, ManualDeviceTable& devices, HttpPortTable& ports);

// Writes the devices in table order with the port each has now (0 when it has none). An
// entry with an empty address or MAC cannot be read back and is left out; the numbers stay
// consecutive, so the devices after it are not lost.
void WriteManualDevices(IniFile& file, const ManualDeviceTable& devices, const HttpPortTable& ports);

} // namespace quillon
