#include "tasks/ManualDeviceSection.h"

#include "app/DeviceText.h"
#include "app/IniFile.h"
#include "devices/HttpPortTable.h"
#include "settings/FieldText.h"

#include <cstdio>
#include <string>

namespace quillon {
namespace {

constexpr std::string_view kSection = kManualDeviceSection;

std::string Key(const char* stem, int number)
{
    char key[32];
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
        if (address.empty() || mac.empty() || port.empty())
            return;
        // A hand-edited port outside the TCP range would otherwise reach the client wrapped
        // to another port; 0 stands for the default port.
        const long value = LeadingInteger(port);
        devices.insert_or_assign(address, mac);
        ports.Set(address, value >= 0 && value <= 65535 ? static_cast<std::int32_t>(value) : 0);
    }
}

void WriteManualDevices(IniFile& file, const ManualDeviceTable& devices, const HttpPortTable& ports)
{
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
