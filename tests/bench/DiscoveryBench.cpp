// One search in a lab against a fleet of simulated cameras: how many answers arrive as rows,
// and how long after the request the last row is listed.
//   discovery_bench [DEVICES]   (root; default 1000)
#include "support/Lab.h"
#include "support/SearchRig.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>

using namespace quillon;
using Clock = std::chrono::steady_clock;

namespace {

nlohmann::json Fleet(int count)
{
    nlohmann::json devices = nlohmann::json::array();
    for (int n = 0; n < count; ++n) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:1A:2B:00:%02X:%02X", n >> 8 & 0xFF, n & 0xFF);
        devices.push_back(
            {{"kind", "camera"},
             {"address", "10.10." + std::to_string(n / 250 + 1) + "." + std::to_string(n % 250 + 2)},
             {"netmask", "255.255.0.0"},
             {"mac", mac},
             {"firmware", "R2K-T7Q-K3-V2.1.4"},
             {"model", "IPC-2100"},
             {"serial1", "S"},
             {"serial2", "SN" + std::to_string(100000 + n)},
             {"multicast", "239.0.0.1"}});
    }
    return {{"devices", devices}};
}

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
    testing::Lab lab({"10.10.0.1/16"});
    lab.StartFleet(Fleet(count), true);
    lab.EnterHost();

    testing::SearchRig rig(lab.Folder());
    Clock::time_point lastRow;
    rig.owner.SetDeviceRowAddedHandler([&](const DeviceInfo&) { lastRow = Clock::now(); });
    const Clock::time_point request = Clock::now();
    rig.search.StartSearch(false, lab.AdapterAddress());
    rig.ServeUntil([&] { return rig.owner.DeviceCount() == count; }, std::chrono::seconds(10));
    rig.ServeUntil([] { return false; }, std::chrono::milliseconds(500)); // stragglers and duplicates
    const int listed = rig.owner.DeviceCount();
    const double lastMs = std::chrono::duration<double, std::milli>(lastRow - request).count();
    const int sent = AnswersSent(lab.FleetLog());
    std::printf("devices %d, answers sent %d, rows listed %d, lost %d, last row %.1f ms after the request\n",
                count, sent, listed, sent - listed, listed ? lastMs : -1.0);
    return listed == count ? 0 : 1;
}
