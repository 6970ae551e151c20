#include "tasks/ManualDevices.h"

#include "app/DeviceText.h"
#include "cgi/DeviceInfoQuery.h"
#include "cgi/ModelRules.h"
#include "tasks/TaskStatus.h"

#include <charconv>

namespace quillon {
namespace {

namespace Warning {
constexpr int ConflictedAddress = 554;
constexpr int PortMissing = 1231;
constexpr int PortInvalid = 1232;
constexpr int NotUnicast = 1233;
} // namespace Warning

// Four dot-separated decimal parts: 1-223, 0-255, 0-255, 1-254.
bool IsUnicastAddress(std::string_view address)
{
    static constexpr int low[] = {1, 0, 0, 1};
    static constexpr int high[] = {223, 255, 255, 254};
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = address.find('.');
        if ((part < 3) == (dot == std::string_view::npos))
            return false;
        const std::string_view digits = address.substr(0, dot);
        int value = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || digits.size() > 3 || error != std::errc() ||
            end != digits.data() + digits.size() || value < low[part] || value > high[part])
            return false;
        address = part < 3 ? address.substr(dot + 1) : std::string_view();
    }
    return true;
}

std::uint32_t StatusOf(ManualQueryMode mode, bool answered)
{
    if (mode == ManualQueryMode::Addition)
        return answered ? TaskStatus::Success : TaskStatus::Failed;
    return answered ? TaskStatus::ManualAdded : TaskStatus::ManualFailed;
}

} // namespace

int CheckManualAddition(std::string_view address, std::string_view portText, const DeviceList& list)
{
    if (!IsUnicastAddress(address))
        return Warning::NotUnicast;
    if (portText.empty())
        return Warning::PortMissing;
    const long port =
        portText.find_first_not_of("0123456789") == std::string_view::npos && portText.size() <= 6
            ? LeadingInteger(portText)
            : -1;
    if (port < 1 || port > 65535)
        return Warning::PortInvalid;
    int rows = 0;
    for (const DeviceKey key : list.TopLevelRows()) {
        if (list.GetCellText(key, 500) == address && ++rows == 2)
            return Warning::ConflictedAddress;
    }
    return 0;
}

void ManualDeviceQuery(const DeviceAccess& access, UiThread& ui, DiscoveryOwner& owner,
                       const std::vector<ManualQueryEntry>& entries, ManualQueryMode mode)
{
    for (const ManualQueryEntry& entry : entries) {
        DeviceInfo info;
        const std::uint32_t flags = QueryDeviceInfo(access, 0, entry.address, info);
        std::uint32_t report = 0;
        if (mode == ManualQueryMode::SearchStart && info[DeviceInfo::Mac] != entry.expectedMac) {
            // Not the device remembered at this address: show what was remembered, as failed.
            info = DeviceInfo();
            info[DeviceInfo::Address] = entry.address;
            info[DeviceInfo::Mac] = entry.expectedMac;
            report = TaskStatus::ManualFailed | ReportFlag::Unreachable;
        } else {
            report = flags | StatusOf(mode, flags == 0);
        }
        const std::string firmware = info[DeviceInfo::Firmware];
        const int channels = ChannelCount(firmware);
        if (channels > 0) {
            info[DeviceInfo::Multicast].clear();
            info[DeviceInfo::ChannelLabel].clear();
        }
        ui.Send([&] { owner.OnDeviceInfo(info, report | ReportFlag::Manual); });
        for (int channel = 1; channel <= channels; ++channel) {
            info[DeviceInfo::Firmware] = firmware;
            QueryDeviceInfo(access, channel, entry.address, info);
            ui.Send([&] {
                owner.AddUrlLogin(entry.address);
                owner.OnDeviceInfo(info, 0);
            });
        }
    }
}

} // namespace quillon
