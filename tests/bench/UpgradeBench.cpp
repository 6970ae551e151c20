// A firmware upgrade of many simulated cameras at once with one large image: the process's
// peak memory, the aggregate upload throughput over the lab link, and the time from the
// start to the last upload finished; then curl uploads the same file to the same devices
// at once, for comparison in the same run.
//   upgrade_bench [DEVICES] [MIB]   (root; default 200 devices, 32 MiB)
#include "ListObserver.h"
#include "support/CameraFleet.h"
#include "support/CompressedClock.h"
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "devices/TaskStatus.h"
#include "firmware/UpgradeThreads.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <thread>

using namespace quillon;
using SteadyClock = std::chrono::steady_clock;

namespace {

// ru_maxrss is a high-water mark, in KiB on Linux, so memoryBefore and the final figure are both
// peaks so far.
long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(SteadyClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The search restarts one byte past each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const long mib = argc > 2 ? std::atol(argv[2]) : 32;
    if (!testing::RunningAsRoot()) {
        std::fprintf(stderr, "upgrade_bench: run as root (it builds a private network lab)\n");
        return 2;
    }
    testing::Lab lab({testing::HostAddressOf(13)});
    const std::string file = lab.Folder() + "R2K-T7Q-V2.2-K3.upg";
    {
        std::ofstream image(file, std::ios::binary);
        // The single 1 MiB block is refilled for each MiB with bytes that depend on both the
        // position and n, so successive MiB differ. The file is exactly mib MiB, which matches
        // size below.
        std::string block(1 << 20, '\0');
        for (long n = 0; n < mib; ++n) {
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<char>(i * 131 + n * 7 + i / 4093);
            image << block;
        }
    }
    // The image size in bytes: the default 32 gives 32 << 20 = 33554432.
    const std::uint64_t size = static_cast<std::uint64_t>(mib) << 20;
    lab.StartFleet(testing::CameraFleet(count, 13));
    lab.EnterHost();

    testing::SearchRig rig(lab.Folder());
    rig.search.StartSearch(false, lab.AdapterAddress());
    rig.ServeUntil([&] { return rig.owner.DeviceCount() == count; }, std::chrono::seconds(10));
    rig.owner.TickAll(true);
    const long memoryBefore = PeakResidentKiB();

    SteadyClock::time_point firstUpload = SteadyClock::time_point::max();
    SteadyClock::time_point lastUploaded = SteadyClock::time_point::min();
    // Starting at max and min makes the first Uploading and Rebooting seen become the bounds. The
    // upload window runs from the earliest upload on any row to the latest entry into Rebooting.
    const testing::ListObserver times(rig.owner, [&](DeviceKey, int status) {
        if (status == TaskStatus::Uploading)
            firstUpload = std::min(firstUpload, SteadyClock::now());
        if (status == TaskStatus::Rebooting)
            lastUploaded = std::max(lastUploaded, SteadyClock::now());
    });
    // The reboot wait and the confirmations compressed; the upload's own limits are far off.
    testing::CompressedClock clock(10);
    // Only the upgrade reads the compressed clock; every time this program prints comes from
    // steady_clock.
    StatusSink status(rig.ui, rig.owner);
    const UpgradeContext context{rig.access, status, clock};
    const SteadyClock::time_point start = SteadyClock::now();
    // The jobs run on UpgradeThreads(), which is polled until all have ended and then joined
    // before any row is read.
    StartUpgradeJobs(MakeUpgradeJobs(rig.owner.List(), UpdateKind::Firmware, file, ""), context);
    rig.ui.ServeUntil([&] { return UpgradeThreads().AllEnded(); }, std::chrono::milliseconds(200));
    UpgradeThreads().JoinAll();

    int succeeded = 0;
    for (const auto& [key, record] : rig.owner.List().Rows())
        succeeded += record.statusId == TaskStatus::Success;
    const double uploadSeconds = Seconds(lastUploaded - firstUpload);
    // The rate is bytes times devices over the window, in MiB/s. For example, 32 MiB to 200
    // devices in 64 s gives 100 MiB/s.
    const double ours = static_cast<double>(size) * count / uploadSeconds / (1 << 20);
    std::printf(
        "upgrade of %d devices with %ld MiB: %d succeeded; last upload finished %.1f s after the start; "
        "uploads %.1f s, %.1f MiB/s together; peak memory %ld KiB (%ld KiB before the task)\n",
        count, mib, succeeded, Seconds(lastUploaded - start), uploadSeconds, ours, PeakResidentKiB(),
        memoryBefore);
    std::fflush(stdout);

    // curl: the same file through the same form to every device at once, once they are back.
    lab.LeaveHost();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const std::string accepted = "-> accepted";
    // curl's acceptances are counted as the growth of the fleet log after this point, so the lines
    // logged during the first upgrade are left out.
    const std::size_t acceptedBefore = Count(lab.FleetLog(), accepted);
    std::string addresses;
    // Only device rows contribute, one address per line; a row with no address cell adds an empty
    // line.
    for (const auto& [key, record] : rig.owner.List().Rows())
        if (record.isDevice)
            addresses += rig.owner.List().GetCellText(key, ColumnId::Address).value_or("") + "\n";
    // xargs runs up to count curls at once, one per address line, with {} replaced by the address.
    // Each curl posts the image as file1 along with submit=Apply.
    const std::string command =
        "printf '" + addresses + "' | xargs -P " + std::to_string(count) +
        " -I{} curl -s -o /dev/null -F 'file1=@" + file +
        ";type=application/x-gzip-compressed' -F submit=Apply http://{}/cgi-bin/upgrade.cgi";
    const SteadyClock::time_point curlStart = SteadyClock::now();
    const testing::CommandResult curl = lab.RunInHost({"sh", "-c", command});
    const double curlSeconds = Seconds(SteadyClock::now() - curlStart);
    const std::size_t curlAccepted = Count(lab.FleetLog(), accepted) - acceptedBefore;
    // The rate is computed for all count devices even when fewer were accepted, so it matches ours
    // only when every upload got through.
    const double theirs = static_cast<double>(size) * count / curlSeconds / (1 << 20);
    std::printf("curl, %d at once: %zu accepted in %.1f s, %.1f MiB/s together (exit %d); ours/curl = %.2f\n",
                count, curlAccepted, curlSeconds, theirs, curl.status, ours / theirs);
    // The exit code reflects only the task's own upgrade, not the curl comparison.
    return succeeded == count ? 0 : 1;
}
