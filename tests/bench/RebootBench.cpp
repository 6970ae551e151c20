// Save & reboot of many simulated cameras in one task, with the product's real waits: the
// threads it takes, the memory, and how long after the last device is back the task ends.
//   reboot_bench [DEVICES] [REBOOT_SECONDS]   (root; default 500 devices, 40 s)
#include "ListObserver.h"
#include "support/CameraFleet.h"
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "devices/TaskStatus.h"
#include "tasks/RebootWorker.h"
#include "tasks/TaskFrame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sys/resource.h>

using namespace quillon;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Each entry of /proc/self/task is one thread of this process. Names starting with '.' are skipped
// so that . and .. are not counted. The count is 0 if the folder cannot be opened.
int ThreadCount()
{
    int threads = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            threads += entry->d_name[0] != '.';
        closedir(dir);
    }
    return threads;
}

// ru_maxrss is a high-water mark, in KiB on Linux, so it never falls. The figure printed after the
// task is the peak of the whole run.
long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    const int rebootSeconds = argc > 2 ? std::atoi(argv[2]) : 40;
    if (!testing::RunningAsRoot()) {
        std::fprintf(stderr, "reboot_bench: run as root (it builds a private network lab)\n");
        return 2;
    }
    // Every simulated camera stays away for reboot_ms once it reboots, so the default 40 s gives
    // 40000.
    nlohmann::json fleet = testing::CameraFleet(count, 12);
    for (nlohmann::json& device : fleet["devices"])
        device["reboot_ms"] = rebootSeconds * 1000;
    testing::Lab lab({testing::HostAddressOf(12)});
    lab.StartFleet(fleet);
    lab.EnterHost();

    testing::SearchRig rig(lab.Folder());
    rig.search.StartSearch(false, lab.AdapterAddress());
    // The task starts only after every device has answered the search, or after 10 s. All rows are
    // then ticked, so TickedDevices covers the fleet.
    rig.ServeUntil([&] { return rig.owner.DeviceCount() == count; }, std::chrono::seconds(10));
    rig.owner.TickAll(true);
    const long memoryBefore = PeakResidentKiB();

    // When each device took the command: it is back reboot_ms later.
    std::map<DeviceKey, SteadyClock::time_point> accepted;
    // A second Rebooting status for the same key overwrites its time, so the last one counts.
    const testing::ListObserver rebooting(rig.owner, [&](DeviceKey key, int status) {
        if (status == TaskStatus::Rebooting)
            accepted[key] = SteadyClock::now();
    });
    StatusSink status(rig.ui, rig.owner);
    WorkerThreads task;
    int peakThreads = 0;
    const SteadyClock::time_point start = SteadyClock::now();
    // Each worker gets its own copy of work. rig and status are captured by reference, so they
    // must outlive every thread, which JoinAll ensures.
    for (const DeviceKey key : rig.owner.List().TickedDevices()) {
        const RebootTask work = MakeRebootTask(RebootVariant::SaveReboot, key,
                                               *rig.owner.List().GetCellText(key, ColumnId::Address));
        task.Start([&, work] { RebootWorker(work, rig.access, status, TheRealClock()); });
    }
    rig.ui.ServeUntil(
        [&] {
            // The thread count is sampled only when the predicate runs, so a peak between two
            // checks is missed.
            peakThreads = std::max(peakThreads, ThreadCount());
            return task.AllEnded();
        },
        std::chrono::milliseconds(500));
    // The end time is taken before JoinAll, so joining is not counted in the task time.
    const SteadyClock::time_point end = SteadyClock::now();
    task.JoinAll();

    int succeeded = 0;
    // lastBack starts at start, so with no accepted device the ended-after figure equals the task
    // time. For example, a device accepted at 3 s with a 40 s reboot is back at 43 s, and a task
    // ending at 45 s prints 2.0.
    SteadyClock::time_point lastBack = start;
    for (const auto& [key, record] : rig.owner.List().Rows())
        succeeded += record.statusId == TaskStatus::SaveRebootSuccess;
    for (const auto& [key, when] : accepted)
        lastBack = std::max(lastBack, when + std::chrono::seconds(rebootSeconds));
    std::printf(
        "save & reboot of %d devices (back after %d s): %d succeeded, task %.1f s, ended %.1f s after "
        "the last device was back, peak %d threads, peak memory %ld KiB (%ld KiB before the task)\n",
        count, rebootSeconds, succeeded, std::chrono::duration<double>(end - start).count(),
        std::chrono::duration<double>(end - lastBack).count(), peakThreads, PeakResidentKiB(), memoryBefore);
    // The exit code is 0 only if every row shows SaveRebootSuccess.
    return succeeded == count ? 0 : 1;
}
