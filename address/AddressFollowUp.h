#pragma once
// After the datagrams: one thread per device waits for it to come back on its new address
// and reports success or failure; with DHCP, a watcher searches again and again and marks
// the devices whose MAC was seen.
#include "address/FoundFlags.h"
#include "app/Clock.h"
#include "app/UiThread.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceIndexes.h"
#include "devices/DeviceRecord.h"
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

constexpr const char* kAddressPollPath = "/cgi-bin/cmd/system?SYSTEM_INFO";

// One device's own parameters, copied before its thread starts.
struct AddressFollowUpTask
{
    DeviceKey key = 0;
    std::string mac;
    std::string newAddress;
    bool dynamic = false;
    std::size_t index = 0; // in ticked order: the device's found flag
};

// Reports 1004, waits for the device (static: SYSTEM_INFO answered on the new address;
// dynamic: its found flag set), then reports 511 or 516. Once the access is abandoned it
// ends at once without a final status (the program is closing).
void AddressFollowUpWorker(const AddressFollowUpTask& task, const DeviceAccess& access,
                           const FoundFlags& found, StatusSink& status, Clock& clock);

// Sends a discovery request from an adapter address (DeviceFinder::SendDiscoveryRequest).
using DiscoveryRequest = std::function<void(const std::string& adapterAddress)>;

struct RediscoveryWatch
{
    std::string adapterAddress;
    std::vector<std::string> macs; // in ticked order, one per found flag
};

// Waits, then up to ten rounds of: clear the found list, search, wait, set the flags of the
// MACs seen (exact, case-sensitive); stops when every flag is set, then clears the found
// list. The found list belongs to the user-interface thread and is only touched through
// ui.Send. Ends early, leaving the found list alone, when `abandon` (the program is closing)
// or `stop` (a newer watcher took over) is set.
void RediscoveryWatcher(const RediscoveryWatch& watch, FoundFlags& found, UiThread& ui,
                        SeenMacList& foundList, const DiscoveryRequest& discover, Clock& clock,
                        const std::atomic<bool>* abandon, const std::atomic<bool>& stop);

} // namespace quillon
