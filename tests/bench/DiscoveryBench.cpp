// One search in a lab against a fleet of simulated cameras: how many answers arrive as rows,
// and how long after the request the last row is listed.
//   discovery_bench [DEVICES]   (root; default 1000)
#include "ListObserver.h"
#include "support/CameraFleet.h"
#include "support/Lab.h"
#include "support/SearchRig.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>

using namespace quillon;
using SteadyClock = std::chrono::steady_clock;

namespace {
// devsim logs "request N: D devices answered with A datagrams in T ms (F failed)" per request.
int AnswersSent(const std::string& log)
{
    int answers = 0;
    const std::regex line(R"(devices answered with (\d+) datagrams)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        answers += std::stoi((*it)[1]);
    return answers;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (!testing::RunningAsRoot()) {
        std::fprintf(stderr, "discovery_bench: run as root (it builds a private network lab)\n");
        return 2;
    }
    testing::Lab lab({testing::HostAddressOf(10)});
    lab.StartFleet(testing::CameraFleet(count, 10), true);
    lab.EnterHost();

    testing::SearchRig rig(lab.Folder());
    SteadyClock::time_point lastRow;
    const testing::ListObserver rows(rig.owner, {}, [&](const DeviceInfo&) { lastRow = SteadyClock::now(); });
    const SteadyClock::time_point request = SteadyClock::now();
    rig.search.StartSearch(false, lab.AdapterAddress());
    rig.ServeUntil([&] { return rig.owner.DeviceCount() == count; }, std::chrono::seconds(10));
    rig.ServeUntil([] { return false; }, std::chrono::milliseconds(500)); // stragglers and duplicates
    const int listed = rig.owner.DeviceCount();
    const double lastMs = std::chrono::duration<double, std::milli>(lastRow - request).count();
    const int sent = AnswersSent(lab.FleetLog());
    std::printf("devices %d, answers sent %d, rows listed %d, lost %d, last row %.1f ms after the request "
                "(target for 2000 answers: 0 lost, 200 ms or less)\n",
                count, sent, listed, sent - listed, listed ? lastMs : -1.0);
    return listed == count ? 0 : 1;
}
