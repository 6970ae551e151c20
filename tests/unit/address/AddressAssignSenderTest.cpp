// The sender over a real veth inside two network namespaces that the test creates and
// removes itself: a broadcast cannot be tested on loopback, and none may leave in the
// machine's own namespace. Needs root; skipped otherwise.
#include "address/AddressAssignSender.h"
#include "app/Ipv4Text.h"
#include "devices/DiscoveryPort.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quillon {
namespace {

constexpr const char* kHostAddress = "192.168.77.1";

bool Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Two namespaces, "host" and "LAN", joined by a veth called lab0 on both sides; the pair is
// created inside them, so the machine's own namespace never sees it.
class Lab
{
public:
    Lab() : m_host("qaddr" + std::to_string(getpid()) + "h"), m_lan("qaddr" + std::to_string(getpid()) + "l")
    {
    }
    ~Lab()
    {
        Shell("ip netns del " + m_host);
        Shell("ip netns del " + m_lan);
    }
    bool Create()
    {
        return Shell("ip netns add " + m_host) && Shell("ip netns add " + m_lan) &&
               Shell("ip -n " + m_host + " link add lab0 type veth peer name lab0 netns " + m_lan) &&
               Shell("ip -n " + m_host + " addr add " + kHostAddress + "/24 dev lab0") &&
               Shell("ip -n " + m_lan + " addr add 192.168.77.50/24 dev lab0") &&
               Shell("ip -n " + m_host + " link set lo up") &&
               Shell("ip -n " + m_host + " link set lab0 up") &&
               Shell("ip -n " + m_lan + " link set lo up") && Shell("ip -n " + m_lan + " link set lab0 up");
    }
    const std::string& Host() const { return m_host; }
    const std::string& Lan() const { return m_lan; }

private:
    std::string m_host;
    std::string m_lan;
};

// A listener on port 6005 in the LAN namespace: prints "ready", then one line per datagram
// ("source port hex"), and once it has `count` of them answers the sender with a unicast
// datagram "still here" to port 6005.
constexpr const char* kReceiver = R"(import select, socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", 6005))
print("ready", flush=True)
want, got, source = int(sys.argv[1]), 0, None
while got < want:
    if not select.select([s], [], [], 10)[0]:
        break
    data, source = s.recvfrom(4096)
    print(source[0], source[1], data.hex(), flush=True)
    got += 1
if source:
    time.sleep(0.3)
    s.sendto(b"still here", (source[0], 6005))
)";

std::string Hex(const AssignRequestBytes& bytes)
{
    char text[3];
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        std::snprintf(text, sizeof text, "%02x", byte);
        hex += text;
    }
    return hex;
}

TEST(AddressAssignSender, BroadcastsOneDatagramPerDeviceFromTheAdapterBesideTheDiscoverySocket)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for network namespaces";
    if (!Shell("command -v ip") || !Shell("command -v python3"))
        GTEST_SKIP() << "needs ip and python3";
    Lab lab;
    ASSERT_TRUE(lab.Create());

    char scriptPath[] = "/tmp/quillon-assign-receiver-XXXXXX";
    const int scriptFd = mkstemp(scriptPath);
    ASSERT_GE(scriptFd, 0);
    close(scriptFd);
    std::ofstream(scriptPath) << kReceiver;
    FILE* receiver = popen(("ip netns exec " + lab.Lan() + " python3 " + scriptPath + " 2").c_str(), "r");
    ASSERT_NE(receiver, nullptr);
    char line[1024];
    ASSERT_NE(fgets(line, sizeof line, receiver), nullptr);
    ASSERT_EQ(std::string(line), "ready\n");

    AssignmentBatch batch;
    batch.adapterAddress = kHostAddress;
    batch.assignments = {{ParseAddress("192.168.77.12").value(), "00:1A:2B:00:00:02"},
                         {ParseAddress("192.168.77.11").value(), "00:1A:2B:00:00:01"}};
    batch.dynamic = false;
    batch.netmask = "255.255.255.0";
    batch.gateway = "192.168.77.254";
    batch.credentials = {"admin", "739154"};

    int sendFails = 0;
    std::vector<std::string> sent, sentFromNowhere, sentUnfit;
    bool inLab = false, discoverySocketOpen = false, discoveryStillHears = false;
    // Everything that touches the network runs on a thread that has entered the host namespace.
    std::thread host([&] {
        const int ns = open(("/run/netns/" + lab.Host()).c_str(), O_RDONLY | O_CLOEXEC);
        inLab = ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
        if (ns >= 0)
            close(ns);
        if (!inLab)
            return;
        // The discovery engine's socket on the same port, as during a running search.
        const UniqueFd discovery = DiscoveryPort::OpenSocket(6005, kHostAddress, if_nametoindex("lab0"));
        discoverySocketOpen = discovery.Valid();

        AssignmentBatch nowhere = batch;
        nowhere.adapterAddress = "192.168.77.9"; // no adapter has it: nothing may leave
        sentFromNowhere = SendAddressAssignments(nowhere, [&] { ++sendFails; });
        AssignmentBatch unfit = batch;
        unfit.credentials.account = std::string(32, 'a');
        sentUnfit = SendAddressAssignments(unfit, [&] { ++sendFails; });
        sent = SendAddressAssignments(batch, [&] { ++sendFails; });

        // Once the sender's socket is gone, the discovery socket still hears its port.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!discoveryStillHears && discovery.Valid() && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{discovery.Get(), POLLIN, 0};
            if (poll(&readable, 1, 200) <= 0)
                continue;
            char datagram[512];
            const ssize_t length = recv(discovery.Get(), datagram, sizeof datagram, MSG_DONTWAIT);
            discoveryStillHears = length == 10 && std::string(datagram, 10) == "still here";
        }
    });
    host.join();

    std::vector<std::string> received;
    while (fgets(line, sizeof line, receiver))
        received.emplace_back(line);
    pclose(receiver);
    unlink(scriptPath);

    ASSERT_TRUE(inLab);
    EXPECT_TRUE(discoverySocketOpen);
    EXPECT_EQ(sentFromNowhere, (std::vector<std::string>{"192.168.77.11", "192.168.77.12"}));
    EXPECT_TRUE(sentUnfit.empty());
    EXPECT_EQ(sendFails, 2); // one per datagram of the batch without an adapter, none else
    EXPECT_EQ(sent, (std::vector<std::string>{"192.168.77.11", "192.168.77.12"}));

    // Ascending address order, each from the adapter's address and port 6005.
    AssignRequestFields fields{"00:1A:2B:00:00:01", batch.credentials, AssignMode::Static,
                               "192.168.77.11",     "255.255.255.0",   "192.168.77.254"};
    const std::string first = Hex(*BuildAddressAssignRequest(fields));
    fields.mac = "00:1A:2B:00:00:02";
    fields.address = "192.168.77.12";
    const std::string second = Hex(*BuildAddressAssignRequest(fields));
    EXPECT_EQ(received, (std::vector<std::string>{std::string(kHostAddress) + " 6005 " + first + "\n",
                                                  std::string(kHostAddress) + " 6005 " + second + "\n"}));
    EXPECT_TRUE(discoveryStillHears);
}

} // namespace
} // namespace quillon
