/*
 * Loads and saves the hand-added devices as numbered key groups in one INI section. Reading walks
 * the numbers from 1 and stops at the first incomplete group. Writing renumbers the usable entries
 * consecutively from 1, so the next read finds them all. Both sides build their key names through
 * Key, so they agree on the stem and the two-digit numbering.
 */
#include "tasks/ManualDeviceSection.h"

#include "app/DeviceText.h"
#include "app/FieldText.h"
#include "app/IniFile.h"
#include "app/Ipv4Text.h"
#include "cgi/HttpPortTable.h"

#include <cstdio>
#include <string>

namespace quillon {
namespace {

constexpr std::string_view kSection = kManualDeviceSection;

std::string Key(const char* stem, int number)
{
    char key[32];
    // Example: stem "IP" and number 7 give "IP_07"; from 100 on the number takes three digits, as
    // in "IP_100".
    std::snprintf(key, sizeof key, "%s_%02d", stem, number);
    return key;
}

} // namespace

void ReadManualDevices(const IniFile& file, ManualDeviceTable& devices, HttpPortTable& ports)
{
    for (int n = 1;; ++n) {
        const std::string address = file.GetString(kSection, Key("IP", n), "", kManualAddressChars);
        const std::string mac = file.GetString(kSection, Key("MAC", n), "", kManualMacChars);
        const std::string port = file.GetString(kSection, Key("HTTP", n), "", kManualPortChars);
        // Any empty field ends the list, so groups after an incomplete one are never read.
        if (address.empty() || mac.empty() || port.empty())
            return;
        // The address as requests read it: "010.1.2.3" is 10.1.2.3, not a resolver's octal 8.
        const std::string canonical = CanonicalAddress(address).value_or(address);
        // A later group whose address has the same canonical form replaces the earlier MAC.
        devices.insert_or_assign(canonical, mac);
        // Kept as read (the port table uses its low 16 bits) and so written back unchanged.
        ports.Set(canonical, static_cast<std::int32_t>(LeadingInteger(port)));
    }
}

void WriteManualDevices(IniFile& file, const ManualDeviceTable& devices, const HttpPortTable& ports)
{
    // n counts only the groups written, so a skipped entry leaves no hole in the numbering.
    int n = 0;
    for (const auto& [address, mac] : devices) {
        if (address.empty() || mac.empty())
            continue;
        ++n;
        file.WriteString(kSection, Key("IP", n), FieldText(address, kManualAddressChars));
        file.WriteString(kSection, Key("MAC", n), FieldText(mac, kManualMacChars));
        file.WriteInt(kSection, Key("HTTP", n), ports.Get(address));
    }
}

} // namespace quillon
