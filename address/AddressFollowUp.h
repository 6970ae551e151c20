#pragma once
// After the datagrams: one thread per device waits for it to come back on its new address
// and reports success or failure; with DHCP, a watcher searches again and again and marks
// the devices whose MAC was seen. A device that refused the change fails at once.
#include "address/DeviceFlags.h"
#include "app/Clock.h"
#include "app/UiThread.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceListOwner.h"
#include "tasks/StatusSink.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quillon {

namespace AddressFollowUpTiming {
constexpr std::chrono::milliseconds kStaticRestart(30000);
constexpr int kStaticPolls = 60;
constexpr std::chrono::milliseconds kDynamicRestart(90000);
constexpr int kDynamicChecks = 120;
constexpr std::chrono::milliseconds kPause(5000);
constexpr std::chrono::milliseconds kWatcherStart(150000);
constexpr int kWatcherRounds = 10;
constexpr std::chrono::milliseconds kWatcherRound(90000);
} // namespace AddressFollowUpTiming

// One device's own parameters, copied before its thread starts.
struct AddressFollowUpTask
{
    DeviceKey key = 0;
    std::string mac;
    std::string newAddress;
    bool dynamic = false;
    std::size_t index = 0; // in ticked order: the device's flags
};

// What the follow-up of one change shares between its threads: which devices the watcher has
// found again, and which refused the change (their reply said so).
struct FollowUpFlags
{
    explicit FollowUpFlags(std::size_t count) : found(count), refused(count) {}
    DeviceFlags found;
    DeviceFlags refused;
};

// Reports 1004, waits for the device (static: SYSTEM_INFO answered on the new address;
// dynamic: its found flag set), then reports 511 or 516; a refusal ends the wait at once
// with 516. Once the access is abandoned it ends at once without a final status (the
// program is closing).
void AddressFollowUpWorker(const AddressFollowUpTask& task, const DeviceAccess& access,
                           const FollowUpFlags& flags, StatusSink& status, Clock& clock);

// Sends a discovery request from an adapter address (DeviceFinder::SendDiscoveryRequest).
using DiscoveryRequest = std::function<void(const std::string& adapterAddress)>;

struct RediscoveryWatch
{
    std::string adapterAddress;
    std::vector<std::string> macs; // in ticked order, one per flag
};

// Waits, then up to ten rounds of: clear the found list, search, wait, set the found flags
// of the MACs seen (exact, case-sensitive); stops when every device is found or has refused,
// then clears the found list. The found list is the owner's list of MACs seen, touched only
// through ui.Send. Ends early, leaving the found list alone, when `abandon` (the program is
// closing) or `stop` (a newer watcher took over) is set.
void RediscoveryWatcher(const RediscoveryWatch& watch, FollowUpFlags& flags, UiThread& ui,
                        DeviceListOwner& owner, const DiscoveryRequest& discover, Clock& clock,
                        const std::atomic<bool>* abandon, const std::atomic<bool>& stop);

} // namespace quillon
