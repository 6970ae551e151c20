/*
 * Exercises the follow-up that runs after addresses are assigned. A worker per device reports
 * Waiting and then success or failure. For a static change it polls the device's system-info page
 * over HTTP; for a DHCP change it reads the found flag that the rediscovery watcher sets after
 * each discovery round. A refused flag ends either wait with failure, and the abandon flag ends
 * them without a final status. Statuses reach the list through the user-interface thread this test
 * serves, and a virtual clock is told how many threads still take part, so reports carry virtual
 * times such as 325 s.
 */
#include "address/AddressFollowUp.h"
#include "address/AddressChange.h"
#include "app/QueuedUiThread.h"
#include "app/UniqueFd.h"
#include "devices/TaskStatus.h"
#include "tasks/WorkerThreads.h"

#include "ListObserver.h"
#include "VirtualClock.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <map>
#include <thread>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using testing::VirtualClock;

// Short names for the three statuses a device's follow-up shows.
constexpr int kWaiting = TaskStatus::AddressChangeWaiting;
constexpr int kSuccess = TaskStatus::AddressSuccess;
constexpr int kFailure = TaskStatus::AddressFailed;

// One shown status and the virtual second at which it was shown.
struct Report
{
    int status;
    long atSeconds;
};

// The device list, the user-interface thread (this test's thread) and what the follow-up
// reports, with the virtual time of each report.
class FollowUpRig
{
public:
    FollowUpRig() { owner.BeginSearch(false); }

    // The address is 10.0.0.n, with n one more than the number of rows already listed, which keeps
    // each added row's address distinct.
    DeviceKey AddDevice(const std::string& mac)
    {
        DeviceInfo info;
        info[DeviceInfo::Address] = "10.0.0." + std::to_string(owner.List().Rows().size() + 1);
        info[DeviceInfo::Mac] = mac;
        info[DeviceInfo::Firmware] = "R2K-K3-V1";
        return owner.MergeDeviceInfo(info, 0);
    }
    // Records every status with the virtual time it was shown at.
    void Follow(const std::function<long()>& now)
    {
        // Replaces any earlier observer. now() is read as each status arrives, so the stamp is the
        // virtual time at which it was shown on the user-interface thread.
        statusLines =
            std::make_unique<testing::ListObserver>(owner, [this, now](DeviceKey key, int statusId) {
                reports[key].push_back({statusId, now()});
            });
    }
    // A discovery answer with this MAC, merged as a search merges it: the MAC is seen.
    void Seen(const std::string& mac)
    {
        DeviceInfo info;
        info[DeviceInfo::Address] = "192.168.9.9";
        info[DeviceInfo::Mac] = mac;
        owner.MergeDeviceInfo(info, 0);
    }
    // Serves the user-interface thread until done() (with a generous real-time guard).
    bool ServeUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        ui.ServeUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; }, 5ms);
        return done();
    }

    QueuedUiThread ui;
    DeviceListOwner owner;
    StatusSink status{ui, owner};
    HttpPortTable ports;
    UserCredentials credentials;
    std::atomic<bool> abandon{false};
    // The same abandon flag is handed to the watchers below, so a single store reaches both the
    // workers and the watchers.
    DeviceAccess access{ports, credentials, &abandon};
    std::map<DeviceKey, std::vector<Report>> reports;
    std::unique_ptr<testing::ListObserver> statusLines;
};

// A loopback HTTP server that closes the first connections without a word (a device still
// restarting) and answers from the n-th on.
class PollServer
{
public:
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname then reads
    // back for the port table.
    explicit PollServer(int answerFrom) : m_answerFrom(answerFrom)
    {
        m_listener = UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listener.Get(), 16);
        m_thread = std::thread([this] { Serve(); });
    }
    // The serve loop wakes from poll every 20 ms to check m_stop, so the join follows soon after
    // the flag is set.
    ~PollServer()
    {
        m_stop = true;
        m_thread.join();
    }
    std::uint16_t Port() const { return m_port; }
    int Connections() const { return m_connections.load(); }
    std::string FirstRequestLine() const
    {
        std::lock_guard lock(m_mutex);
        return m_firstLine;
    }

private:
    // Handles one connection at a time. It reads until the blank line ending the headers, a
    // 2-second silence or a close, keeps the first request line seen, and answers only from the
    // m_answerFrom-th connection on. Earlier connections close unanswered when connection leaves
    // scope. With m_answerFrom 3, connections 1 and 2 are dropped and connection 3 gets the reply.
    void Serve()
    {
        while (!m_stop) {
            pollfd wait{m_listener.Get(), POLLIN, 0};
            if (poll(&wait, 1, 20) <= 0)
                continue;
            UniqueFd connection(accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.Valid())
                continue;
            const int number = ++m_connections;
            std::string request;
            char buffer[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd readable{connection.Get(), POLLIN, 0};
                if (poll(&readable, 1, 2000) <= 0)
                    break;
                const ssize_t got = recv(connection.Get(), buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            {
                std::lock_guard lock(m_mutex);
                if (m_firstLine.empty())
                    m_firstLine = request.substr(0, request.find("\r\n"));
            }
            if (number >= m_answerFrom) {
                // The body is exactly the 11 bytes that Content-Length states.
                const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nSYSTEM_INFO";
                // MSG_NOSIGNAL turns a client that has already gone into a failed send instead of
                // SIGPIPE; the result itself is not needed.
                [[maybe_unused]] const auto sent =
                    send(connection.Get(), reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
    }

    const int m_answerFrom;
    UniqueFd m_listener;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::string m_firstLine;
    std::thread m_thread;
};

// Runs routines on threads of their own, each counted as taking part in the virtual time
// until it has returned.
class Participants
{
public:
    // Each routine counts as running from construction on, so the clock sees the full count even
    // before a thread has begun; each one decrements only after its routine returns.
    explicit Participants(std::size_t count) : m_running(count) {}
    ~Participants()
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }
    void Run(std::function<void()> routine)
    {
        m_threads.emplace_back([this, routine = std::move(routine)] {
            routine();
            --m_running;
        });
    }
    std::size_t Running() const { return m_running.load(); }

private:
    std::atomic<std::size_t> m_running;
    std::vector<std::thread> m_threads;
};

// Divides the clock's count by 1000 and truncates to whole seconds, the unit in which the expected
// times below are written.
long Seconds(const VirtualClock& clock)
{
    return static_cast<long>(clock.Now().count() / 1000);
}

// Polls begin at 30 s and follow every 5 s, up to 60 polls. Answering from the third connection
// gives success at 30 + 2 × 5 = 40 s, and from the sixtieth at 30 + 59 × 5 = 325 s. A server that
// never answers gives failure at 325 s, right after the sixtieth poll.
TEST(AddressFollowUpStatic, SuccessAtTheFirstAnswerAndFailureAfterSixtyPolls)
{
    struct Case
    {
        int answerFrom;
        int expectedPolls;
        std::vector<Report> expected;
    };
    const Case cases[] = {
        {1, 1, {{kWaiting, 0}, {kSuccess, 30}}},
        {3, 3, {{kWaiting, 0}, {kSuccess, 40}}},
        {60, 60, {{kWaiting, 0}, {kSuccess, 325}}},
        {1000, 60, {{kWaiting, 0}, {kFailure, 325}}}, // no pause after the last poll
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerFrom);
        FollowUpRig rig;
        PollServer server(c.answerFrom);
        rig.ports.Set("127.0.0.1", server.Port());
        const DeviceKey key = rig.AddDevice("00:1A:2B:00:00:01");
        Participants threads(1);
        VirtualClock clock([&] { return threads.Running(); });
        rig.Follow([&] { return Seconds(clock); });
        const FollowUpFlags flags(1);
        threads.Run([&] {
            // Arguments: row key, MAC, address to poll, dynamic flag, and the device's position in
            // the flags.
            AddressFollowUpWorker({key, "00:1A:2B:00:00:01", "127.0.0.1", false, 0}, rig.access, flags,
                                  rig.status, clock);
        });
        // Statuses travel through the user-interface queue, so the queue is served until the
        // worker thread has returned.
        ASSERT_TRUE(rig.ServeUntil([&] { return threads.Running() == 0; }));
        ASSERT_EQ(rig.reports[key].size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(rig.reports[key][i].status, c.expected[i].status);
            EXPECT_EQ(rig.reports[key][i].atSeconds, c.expected[i].atSeconds);
        }
        EXPECT_EQ(server.Connections(), c.expectedPolls);
        EXPECT_EQ(server.FirstRequestLine(), "GET /cgi-bin/cmd/system?SYSTEM_INFO HTTP/1.1");
    }
}

// Covers a refusal set before the worker starts and one set at 12, 47 or 100 virtual seconds by a
// second participant thread, for both static and DHCP waits. Failure is expected within a second
// of the refusal.
TEST(AddressFollowUpRefusal, ARefusalEndsTheDevicesWaitAtOnceWithFailure)
{
    struct Case
    {
        bool dynamic;
        long refusedAtSeconds; // virtual time; 0: before the worker starts
    };
    for (const Case c : {Case{false, 0}, Case{false, 12}, Case{false, 47}, Case{true, 0}, Case{true, 100}}) {
        SCOPED_TRACE(std::to_string(c.dynamic) + " at " + std::to_string(c.refusedAtSeconds));
        FollowUpRig rig;
        PollServer server(1000); // never answers: only the refusal can end the wait early
        rig.ports.Set("127.0.0.1", server.Port());
        const DeviceKey key = rig.AddDevice("00:1A:2B:00:00:01");
        // Two participants, the refuser and the worker, so the clock counts both.
        Participants threads(2);
        VirtualClock clock([&] { return threads.Running(); });
        rig.Follow([&] { return Seconds(clock); });
        FollowUpFlags flags(1);
        if (c.refusedAtSeconds == 0)
            flags.refused.Set(0);
        threads.Run([&] {
            if (c.refusedAtSeconds > 0 && clock.Wait(std::chrono::seconds(c.refusedAtSeconds)))
                flags.refused.Set(0); // as the reply handling does on the user-interface thread
        });
        threads.Run([&] {
            AddressFollowUpWorker({key, "00:1A:2B:00:00:01", "127.0.0.1", c.dynamic, 0}, rig.access, flags,
                                  rig.status, clock);
        });
        ASSERT_TRUE(rig.ServeUntil([&] { return threads.Running() == 0; }));
        ASSERT_EQ(rig.reports[key].size(), 2u);
        EXPECT_EQ(rig.reports[key][0].status, kWaiting);
        EXPECT_EQ(rig.reports[key][1].status, kFailure);
        // Within a second of the refusal, not after the device's full wait.
        EXPECT_GE(rig.reports[key][1].atSeconds, c.refusedAtSeconds);
        EXPECT_LE(rig.reports[key][1].atSeconds, c.refusedAtSeconds + 1);
    }
}

// The found flag is set before the worker starts, yet success comes only at 90 s, at the first
// check, and no earlier.
TEST(AddressFollowUpDynamic, AFoundDeviceIsReportedAtItsFirstCheckAfterNinetySecondsNotBefore)
{
    FollowUpRig rig;
    const DeviceKey key = rig.AddDevice("00:1A:2B:00:00:01");
    Participants threads(1);
    VirtualClock clock([&] { return threads.Running(); });
    rig.Follow([&] { return Seconds(clock); });
    FollowUpFlags flags(1);
    flags.found.Set(0);
    threads.Run([&] {
        AddressFollowUpWorker({key, "00:1A:2B:00:00:01", "", true, 0}, rig.access, flags, rig.status, clock);
    });
    ASSERT_TRUE(rig.ServeUntil([&] { return threads.Running() == 0; }));
    ASSERT_EQ(rig.reports[key].size(), 2u);
    EXPECT_EQ(rig.reports[key][0].status, kWaiting);
    EXPECT_EQ(rig.reports[key][0].atSeconds, 0);
    EXPECT_EQ(rig.reports[key][1].status, kSuccess);
    EXPECT_EQ(rig.reports[key][1].atSeconds, 90);
}

// Device i answers the watcher's searches from round comesBack[i] on (0: never); a
// device with a lower-case MAC text is never taken for its upper-case self.
struct Fleet
{
    std::vector<std::string> macs;
    std::vector<int> comesBack;
    std::vector<std::string> answeredMacs; // what the device reports; the MAC unless given
};

// Records what one dynamic run observed: the watcher's rounds, whether the seen list was empty
// each time answers arrived, and the virtual second at which the watcher returned, or -1 if it
// never did.
struct WatchRun
{
    int rounds = 0;
    bool listEmptyAtEverySearch = true;
    long watcherEndedAt = -1;
};

// Runs one worker per device and the watcher as the follow-up of a DHCP change does.
WatchRun RunDynamic(FollowUpRig& rig, const Fleet& fleet, std::vector<DeviceKey>& keys, FollowUpFlags& flags,
                    int abandonAtRound = 0, bool withWorkers = true)
{
    // With withWorkers false, no rows are added and keys stays as given, so only the watcher runs.
    // abandonAtRound sets the abandon flag inside that round's discovery request.
    WatchRun run;
    if (withWorkers) {
        for (const std::string& mac : fleet.macs)
            keys.push_back(rig.AddDevice(mac));
    }
    Participants threads(keys.size() + 1);
    VirtualClock clock([&] { return threads.Running(); });
    rig.Follow([&] { return Seconds(clock); });
    // Stands in for a discovery search. It counts the round and queues the answers onto the
    // user-interface thread, where it first notes whether the seen list is still empty.
    const DiscoveryRequest discover = [&](const std::string& adapter) {
        EXPECT_EQ(adapter, "192.168.0.1");
        const int round = ++run.rounds;
        if (round == abandonAtRound)
            rig.abandon = true;
        // The answers, merged on the user-interface thread as the discovery engine does.
        rig.ui.Send([&] {
            run.listEmptyAtEverySearch = run.listEmptyAtEverySearch && rig.owner.SeenMacs().empty();
            for (std::size_t i = 0; i < fleet.macs.size(); ++i) {
                // Device i answers from round comesBack[i] on, with 0 meaning never, using its
                // answeredMacs text when one is given.
                if (fleet.comesBack[i] && round >= fleet.comesBack[i])
                    rig.Seen(fleet.answeredMacs.empty() || fleet.answeredMacs[i].empty()
                                 ? fleet.macs[i]
                                 : fleet.answeredMacs[i]);
            }
        });
    };
    // Never set: the watcher here ends through its own rounds or through the abandon flag.
    const std::atomic<bool> stop{false};
    threads.Run([&] {
        RediscoveryWatcher({"192.168.0.1", fleet.macs}, flags, rig.ui, rig.owner, discover, clock,
                           &rig.abandon, stop);
        run.watcherEndedAt = Seconds(clock);
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        threads.Run([&, i] {
            // Worker i uses flag position i, the same order in which the watcher is given the
            // MACs.
            AddressFollowUpWorker({keys[i], fleet.macs[i], "", true, i}, rig.access, flags, rig.status,
                                  clock);
        });
    }
    EXPECT_TRUE(rig.ServeUntil([&] { return threads.Running() == 0; }));
    return run;
}

TEST(AddressFollowUpDynamic, FlagsSetByTheWatchersRoundsDecideEachDevice)
{
    FollowUpRig rig;
    // A stale entry from an earlier search must not count: each round starts from a clear list.
    rig.Seen("00:1A:2B:00:00:04");
    // Device 0 answers from round 1 and device 1 from round 3. Device 2 answers only in lower
    // case, and device 3 never answers, so the stale 04 entry must not count for it.
    const Fleet fleet{{"00:1A:2B:00:00:01", "00:1A:2B:00:00:02", "00:1A:2B:00:00:0A", "00:1A:2B:00:00:04"},
                      {1, 3, 1, 0},
                      {"", "", "00:1a:2b:00:00:0a", ""}};
    std::vector<DeviceKey> keys;
    FollowUpFlags flags(fleet.macs.size());
    const WatchRun run = RunDynamic(rig, fleet, keys, flags);

    // Round k's answers are read at 150 + 90k s; a device checks every 5 s from 90 s to 685 s.
    const auto expectFinal = [&](std::size_t i, int status, long from, long to) {
        SCOPED_TRACE(i);
        const std::vector<Report>& seen = rig.reports[keys[i]];
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].status, kWaiting);
        EXPECT_EQ(seen[0].atSeconds, 0);
        EXPECT_EQ(seen[1].status, status);
        EXPECT_GE(seen[1].atSeconds, from);
        EXPECT_LE(seen[1].atSeconds, to);
    };
    // Round 1 is read at 150 + 90 = 240 s, and the device's next 5-second check falls by 245 s;
    // round 3 is read at 150 + 270 = 420 s. Devices never found fail at the last check, 685 s.
    expectFinal(0, kSuccess, 240, 245);
    expectFinal(1, kSuccess, 420, 425);
    expectFinal(2, kFailure, 685, 685);
    expectFinal(3, kFailure, 685, 685);
    EXPECT_TRUE(flags.found.IsSet(0));
    EXPECT_TRUE(flags.found.IsSet(1));
    EXPECT_FALSE(flags.found.IsSet(2));
    EXPECT_FALSE(flags.found.IsSet(3));
    // Not everyone was found: all ten rounds, then the found list is cleared.
    EXPECT_EQ(run.rounds, 10);
    // Ten rounds end at 150 + 10 × 90 = 1050 s.
    EXPECT_EQ(run.watcherEndedAt, 150 + 10 * 90);
    EXPECT_TRUE(run.listEmptyAtEverySearch);
    EXPECT_TRUE(rig.owner.SeenMacs().empty());
}

TEST(AddressFollowUpDynamic, TheWatcherCountsEveryFlagHoweverManyDevicesThereAre)
{
    // 1100 devices: the first 1024 answer from the first round, the rest from the third.
    // Counting only the first 1024 flags would never see everyone found.
    Fleet fleet;
    for (int i = 0; i < 1100; ++i) {
        char mac[32];
        // The two bytes of i give 1100 distinct MACs.
        std::snprintf(mac, sizeof mac, "00:1A:2B:00:%02X:%02X", i / 256, i % 256);
        fleet.macs.push_back(mac);
        fleet.comesBack.push_back(i < 1024 ? 1 : 3);
    }
    FollowUpRig rig;
    std::vector<DeviceKey> keys;
    FollowUpFlags flags(fleet.macs.size());
    // No workers run, only the watcher, whose count of set flags is under test.
    const WatchRun run = RunDynamic(rig, fleet, keys, flags, 0, false);
    EXPECT_EQ(run.rounds, 3);
    // Everyone is found in round 3, so the watcher stops there, at 150 + 3 × 90 = 420 s.
    EXPECT_EQ(run.watcherEndedAt, 150 + 3 * 90);
    EXPECT_EQ(flags.found.CountSet(), fleet.macs.size());
    // After finding everyone, the watcher clears the seen list.
    EXPECT_TRUE(rig.owner.SeenMacs().empty());
}

TEST(AddressFollowUpDynamic, AbandonEndsWorkersAndWatcherWithoutFinalStatusOrClear)
{
    FollowUpRig rig;
    const Fleet fleet{{"00:1A:2B:00:00:01", "00:1A:2B:00:00:02"}, {0, 2}, {}};
    std::vector<DeviceKey> keys;
    FollowUpFlags flags(fleet.macs.size());
    // The abandon flag is set inside the second discovery request. Device 1, back from round 2,
    // has its answer merged, but its flag is never set, and the watcher returns at 240 s without
    // deciding that round.
    const WatchRun run = RunDynamic(rig, fleet, keys, flags, 2); // abandoned during the second search
    EXPECT_EQ(run.rounds, 2);
    EXPECT_EQ(run.watcherEndedAt, 150 + 90);
    for (const DeviceKey key : keys) {
        // Abandoned workers show only Waiting, with no final status.
        ASSERT_EQ(rig.reports[key].size(), 1u);
        EXPECT_EQ(rig.reports[key][0].status, kWaiting);
    }
    // The watcher left the list as the second search filled it.
    EXPECT_EQ(rig.owner.SeenMacs(), (SeenMacList{"00:1A:2B:00:00:02"}));
    EXPECT_FALSE(flags.found.IsSet(1));
}

TEST(AddressFollowUpAbandon, LongRealWaitsEndSoonAfterTheProgramCloses)
{
    // Real time: each routine would otherwise wait 30 s, 90 s or 150 s before anything else.
    FollowUpRig rig;
    const DeviceKey staticKey = rig.AddDevice("00:1A:2B:00:00:01");
    const DeviceKey dynamicKey = rig.AddDevice("00:1A:2B:00:00:02");
    rig.Follow([] { return 0L; });
    // A sentinel in the seen list shows whether the watcher cleared it.
    rig.owner.ClearSeenMacs();
    rig.Seen("sentinel");
    FollowUpFlags flags(2);
    std::atomic<int> running{3};
    const std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        // Empty MACs and real time mean only the abandon flag can end these waits soon.
        AddressFollowUpWorker({staticKey, "", "127.0.0.1", false, 0}, rig.access, flags, rig.status,
                              TheRealClock());
        --running;
    });
    threads.emplace_back([&] {
        AddressFollowUpWorker({dynamicKey, "", "", true, 1}, rig.access, flags, rig.status, TheRealClock());
        --running;
    });
    threads.emplace_back([&] {
        RediscoveryWatcher(
            {"192.168.0.1", {"a", "b"}}, flags, rig.ui, rig.owner,
            [](const std::string&) { ADD_FAILURE() << "searched after abandon"; }, TheRealClock(),
            &rig.abandon, stop);
        --running;
    });
    rig.ui.ServeFor(100ms); // every routine is in its first wait
    const auto abandonedAt = std::chrono::steady_clock::now();
    rig.abandon = true;
    EXPECT_TRUE(rig.ServeUntil([&] { return running == 0; }));
    // All three routines must return within 10 real seconds of the abandon, well inside their
    // first waits.
    EXPECT_LT(std::chrono::steady_clock::now() - abandonedAt, 10s);
    for (std::thread& thread : threads)
        thread.join();
    for (const DeviceKey key : {staticKey, dynamicKey}) {
        ASSERT_EQ(rig.reports[key].size(), 1u);
        EXPECT_EQ(rig.reports[key][0].status, kWaiting);
    }
    EXPECT_EQ(rig.owner.SeenMacs(), SeenMacList{"sentinel"});
}

TEST(WorkerThreads, ANewWatcherStopsTheOneStillRunningAndStopAllEndsTheRest)
{
    FollowUpRig rig;
    rig.owner.ClearSeenMacs();
    rig.Seen("sentinel");
    WorkerThreads watchers;
    FollowUpFlags flags(1);
    std::atomic<bool> firstEnded{false}, secondEnded{false};
    const auto startWatcher = [&](std::atomic<bool>& ended) {
        watchers.Start(
            [&, endedFlag = &ended](const std::atomic<bool>& stop) {
                RediscoveryWatcher(
                    {"192.168.0.1", {"a"}}, flags, rig.ui, rig.owner, [](const std::string&) {},
                    TheRealClock(), &rig.abandon, stop);
                *endedFlag = true;
            },
            true);
    };
    // Starting a second watcher in the same pool must stop the first, while the second runs on
    // until StopAll.
    startWatcher(firstEnded);
    rig.ui.ServeFor(50ms);
    EXPECT_FALSE(firstEnded);
    startWatcher(secondEnded);
    EXPECT_TRUE(rig.ServeUntil([&] { return firstEnded.load(); })); // within a second of the stop
    EXPECT_FALSE(secondEnded);
    EXPECT_FALSE(watchers.AllEnded());
    watchers.StopAll();
    EXPECT_TRUE(rig.ServeUntil([&] { return watchers.AllEnded(); }));
    watchers.JoinAll();
    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(rig.owner.SeenMacs(), SeenMacList{"sentinel"}); // a stopped watcher leaves the list alone
}

TEST(AddressChangeFollowUp, StartFollowUpRunsTheWorkersInTheTaskAndTheWatcherBesideIt)
{
    FollowUpRig rig;
    const DeviceKey a = rig.AddDevice("00:1A:2B:00:00:01");
    const DeviceKey b = rig.AddDevice("00:1A:2B:00:00:02");
    WorkerThreads task;
    WorkerThreads watchers;
    std::atomic<bool> started{false};
    // Before started is set, the clock sees 1000 participants, so no virtual time passes while the
    // threads are being started. Afterwards it counts the task's unfinished workers, plus one
    // while the watcher runs.
    VirtualClock clock([&]() -> std::size_t {
        if (!started)
            return 1000; // time stands still until every thread has been started
        return task.Count() - task.EndedCount() + (watchers.AllEnded() ? 0 : 1);
    });
    rig.Follow([&] { return Seconds(clock); });
    int searches = 0;
    // The discovery answers of device a only, merged as a search's answers are.
    const DiscoveryRequest discover = [&](const std::string& adapter) {
        ++searches;
        DeviceInfo info;
        info[DeviceInfo::Address] = "192.168.0.100";
        info[DeviceInfo::Mac] = "00:1A:2B:00:00:01";
        info[DeviceInfo::Firmware] = "R2K-K3-V1";
        EXPECT_EQ(adapter, "192.168.0.1");
        // Only device a's answer is merged, through OnDeviceInfo on the user-interface thread.
        rig.ui.Send([&] { rig.owner.OnDeviceInfo(info, 0); });
    };
    AddressFollowUpPlan plan;
    plan.keys = {a, b};
    plan.macs = {"00:1A:2B:00:00:01", "00:1A:2B:00:00:02"};
    plan.newAddresses = {"192.168.0.100", "192.168.0.102"};
    plan.dynamic = true;
    plan.adapterAddress = "192.168.0.1";
    // The flags are shared by the workers and the watcher through one shared pointer.
    plan.flags = std::make_shared<FollowUpFlags>(2);
    AddressChange::StartFollowUp(plan, task, watchers, {rig.access, rig.status, clock, discover});
    started = true;
    ASSERT_TRUE(rig.ServeUntil([&] { return task.AllEnded(); }));
    task.JoinAll();
    EXPECT_EQ(rig.reports[a].front().status, kWaiting);
    EXPECT_EQ(rig.reports[a].back().status, kSuccess);
    // Device a is found in round 1, read at 240 s, and succeeds at its check by 245 s; device b
    // never answers and fails at 685 s.
    EXPECT_GE(rig.reports[a].back().atSeconds, 240);
    EXPECT_LE(rig.reports[a].back().atSeconds, 245);
    EXPECT_EQ(rig.reports[b].back().status, kFailure);
    EXPECT_EQ(rig.reports[b].back().atSeconds, 685);
    // The watcher runs on after the task, to its tenth round.
    EXPECT_FALSE(watchers.AllEnded());
    ASSERT_TRUE(rig.ServeUntil([&] { return watchers.AllEnded(); }));
    watchers.JoinAll();
    // The watcher makes ten searches and ends at 150 + 10 × 90 = 1050 s.
    EXPECT_EQ(searches, 10);
    EXPECT_EQ(Seconds(clock), 1050);
}

} // namespace
} // namespace quillon
