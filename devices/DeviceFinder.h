#pragma once
// The discovery engine: broadcasts the request on the three discovery ports from the chosen
// adapter and turns every answer into a report for the device list. Three receivers queue
// the answers by length without parsing them, so a burst is not lost while the dispatcher
// works; the dispatcher parses, checks address conflicts, optionally queries the device
// and hands each report synchronously to the owner on the user-interface thread.
#include "app/UiThread.h"
#include "devices/DiscoveryOwner.h"
#include "devices/DiscoveryReply.h"
#include "devices/HttpPortTable.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillon {

class DiscoveryPort;

// Fills a copy of a device's report from its own answers over HTTP (Advanced Search), for a
// channel or -1 for the whole device; returns the report flag bits of the outcome.
using InformationQuery = std::function<std::uint32_t(DeviceInfo& record, int channel)>;

class DeviceFinder
{
public:
    static constexpr std::uint16_t kRecorderPort = 2900;
    static constexpr std::uint16_t kReplyPort = 6005;
    static constexpr std::uint16_t kAuxPort = 6006;

    DeviceFinder(UiThread& ui, DiscoveryOwner& owner, HttpPortTable& ports);
    // Stops the threads if StopDiscovery was not called; that wait needs the UiThread served.
    ~DeviceFinder();
    DeviceFinder(const DeviceFinder&) = delete;
    DeviceFinder& operator=(const DeviceFinder&) = delete;

    // Starts the dispatcher and the three receivers; no socket is open yet.
    void StartDiscoveryThreads();
    // Reopens the three sockets on the adapter and sends the request from each. A port whose
    // socket cannot be set up sends nothing; a short send calls the send-fail handler.
    void SendDiscoveryRequest(const std::string& adapterAddress);
    void CloseDiscoverySockets();
    // Ends all four threads. The dispatcher may be waiting for the UiThread, so the caller's
    // user-interface thread must keep serving it meanwhile (call this from another thread).
    void StopDiscovery();

    // True while answers wait in the queues or one is being handled.
    bool Busy();

    void SetInformationQuery(InformationQuery query);
    // Shows "Send fail" the front end's way; called on the thread that sends the request.
    void SetSendFailHandler(std::function<void()> handler);

private:
    void DispatcherLoop();
    void ReceiverLoop(DiscoveryPort& port);
    void Enqueue(std::uint16_t port, const std::string& datagram);
    void HandleDeviceAnswer(const DiscoveryReplyBytes& bytes);
    void Announce(const DiscoveryReply& reply, bool conflict, bool wholeDevice);
    void HandleRecorderAnswer(const std::string& text);

    UiThread& m_ui;
    DiscoveryOwner& m_owner;
    HttpPortTable& m_ports;
    InformationQuery m_query;
    std::function<void()> m_sendFail;

    std::vector<std::unique_ptr<DiscoveryPort>> m_sockets; // 2900, 6005, 6006
    std::vector<std::thread> m_threads;

    std::mutex m_queueMutex;
    std::condition_variable m_queued;
    bool m_running = true;
    bool m_handling = false;
    std::deque<std::string> m_textQueue;
    std::deque<DiscoveryReplyBytes> m_replyQueue;
    std::deque<AssignReplyBytes> m_assignQueue;
};

} // namespace quillon
