// What a search's list costs the thread that merges the answers: the time of each
// ExportDeviceLine for a burst of devices, and the time until the writer has the burst on
// disk. "one write per line" waits for each line before the next, as every line was written
// before the list had a writer of its own.
// Usage: search_export_bench [devices] [folder]
#include "ExitWrites.h"

#include "tasks/SearchExport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace quillon;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void Run(const char* name, int devices, const std::string& folder, bool flushEachLine)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SearchExport list;
    list.SetFolder(folder + "/");
    list.StartSearch(1402652701);
    Clock::duration calls{}, longest{};
    const auto start = Clock::now();
    for (int device = 0; device < devices; ++device) {
        const auto before = Clock::now();
        list.ExportDeviceLine(testing::ListedDevice(device), true);
        const auto took = Clock::now() - before;
        calls += took;
        longest = std::max(longest, took);
        if (flushEachLine)
            list.Flush();
    }
    const auto queued = Clock::now();
    list.Flush();
    const auto flushed = Clock::now();
    std::printf("%-20s %7d %14.2f %14.2f %12.3f %12.3f %10ju\n", name, devices,
                1e6 * Seconds(calls) / devices, 1e6 * Seconds(longest), Seconds(queued - start),
                Seconds(flushed - start),
                static_cast<std::uintmax_t>(std::filesystem::file_size(list.FilePath())));
}

} // namespace

int main(int argc, char** argv)
{
    const int devices = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string folder =
        argc > 2 ? std::string(argv[2])
                 : (std::filesystem::temp_directory_path() / ("export-bench-" + std::to_string(getpid())))
                       .string();
    std::printf("%-20s %7s %14s %14s %12s %12s %10s\n", "variant", "devices", "call mean us", "call max us",
                "calls s", "on disk s", "bytes");
    Run("burst", devices, folder, false);
    Run("one write per line", devices, folder, true);
    std::filesystem::remove_all(folder);
}
