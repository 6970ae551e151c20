#include "address/AddressFollowUp.h"

#include "tasks/TaskStatus.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace quillon {
namespace {

using namespace AddressFollowUpTiming;

bool Abandoned(const std::atomic<bool>* abandon)
{
    return abandon && abandon->load();
}

// A clock wait that also ends, within a second of clock time, when `stop` is set.
bool WaitUnlessStopped(Clock& clock, std::chrono::milliseconds duration, const std::atomic<bool>* abandon,
                       const std::atomic<bool>& stop)
{
    constexpr std::chrono::milliseconds kSlice(1000);
    while (duration.count() > 0) {
        if (stop.load())
            return false;
        const std::chrono::milliseconds step = std::min(duration, kSlice);
        if (!clock.Wait(step, abandon))
            return false;
        duration -= step;
    }
    return !stop.load() && !Abandoned(abandon);
}

// nullopt when abandoned.
std::optional<bool> StaticDeviceAnswers(const AddressFollowUpTask& task, const DeviceAccess& access,
                                        Clock& clock)
{
    if (!clock.Wait(kStaticRestart, access.abandon))
        return std::nullopt;
    for (int poll = 1; poll <= kStaticPolls; ++poll) {
        const HttpReply reply = HttpGet(access, task.newAddress, kAddressPollPath, kReplyBufferSize,
                                        clock.TimeoutMs(kCgiTimeoutMs), false);
        if (access.Abandoned())
            return std::nullopt;
        if (reply.result > 0)
            return true;
        // No pause after the last poll: it could not change the outcome.
        if (poll < kStaticPolls && !clock.Wait(kPause, access.abandon))
            return std::nullopt;
    }
    return false;
}

std::optional<bool> DynamicDeviceFound(const AddressFollowUpTask& task, const DeviceAccess& access,
                                       const FoundFlags& found, Clock& clock)
{
    if (!clock.Wait(kDynamicRestart, access.abandon))
        return std::nullopt;
    for (int check = 1; check <= kDynamicChecks; ++check) {
        if (found.IsSet(task.index))
            return true;
        if (check < kDynamicChecks && !clock.Wait(kPause, access.abandon))
            return std::nullopt;
    }
    return false;
}

} // namespace

void AddressFollowUpWorker(const AddressFollowUpTask& task, const DeviceAccess& access,
                           const FoundFlags& found, StatusSink& status, Clock& clock)
{
    if (access.Abandoned())
        return;
    status.SetStatus(task.key, TaskStatus::AddressChangeWaiting);
    const std::optional<bool> back = task.dynamic ? DynamicDeviceFound(task, access, found, clock)
                                                  : StaticDeviceAnswers(task, access, clock);
    if (!back)
        return;
    status.SetStatus(task.key, *back ? TaskStatus::AddressSuccess : TaskStatus::AddressFailed);
}

void RediscoveryWatcher(const RediscoveryWatch& watch, FoundFlags& found, UiThread& ui,
                        SeenMacList& foundList, const DiscoveryRequest& discover, Clock& clock,
                        const std::atomic<bool>* abandon, const std::atomic<bool>& stop)
{
    if (!WaitUnlessStopped(clock, kWatcherStart, abandon, stop))
        return;
    for (int round = 0; round < kWatcherRounds; ++round) {
        ui.Send([&] { foundList.clear(); });
        discover(watch.adapterAddress);
        if (!WaitUnlessStopped(clock, kWatcherRound, abandon, stop))
            return;
        // A copy taken on the user-interface thread, matched here, keeps that thread's share short.
        SeenMacList seen;
        ui.Send([&] { seen = foundList; });
        const std::unordered_set<std::string> seenSet(seen.begin(), seen.end());
        for (std::size_t i = 0; i < watch.macs.size() && i < found.Size(); ++i) {
            if (seenSet.count(watch.macs[i]))
                found.Set(i);
        }
        if (found.AllSet())
            break;
    }
    if (!stop.load() && !Abandoned(abandon))
        ui.Send([&] { foundList.clear(); });
}

} // namespace quillon
