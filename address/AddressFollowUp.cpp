/*
 * Follows up an address change per device and, with DHCP, rediscovers the devices by MAC. Each
 * worker marks its device waiting, then waits either for it to answer on its static address or for
 * the watcher to set its found flag, and reports success or failure. A worker's waits are
 * cancelled through its own refused flag. The watcher only ever sets found flags and stops once
 * each device is found or refused.
 */
#include "address/AddressFollowUp.h"

#include "devices/TaskStatus.h"
#include "tasks/SystemInfoPoll.h"

#include <optional>
#include <unordered_set>

namespace quillon {
namespace {

using namespace AddressFollowUpTiming;

constexpr SystemInfoPolls kStaticPollPlan{kStaticRestart, kStaticPolls, kPause, kCgiTimeoutMs};

// nullopt when abandoned or refused.
std::optional<bool> DynamicDeviceFound(const AddressFollowUpTask& task, const DeviceAccess& access,
                                       const DeviceFlags& found, Clock& clock)
{
    // A DHCP device is given 90 s plus 119 pauses of 5 s, 685 s in all, before it counts as not
    // found.
    if (!access.Wait(clock, kDynamicRestart))
        return std::nullopt;
    for (int check = 1; check <= kDynamicChecks; ++check) {
        if (found.IsSet(task.index))
            return true;
        if (check < kDynamicChecks && !access.Wait(clock, kPause))
            return std::nullopt;
    }
    return false;
}

bool AllFoundOrRefused(const FollowUpFlags& flags)
{
    for (std::size_t i = 0; i < flags.found.Size(); ++i) {
        if (!flags.found.IsSet(i) && !flags.refused.IsSet(i))
            return false;
    }
    return true;
}

} // namespace

void AddressFollowUpWorker(const AddressFollowUpTask& task, const DeviceAccess& access,
                           const FollowUpFlags& flags, StatusSink& status, Clock& clock)
{
    if (IsSet(access.abandon))
        return;
    status.SetStatus(task.key, TaskStatus::AddressChangeWaiting);
    // This device's waits and polls end as soon as its reply says it refused.
    DeviceAccess device = access;
    // The copy's cancel points at this device's refused flag, so a refusal ends its waits with
    // nullopt.
    device.cancel = &flags.refused.At(task.index);
    const std::optional<bool> back =
        task.dynamic ? DynamicDeviceFound(task, device, flags.found, clock)
                     : WaitUntilAnswering(task.newAddress, kStaticPollPlan, device, clock);
    // nullopt without abandon means a refusal, which value_or(false) turns into AddressFailed
    // below.
    if (!back && IsSet(access.abandon))
        return;
    status.SetStatus(task.key, back.value_or(false) ? TaskStatus::AddressSuccess : TaskStatus::AddressFailed);
}

void RediscoveryWatcher(const RediscoveryWatch& watch, FollowUpFlags& flags, UiThread& ui,
                        DeviceListOwner& owner, const DiscoveryRequest& discover, Clock& clock,
                        const std::atomic<bool>* abandon, const std::atomic<bool>& stop)
{
    // At most 150 s plus ten rounds of 90 s, 1050 s in all, before the watcher gives up.
    if (!WaitUnlessStopped(clock, kWatcherStart, abandon, &stop))
        return;
    for (int round = 0; round < kWatcherRounds; ++round) {
        ui.Send([&] { owner.ClearSeenMacs(); });
        discover(watch.adapterAddress);
        if (!WaitUnlessStopped(clock, kWatcherRound, abandon, &stop))
            return;
        // A copy taken on the user-interface thread, matched here, keeps that thread's share short.
        SeenMacList seen;
        ui.Send([&] { seen = owner.SeenMacs(); });
        const std::unordered_set<std::string> seenSet(seen.begin(), seen.end());
        // Bounded by both sizes, so MACs beyond the flags stay unmatched.
        for (std::size_t i = 0; i < watch.macs.size() && i < flags.found.Size(); ++i) {
            if (seenSet.count(watch.macs[i]))
                flags.found.Set(i);
        }
        if (AllFoundOrRefused(flags))
            break;
    }
    // A stopped watcher leaves the list alone, since a newer watcher may be using it.
    if (!stop.load() && !IsSet(abandon))
        ui.Send([&] { owner.ClearSeenMacs(); });
}

} // namespace quillon
