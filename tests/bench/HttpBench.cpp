// Devices asked over HTTP in a lab: an Advanced Search of many simulated cameras that each
// take a few milliseconds per answer, and HttpGet from many threads against one device.
//   http_bench [DEVICES] [THREADS] [AT_A_TIME]
//   (root; default 200 devices, 64 threads, the default QUERY_PARALLEL)
#include "support/CameraFleet.h"
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "cgi/HttpGet.h"
#include "tasks/SearchSection.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace quillon;
using SteadyClock = std::chrono::steady_clock;

namespace {
// Converts a steady-clock duration into fractional seconds.
double Seconds(SteadyClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Positional arguments: devices, then threads, then the query parallelism. atoi turns text
    // that is not a number into 0.
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 64;
    const int parallel = argc > 3 ? std::atoi(argv[3]) : kDefaultQueryParallel;
    if (!testing::RunningAsRoot()) {
        std::fprintf(stderr, "http_bench: run as root (it builds a private network lab)\n");
        return 2;
    }
    // The host address and the fleet both use 11.
    testing::Lab lab({testing::HostAddressOf(11)});
    nlohmann::json fleet = testing::CameraFleet(count, 11);
    for (nlohmann::json& device : fleet["devices"])
        device["http_delay_ms"] = 5; // each answer takes a little while, as on a real device
    lab.StartFleet(fleet);
    lab.EnterHost();

    int completed = 0;
    double searchSeconds = 0;
    {
        testing::SearchRig rig(lab.Folder(), parallel);
        const SteadyClock::time_point start = SteadyClock::now();
        rig.search.StartSearch(true, lab.AdapterAddress());
        // Waits until every device is listed and the finder is no longer busy, for at most 600
        // seconds.
        rig.ServeUntil([&] { return rig.owner.DeviceCount() == count && !rig.finder.Busy(); },
                       std::chrono::seconds(600));
        searchSeconds = Seconds(SteadyClock::now() - start);
        // A row counts as completed when its statusId is 0 and its third cell holds text.
        for (const auto& [key, record] : rig.owner.List().Rows())
            completed += record.statusId == 0 && record.cells.size() > 2 && !record.cells[2].empty();
    }
    std::printf("advanced search: %d devices, %d at a time, %d rows completed with their camera names, last "
                "after %.2f s (%.1f ms per device; target for 200 devices 8 at a time: 2 s or less)\n",
                count, parallel, completed, searchSeconds, searchSeconds * 1000 / count);

    // A fresh port table and fresh credentials, separate from the ones the rig used.
    HttpPortTable ports;
    UserCredentials credentials;
    const DeviceAccess access{ports, credentials};
    std::atomic<long> ok{0}, failed{0};
    // The deadline is shared by every thread and is fixed before any thread starts; each thread
    // loops until it passes.
    const SteadyClock::time_point end = SteadyClock::now() + std::chrono::seconds(5);
    std::vector<std::thread> workers;
    const SteadyClock::time_point start = SteadyClock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            while (SteadyClock::now() < end) {
                const HttpReply reply =
                    HttpGet(access, "10.11.1.2", "/cgi-bin/cmd/system?SYSTEM_INFO", kReplyBufferSize, 5000);
                (reply.result > 0 ? ok : failed)++;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const double seconds = Seconds(SteadyClock::now() - start);
    std::printf("HttpGet from %d threads against one device: %ld answered, %ld failed, %.0f calls/s\n",
                threads, ok.load(), failed.load(), ok.load() / seconds);
    // Exit code 0 requires every device's row to be completed and not one HttpGet failure.
    return completed == count && failed == 0 ? 0 : 1;
}
