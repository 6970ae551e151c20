/*
 * Learns what the ticked devices have in common before the upgrade choice opens. ScanForUpgrade
 * walks them in order, and SharesPlatform builds the platform key from each firmware text. For the
 * two ISP platforms, ScanIsp asks each device for its ISP firmware version and builds the ISP key.
 * A platform or ISP mismatch empties its key and stops further ISP queries, and an ispAllowed that
 * turns false stays false.
 */
#include "firmware/UpgradeScan.h"

#include "app/DeviceText.h"
#include "cgi/CgiUrl.h"
#include "cgi/DeviceInfoQuery.h"
#include "devices/ModelRules.h"

#include <optional>

namespace quillon {
namespace {

// The device's ISP firmware version from its SYSTEM_LOG; none without an answer or value.
std::optional<std::string> IspFirmwareVersion(const std::string& address, const DeviceAccess& access,
                                              Clock& clock)
{
    const HttpReply reply = HttpGet(access, address, CgiCommandUrl(0, "system", "SYSTEM_LOG"),
                                    kReplyBufferSize, clock.TimeoutMs(kCgiTimeoutMs));
    if (reply.result <= 0)
        return std::nullopt;
    std::optional<std::string> value = ExtractReplyValue(reply.body, "ISP Firmware Version ");
    // A trailing carriage return is dropped, and an empty value counts as none.
    if (value && !value->empty() && value->back() == '\r')
        value->pop_back();
    return value && !value->empty() ? value : std::nullopt;
}

void ScanIsp(UpgradeScan& scan, bool& ispCommon, const ScannedDevice& device, bool listedCodeRule,
             const DeviceAccess& access, Clock& clock)
{
    const std::optional<std::string> isp = IspFirmwareVersion(device.address, access, clock);
    if (!isp)
        return;
    // A 19-unit ISP version keys on its first 12 UTF-16 units; any other length uses the fixed key
    // shown.
    const std::string candidate = Utf16Length(*isp) == 19 ? CutToUtf16Units(*isp, 12) : "ISP-F-0100-V";
    // MQX devices use the listed-code test and MQZ devices the image-capable test; failing it
    // marks the ISP parts as coming separately.
    if (!(listedCodeRule ? IspListedCode(*isp) : IspImageCapable(*isp)))
        scan.ispParts = true;
    // The first answering device sets the key. A later different one clears it for good, because
    // ispCommon then stops further calls.
    if (scan.ispKey.empty())
        scan.ispKey = candidate;
    if (candidate != scan.ispKey) {
        ispCommon = false;
        scan.ispKey.clear();
    }
}

// Characters 10 to 16 of a version.
std::string_view MqzVersion(std::string_view firmware)
{
    // A text of nine characters or fewer gives the empty text, which sorts below "5.04.07" and so
    // disallows ISP uploads.
    return firmware.size() <= 9 ? std::string_view() : firmware.substr(9, 7);
}

} // namespace

std::vector<ScannedDevice> TickedForScan(const DeviceList& list)
{
    std::vector<ScannedDevice> devices;
    for (const DeviceKey key : list.TickedDevices())
        devices.push_back({list.GetCellText(key, ColumnId::Address).value_or(""),
                           list.GetCellText(key, ColumnId::Firmware).value_or("")});
    return devices;
}

bool SharesPlatform(std::string& platformKey, const std::string& firmware)
{
    const std::string platform = CutToUtf16Units(firmware, 5);
    if (platformKey.empty())
        platformKey = platform;
    // An empty firmware text always breaks the key, even on the first device.
    if (firmware.empty() || platform != platformKey) {
        platformKey.clear();
        return false;
    }
    return true;
}

UpgradeScan ScanForUpgrade(const std::vector<ScannedDevice>& devices, const DeviceAccess& access,
                           Clock& clock)
{
    UpgradeScan scan;
    bool platformCommon = true;
    bool ispCommon = true;
    for (const ScannedDevice& device : devices) {
        // Once the platform breaks, SharesPlatform is not called again, so the emptied key stays
        // empty.
        if (platformCommon && !SharesPlatform(scan.platformKey, device.firmware)) {
            platformCommon = ispCommon = false;
            scan.ispKey.clear();
        }
        if (!scan.ispAllowed || !ispCommon)
            continue;
        // Only these two platform keys query the devices; for any other the ISP key stays empty.
        if (scan.platformKey == "MQX-V") {
            ScanIsp(scan, ispCommon, device, true, access, clock);
        } else if (scan.platformKey == "MQZ-V") {
            if (MqzVersion(device.firmware) < "5.04.07")
                scan.ispAllowed = false;
            else
                ScanIsp(scan, ispCommon, device, false, access, clock);
        }
    }
    return scan;
}

} // namespace quillon
