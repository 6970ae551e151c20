// SIGKILL at random moments of the exit writes, a few hundred times each, with the figures
// for the notes: kills, kills inside a write, files found whole and broken. The in-place
// writer is the control: it shows the check finds torn files when there are any.
// Usage: exit_write_kill_bench [kills per write] [seed]
#include "ExitWrites.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace quillon::testing;

int main(int argc, char** argv)
{
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 7;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("kill-bench-" + std::to_string(getpid()))).string();
    const std::pair<ExitWrite, const char*> writes[] = {
        {ExitWrite::Settings, "settings file (temporary file, fsync, rename)"},
        {ExitWrite::SearchList, "search list append (temporary file, fsync, rename)"},
        {ExitWrite::PlainSettings, "control: settings written in place"},
    };
    std::printf("%-52s %6s %10s %9s %7s %7s %8s\n", "write", "kills", "mid-write", "replaced", "whole",
                "broken", "seconds");
    for (const auto& [write, name] : writes) {
        const auto start = std::chrono::steady_clock::now();
        const KillFigures figures = KillExitWrites(EXIT_WRITER, write, folder, kills, seed);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-52s %6d %10d %9d %7d %7d %8.1f\n", name, figures.kills, figures.midWrite,
                    figures.replaced, figures.oldOrNew, figures.broken, seconds);
        for (const std::string& fault : figures.faults)
            std::printf("    %s\n", fault.c_str());
    }
    return 0;
}
