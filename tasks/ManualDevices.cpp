/*
 * Checks a hand addition and queries hand-added devices. QueryManualDevice asks one entry for its
 * device info, then each of its channels, and RunInOrder spreads the entries over worker threads.
 * The delivery step hands each entry's reports to the owner on the UI thread, in entry order. The
 * status depends on the mode: SearchStart also compares the answered MAC with the remembered one,
 * while Addition looks only at whether the device answered.
 */
#include "tasks/ManualDevices.h"

#include "app/DeviceText.h"
#include "app/Ipv4Text.h"
#include "cgi/DeviceInfoQuery.h"
#include "devices/ModelRules.h"
#include "devices/TaskStatus.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace quillon {
namespace {

namespace Warning {
constexpr int ConflictedAddress = 554;
constexpr int PortMissing = 1231;
constexpr int PortInvalid = 1232;
constexpr int NotUnicast = 1233;
} // namespace Warning

// Four dot-separated decimal parts: 1-223, 0-255, 0-255, 1-254.
bool IsUnicastAddress(std::string_view text)
{
    const std::optional<std::uint32_t> address = ParseAddress(text);
    if (!address)
        return false;
    const std::uint32_t first = *address >> 24, last = *address & 0xFF;
    return first >= 1 && first <= 223 && last >= 1 && last <= 254;
}

std::uint32_t StatusOf(ManualQueryMode mode, bool answered)
{
    if (mode == ManualQueryMode::Addition)
        return answered ? TaskStatus::Success : TaskStatus::Failed;
    return answered ? TaskStatus::ManualAdded : TaskStatus::ManualFailed;
}

struct ManualReport
{
    DeviceInfo info;
    std::uint32_t flags = 0;
    bool channelRow = false;
};

// One device's reports: the device, then each of its channels, asked one after another.
std::vector<ManualReport> QueryManualDevice(const DeviceAccess& access, long timeoutMs,
                                            const ManualQueryEntry& entry, ManualQueryMode mode)
{
    std::vector<ManualReport> reports;
    DeviceInfo info;
    const std::uint32_t flags = QueryDeviceInfo(access, 0, entry.address, info, timeoutMs);
    std::uint32_t report = 0;
    // Only SearchStart checks identity; an Addition entry's expectedMac is not compared.
    if (mode == ManualQueryMode::SearchStart && info[DeviceInfo::Mac] != entry.expectedMac) {
        // Not the device remembered at this address: show what was remembered, as failed.
        info = DeviceInfo();
        info[DeviceInfo::Address] = entry.address;
        info[DeviceInfo::Mac] = entry.expectedMac;
        report = TaskStatus::ManualFailed | ReportFlag::Unreachable;
    } else {
        // flags == 0 counts as answered; the query's own flags are kept beside the mode's success
        // or failure status.
        report = flags | StatusOf(mode, flags == 0);
    }
    const std::string firmware = info[DeviceInfo::Firmware];
    const int channels = ChannelCount(firmware);
    if (channels > 0) {
        info[DeviceInfo::Multicast].clear();
        info[DeviceInfo::ChannelLabel].clear();
    }
    reports.push_back({info, report | ReportFlag::Manual, false});
    for (int channel = 1; channel <= channels; ++channel) {
        // Each channel row starts from the info of the row before, with the device's firmware text
        // put back.
        info[DeviceInfo::Firmware] = firmware;
        QueryDeviceInfo(access, channel, entry.address, info, timeoutMs);
        // Channel rows carry no flags, and the channel query's result is not looked at.
        reports.push_back({info, 0, true});
    }
    return reports;
}

// Computes results for 0..count-1 on up to `parallel` threads and delivers them on the
// calling thread in index order, each as soon as it and every one before it are done.
template <typename Compute, typename Deliver>
void RunInOrder(std::size_t count, int parallel, const Compute& compute, const Deliver& deliver)
{
    using Result = std::invoke_result_t<Compute, std::size_t>;
    // Each slot is filled by one worker and emptied by the delivering loop, both under the mutex.
    std::vector<std::optional<Result>> results(count);
    std::mutex mutex;
    std::condition_variable done;
    std::size_t next = 0;
    const auto work = [&] {
        for (;;) {
            std::size_t i = 0;
            {
                std::lock_guard lock(mutex);
                if (next == count)
                    return;
                // Indices are handed out in rising order, so the lowest undelivered index is
                // always taken by some thread and the delivering loop cannot wait forever.
                i = next++;
            }
            Result result = compute(i);
            std::lock_guard lock(mutex);
            results[i] = std::move(result);
            // Wakes the delivering loop, which rechecks whether its own index is filled.
            done.notify_all();
        }
    };
    std::vector<std::thread> threads;
    const std::size_t threadCount =
        std::min<std::size_t>(count, static_cast<std::size_t>(std::max(parallel, 1)));
    for (std::size_t t = 0; t < threadCount; ++t)
        threads.emplace_back(work);
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<Result> result;
        {
            std::unique_lock lock(mutex);
            // Later results may already be stored; they stay until every earlier one has been
            // delivered.
            done.wait(lock, [&] { return results[i].has_value(); });
            result = std::move(results[i]);
            results[i].reset();
        }
        // deliver runs outside the lock, so the workers keep storing results meanwhile.
        deliver(i, *result);
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

int CheckManualAddition(std::string_view address, std::string_view portText, const DeviceList& list)
{
    if (!IsUnicastAddress(address))
        return Warning::NotUnicast;
    if (portText.empty())
        return Warning::PortMissing;
    // Only all-digit text of at most six characters reaches LeadingInteger; anything else becomes
    // -1. Example: "8080" gives 8080, "80a" gives -1, and "070000" gives 70000, which is refused
    // below.
    const long port =
        portText.find_first_not_of("0123456789") == std::string_view::npos && portText.size() <= 6
            ? LeadingInteger(portText)
            : -1;
    if (port < 1 || port > 65535)
        return Warning::PortInvalid;
    int rows = 0;
    // The second row whose cell 500 equals the address refuses at once; a single existing row
    // passes.
    for (const DeviceKey key : list.TopLevelRows()) {
        if (list.GetCellText(key, 500) == address && ++rows == 2)
            return Warning::ConflictedAddress;
    }
    return 0;
}

void ManualDeviceQuery(const DeviceAccess& access, Clock& clock, UiThread& ui, DiscoveryOwner& owner,
                       const std::vector<ManualQueryEntry>& entries, ManualQueryMode mode, int parallel)
{
    // Computed once, before any thread starts, and shared by every request.
    const long timeoutMs = clock.TimeoutMs(kCgiTimeoutMs);
    RunInOrder(
        entries.size(), parallel,
        [&](std::size_t i) { return QueryManualDevice(access, timeoutMs, entries[i], mode); },
        [&](std::size_t i, const std::vector<ManualReport>& reports) {
            // Send is synchronous (as StatusSink's header states), so capturing reports and
            // entries by reference holds for the whole call.
            ui.Send([&] {
                for (const ManualReport& report : reports) {
                    if (report.channelRow)
                        owner.AddUrlLogin(entries[i].address);
                    owner.OnDeviceInfo(report.info, report.flags);
                }
            });
        });
}

} // namespace quillon
