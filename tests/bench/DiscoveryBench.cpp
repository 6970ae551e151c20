// One search in a lab against a fleet of simulated cameras: how many answers arrive as rows,
// and how long after the request the last row is listed.
//   discovery_bench [DEVICES]   (root; default 1000)
// With --flood, a search against a small fleet while discovery_flood sends from the LAN side
// 100 000 junk datagrams of every length, 100 000 forged 268-byte answers of random bytes,
// 100 000 copies of the real answers and answers from 5 000 forged MACs (FORGED_MACS; past
// the list's cap to see it hold): datagrams sent and received, peak memory, rows listed, time.
//   discovery_bench --flood [FORGED_MACS] [RATE] [stalled]
// (root; defaults 5000 and 20000 datagrams/s). "stalled": the user-interface thread serves
// nothing until the flood is over, as a window busy elsewhere, so everything waits in the
// discovery queues: their bound is what keeps the memory.
#include "ListObserver.h"
#include "support/CameraFleet.h"
#include "support/Lab.h"
#include "support/SearchRig.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>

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

// A field of /proc/self/status in kB ("VmHWM" is the peak resident set).
long StatusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// A counter of the calling thread's network namespace from /proc/net/snmp ("Udp", "InDatagrams").
long SnmpCounter(const std::string& protocol, const std::string& name)
{
    std::ifstream snmp("/proc/net/snmp");
    for (std::string names, values; std::getline(snmp, names) && std::getline(snmp, values);) {
        if (names.rfind(protocol + ":", 0) != 0)
            continue;
        std::istringstream n(names), v(values);
        for (std::string each, value; n >> each && v >> value;) {
            if (each == name)
                return std::atol(value.c_str());
        }
    }
    return -1;
}

nlohmann::json FloodFleet()
{
    nlohmann::json fleet = testing::CameraFleet(8, 10);
    fleet["devices"].push_back({{"kind", "encoder"},
                                {"address", "10.10.2.10"},
                                {"netmask", "255.255.0.0"},
                                {"mac", "00:1A:2B:0A:10:10"},
                                {"firmware", "R5K-110-K3-V3.0.2"},
                                {"model", "VE-4"},
                                {"serial1", "E"},
                                {"serial2", "ENC-10"}});
    fleet["devices"].push_back({{"kind", "recorder"},
                                {"address", "10.10.2.20"},
                                {"netmask", "255.255.0.0"},
                                {"mac", "00:1A:2B:0A:10:20"},
                                {"firmware", "XNR-K3-V1.2.0"},
                                {"model", "NR-16"},
                                {"serial", "NR-20"},
                                {"name", "Store"}});
    return fleet;
}

int FloodBench(long forgedMacs, long rate, bool stalled)
{
    testing::Lab lab({testing::HostAddressOf(10)});
    const nlohmann::json fleet = FloodFleet();
    const std::size_t realDevices = fleet["devices"].size();
    lab.StartFleet(fleet);
    lab.EnterHost();
    const long receivedBefore = SnmpCounter("Udp", "InDatagrams");
    const long bufferErrorsBefore = SnmpCounter("Udp", "RcvbufErrors");
    const long reassemblyFailsBefore = SnmpCounter("Ip", "ReasmFails");
    const long rssBefore = StatusKb("VmRSS");

    testing::SearchRig rig(lab.Folder());
    const SteadyClock::time_point start = SteadyClock::now();
    rig.search.StartSearch(false, lab.AdapterAddress());
    const std::vector<std::string> argv = {QUILLON_DISCOVERY_FLOOD,
                                           "--to",
                                           lab.AdapterAddress(),
                                           "--fleet",
                                           lab.Folder() + "fleet.json",
                                           "--junk",
                                           "100000",
                                           "--forged",
                                           "100000",
                                           "--duplicates",
                                           "100000",
                                           "--macs",
                                           std::to_string(forgedMacs),
                                           "--rate",
                                           std::to_string(rate)};
    auto flood = std::async(std::launch::async, [&] { return lab.RunInLan(argv); });
    if (stalled)
        flood.wait();
    const bool settled = rig.ServeUntil(
        [&] {
            return flood.wait_for(std::chrono::seconds(0)) == std::future_status::ready && !rig.finder.Busy();
        },
        std::chrono::minutes(10));
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const testing::CommandResult sent = flood.get();

    std::size_t realListed = 0;
    for (const auto& device : fleet["devices"]) {
        const DeviceKey key =
            rig.owner.FindRow(device["address"].get<std::string>(), device["mac"].get<std::string>());
        realListed += key != 0;
    }
    std::printf("flooder: %s", sent.out.c_str());
    if (sent.status != 0)
        std::printf("flooder failed (%d): %s\n", sent.status, sent.err.c_str());
    std::printf("host namespace: UDP datagrams received %ld, dropped for a full buffer %ld, IP reassembly "
                "failures %ld\n",
                SnmpCounter("Udp", "InDatagrams") - receivedBefore,
                SnmpCounter("Udp", "RcvbufErrors") - bufferErrorsBefore,
                SnmpCounter("Ip", "ReasmFails") - reassemblyFailsBefore);
    std::printf(
        "settled %s after %.1f s; device rows %zu (cap %zu), rows %zu, real devices listed %zu of %zu\n",
        settled ? "yes" : "NO", seconds, rig.owner.List().TopLevelRows().size(),
        DeviceListOwner::kMaxDeviceRows, rig.owner.List().Rows().size(), realListed, realDevices);
    std::printf("memory: resident before the search %ld kB, peak resident %ld kB\n", rssBefore,
                StatusKb("VmHWM"));
    rig.Stop();
    return settled && sent.status == 0 && realListed == realDevices ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!testing::RunningAsRoot()) {
        std::fprintf(stderr, "discovery_bench: run as root (it builds a private network lab)\n");
        return 2;
    }
    if (argc > 1 && std::string(argv[1]) == "--flood")
        return FloodBench(argc > 2 ? std::atol(argv[2]) : 5000, argc > 3 ? std::atol(argv[3]) : 20000,
                          argc > 4 && std::string(argv[4]) == "stalled");
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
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
