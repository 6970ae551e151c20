#pragma once
// The discovery engine: broadcasts the request on the three discovery ports from the chosen
// adapter and turns every answer into a report for the device list. Three receivers queue
// the answers by length without parsing them, so a burst is not lost while the dispatcher
// works; the dispatcher parses them and hands them synchronously to the owner on the
// user-interface thread, in the order it took them from the queues. In Advanced Search a
// few query threads ask several devices at once for their descriptions; their answers
// still reach the list in that order, so the list ends as if one device were asked at a time.
#include "app/UiThread.h"
#include "devices/DiscoveryOwner.h"
#include "devices/DiscoveryReply.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillon {

class DiscoveryPort;

// Fills a copy of a device's report from its own answers over HTTP (Advanced Search), for a
// channel or -1 for the whole device; returns the report flag bits of the outcome.
using InformationQuery = std::function<std::uint32_t(DeviceInfo& record, int channel)>;
// Keeps the HTTP port an answer carries for the device's address; called on the finder's threads.
using HttpPortRecorder = std::function<void(const std::string& address, std::int32_t port)>;

class DeviceFinder
{
public:
    static constexpr std::uint16_t kRecorderPort = 2900;
    static constexpr std::uint16_t kReplyPort = 6005;
    static constexpr std::uint16_t kAuxPort = 6006;

    DeviceFinder(UiThread& ui, DiscoveryOwner& owner, HttpPortRecorder recordPort);
    // Stops the threads if StopDiscovery was not called; that wait needs the UiThread served.
    ~DeviceFinder();
    DeviceFinder(const DeviceFinder&) = delete;
    DeviceFinder& operator=(const DeviceFinder&) = delete;

    // How many devices Advanced Search asks at once (at least 1); call before
    // StartDiscoveryThreads.
    void SetQueryParallel(int count);
    // Starts the dispatcher, the three receivers and the query threads; no socket is open yet.
    void StartDiscoveryThreads();
    // Reopens the three sockets on the adapter and sends the request from each. A port whose
    // socket cannot be set up sends nothing; a short send calls the send-fail handler.
    void SendDiscoveryRequest(const std::string& adapterAddress);
    void CloseDiscoverySockets();
    // Ends all threads. The dispatcher may be waiting for the UiThread, so the caller's
    // user-interface thread must keep serving it meanwhile (call this from another thread).
    void StopDiscovery();

    // True while answers wait in the queues, are asked about or are being handed over.
    bool Busy();

    void SetInformationQuery(InformationQuery query);
    // Shows "Send fail" the front end's way; called on the thread that sends the request.
    void SetSendFailHandler(std::function<void()> handler);

private:
    struct Job;
    using JobPtr = std::shared_ptr<Job>;

    void DispatcherLoop();
    void QueryLoop();
    void ReceiverLoop(DiscoveryPort& port);
    void Enqueue(std::uint16_t port, const std::string& datagram);
    // Takes one item of each queue, in this order, as jobs; call with the lock held.
    void TakeOnePass(std::vector<JobPtr>& taken);
    void PrepareDeviceAnswer(Job& job, const std::vector<JobPtr>& before);
    void PrepareRecorderAnswer(Job& job);
    void Query(Job& job);
    void HandOver(Job& job);
    bool HeadReady() const;

    UiThread& m_ui;
    DiscoveryOwner& m_owner;
    HttpPortRecorder m_recordPort;
    InformationQuery m_query;
    std::function<void()> m_sendFail;
    int m_queryParallel = 1;

    std::vector<std::unique_ptr<DiscoveryPort>> m_sockets; // 2900, 6005, 6006
    std::vector<std::thread> m_threads;

    std::mutex m_queueMutex;
    std::condition_variable m_queued;  // the dispatcher: an answer queued, a query done
    std::condition_variable m_toQuery; // the query threads: a job to ask about
    bool m_running = true;
    bool m_handling = false;
    std::deque<std::string> m_textQueue;
    std::deque<DiscoveryReplyBytes> m_replyQueue;
    std::deque<AssignReplyBytes> m_assignQueue;
    // Taken from the queues and not yet handed over, oldest first.
    std::deque<JobPtr> m_jobs;
};

} // namespace quillon
