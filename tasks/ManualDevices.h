#pragma once
// Devices beyond the broadcast domain, added by address and HTTP port: the checks of an
// addition, the query that lists them (at every search start and for a new addition) and
// their removal.
#include "app/Clock.h"
#include "app/UiThread.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceList.h"
#include "devices/DiscoveryOwner.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct ManualQueryEntry
{
    std::string address;
    std::string expectedMac; // empty for a new addition
};

enum class ManualQueryMode
{
    SearchStart, // remembered devices: 540 when they answer as expected, 541 otherwise
    Addition,    // a new device: 508 when it answers, 513 otherwise
};

// The warning string id an addition is refused with, or 0: the address must be a unicast
// address (1233), the port given (1231) and from 1 to 65535 (1232), and the address may
// not be shown by two or more device rows already (554).
int CheckManualAddition(std::string_view address, std::string_view portText, const DeviceList& list);

// Queries the entries and reports each to the owner (through the UiThread), with its status
// and the manual mark; a multi-channel device is followed by one report per channel. Up to
// `parallel` devices are asked at once, each device's requests one after another, and the
// reports reach the owner in the entries' order. Runs on a thread of its own. Once access
// is abandoned, the devices not yet heard are reported as not answering. The clock gives the
// requests' time-out.
void ManualDeviceQuery(const DeviceAccess& access, Clock& clock, UiThread& ui, DiscoveryOwner& owner,
                       const std::vector<ManualQueryEntry>& entries, ManualQueryMode mode, int parallel = 1);

} // namespace quillon
