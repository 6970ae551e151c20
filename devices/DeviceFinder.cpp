#include "devices/DeviceFinder.h"

#include "app/DeviceText.h"
#include "cgi/ModelRules.h"
#include "devices/DiscoveryPort.h"
#include "devices/NetworkAdapters.h"
#include "tasks/TaskStatus.h"

#include <algorithm>
#include <cstring>

namespace quillon {

DeviceFinder::DeviceFinder(UiThread& ui, DiscoveryOwner& owner, HttpPortTable& ports)
    : m_ui(ui), m_owner(owner), m_ports(ports)
{
    for (const std::uint16_t port : {kRecorderPort, kReplyPort, kAuxPort})
        m_sockets.push_back(std::make_unique<DiscoveryPort>(port));
}

DeviceFinder::~DeviceFinder()
{
    StopDiscovery();
}

void DeviceFinder::StartDiscoveryThreads()
{
    if (!m_threads.empty())
        return;
    m_threads.emplace_back([this] { DispatcherLoop(); });
    for (const auto& port : m_sockets)
        m_threads.emplace_back([this, &port = *port] { ReceiverLoop(port); });
}

void DeviceFinder::SendDiscoveryRequest(const std::string& adapterAddress)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_replyQueue.clear();
    }
    const std::optional<AdapterAddress> adapter = FindAdapter(adapterAddress);
    const unsigned interfaceIndex = adapter ? adapter->interfaceIndex : 0;
    for (const auto& port : m_sockets) {
        port->Install(UniqueFd(), 0);
        UniqueFd socket = DiscoveryPort::OpenSocket(port->Port(), adapterAddress, interfaceIndex);
        if (!socket.Valid())
            continue; // no request on a port that cannot be set up, and no message
        const long sent = DiscoveryPort::SendBroadcast(socket.Get(), std::string(kDiscoveryRequest),
                                                       adapterAddress, interfaceIndex, port->Port());
        if (sent != static_cast<long>(kDiscoveryRequest.size()) && m_sendFail)
            m_sendFail();
        port->Install(std::move(socket), interfaceIndex);
    }
}

void DeviceFinder::CloseDiscoverySockets()
{
    for (const auto& port : m_sockets)
        port->Install(UniqueFd(), 0);
}

void DeviceFinder::StopDiscovery()
{
    {
        std::lock_guard lock(m_queueMutex);
        m_running = false;
        m_replyQueue.clear();
        m_queued.notify_all();
    }
    for (const auto& port : m_sockets)
        port->Stop();
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

bool DeviceFinder::Busy()
{
    std::lock_guard lock(m_queueMutex);
    return m_handling || !m_replyQueue.empty() || !m_textQueue.empty() || !m_assignQueue.empty();
}

void DeviceFinder::SetInformationQuery(InformationQuery query)
{
    m_query = std::move(query);
}

void DeviceFinder::SetSendFailHandler(std::function<void()> handler)
{
    m_sendFail = std::move(handler);
}

void DeviceFinder::ReceiverLoop(DiscoveryPort& port)
{
    std::string datagram;
    while (port.Receive(datagram))
        Enqueue(port.Port(), datagram);
}

void DeviceFinder::Enqueue(std::uint16_t port, const std::string& datagram)
{
    std::lock_guard lock(m_queueMutex);
    if (port == kRecorderPort && !datagram.empty()) {
        m_textQueue.push_back(datagram.substr(0, datagram.find('\0')));
    } else if (port == kReplyPort && datagram.size() == kDiscoveryReplySize) {
        DiscoveryReplyBytes& reply = m_replyQueue.emplace_back();
        std::memcpy(reply.data(), datagram.data(), reply.size());
    } else if (port == kReplyPort && datagram.size() == kAssignReplySize) {
        AssignReplyBytes& reply = m_assignQueue.emplace_back();
        std::memcpy(reply.data(), datagram.data(), reply.size());
    } else {
        return; // other lengths, and everything on the auxiliary port
    }
    m_queued.notify_one();
}

void DeviceFinder::DispatcherLoop()
{
    // One item of each queue per pass, oldest first, in this order.
    const auto takeOldest = [this](auto& queue) {
        std::lock_guard lock(m_queueMutex);
        std::optional<std::decay_t<decltype(queue.front())>> item;
        if (!queue.empty()) {
            item = std::move(queue.front());
            queue.pop_front();
        }
        return item;
    };
    for (;;) {
        {
            std::unique_lock lock(m_queueMutex);
            m_queued.wait(lock, [&] {
                return !m_running || !m_replyQueue.empty() || !m_textQueue.empty() || !m_assignQueue.empty();
            });
            if (!m_running)
                return;
            m_handling = true;
        }
        if (const auto reply = takeOldest(m_replyQueue))
            HandleDeviceAnswer(*reply);
        if (const auto text = takeOldest(m_textQueue))
            HandleRecorderAnswer(*text);
        if (const auto assign = takeOldest(m_assignQueue))
            m_ui.Send([&] { m_owner.OnAddressAssignReply(*assign); });
        std::lock_guard lock(m_queueMutex);
        m_handling = false;
    }
}

void DeviceFinder::HandleDeviceAnswer(const DiscoveryReplyBytes& bytes)
{
    const DiscoveryReply reply = ParseDiscoveryReply(bytes);
    // Checked before the firmware filter: a dropped answer still marks listed devices.
    bool conflict = false;
    m_ui.Send([&] { conflict = m_owner.CheckAddressConflict(reply.address, reply.mac); });
    if (ChannelCount(reply.firmware) != 0) {
        Announce(reply, conflict, true);
        Announce(reply, conflict, false);
    } else {
        Announce(reply, conflict, false);
    }
}

void DeviceFinder::Announce(const DiscoveryReply& reply, bool conflict, bool wholeDevice)
{
    if (!IsAcceptedFirmware(reply.firmware))
        return;
    DeviceInfo info = DeviceInfoOf(reply);
    m_ports.Set(reply.address, reply.httpPort);
    std::uint32_t flags = conflict ? TaskStatus::AddressConflict : 0;
    if (!conflict && m_query && m_owner.AdvancedSearch()) {
        DeviceInfo copy = info;
        flags = m_query(copy, wholeDevice ? -1 : reply.channel);
        if (flags & ReportFlag::AuthRefused)
            flags |= TaskStatus::InfoAuthenticationFailed;
        else if (copy[DeviceInfo::Mac] == info[DeviceInfo::Mac])
            info = std::move(copy);
    }
    // The whole-device record of a multi-channel device carries no multicast address.
    if (wholeDevice)
        info[DeviceInfo::Multicast].clear();
    m_ui.Send([&] { m_owner.OnDeviceInfo(info, flags); });
}

void DeviceFinder::HandleRecorderAnswer(const std::string& text)
{
    const std::optional<RecorderReply> reply = ParseRecorderReply(text);
    if (!reply || !IsAcceptedFirmware(reply->info[DeviceInfo::Firmware]))
        return;
    const DeviceInfo& info = reply->info;
    m_ports.Set(info[DeviceInfo::Address], static_cast<std::int32_t>(LeadingInteger(reply->httpPort)));
    for (const DeviceInfo::Field required :
         {DeviceInfo::Address, DeviceInfo::Mac, DeviceInfo::Model, DeviceInfo::CameraName,
          DeviceInfo::Firmware, DeviceInfo::Serial}) {
        if (info[required].empty())
            return;
    }
    m_ui.Send([&] {
        m_owner.AddUrlLogin(info[DeviceInfo::Address]);
        m_owner.OnDeviceInfo(info, ReportFlag::Recorder);
    });
}

} // namespace quillon
