#include "devices/DeviceFinder.h"

#include "app/DeviceText.h"
#include "devices/DiscoveryPort.h"
#include "devices/ModelRules.h"
#include "devices/NetworkAdapters.h"
#include "devices/TaskStatus.h"

#include <algorithm>
#include <cstring>

namespace quillon {
namespace {

// Jobs taken from the queues and not yet handed over; beyond it the answers wait in the
// queues, which are cheaper.
constexpr std::size_t kMaxJobsInFlight = 256;
// Passes over the queues whose jobs go to the list in one hand-over: a burst of answers
// costs the user-interface thread one call per batch, not one per answer.
constexpr int kPassesPerHandOver = 64;
// Answers each queue holds before the newest are dropped, as a full kernel buffer would:
// more than the largest site answers in one burst, and a flood of junk cannot grow the
// queues while the dispatcher or the queries of Advanced Search lag behind.
constexpr std::size_t kMaxQueued = 4 * 4096;

} // namespace

// One item taken from the queues. Everything but the query results is set by the dispatcher
// before the job is queued; a query thread fills the records and marks the job ready.
struct DeviceFinder::Job
{
    enum class Kind
    {
        DeviceAnswer,
        RecorderAnswer,
        AssignReply
    };
    struct Record
    {
        DeviceInfo info;
        bool wholeDevice = false;
        int channel = 0;
        bool queried = false;
        std::uint32_t flags = 0; // the query's outcome, when queried
    };

    Kind kind = Kind::DeviceAnswer;
    DiscoveryReplyBytes replyBytes{};
    std::string text;
    AssignReplyBytes assignBytes{};

    std::string address; // what the conflict check looks at
    std::string mac;
    bool listed = false; // its records will be listed under address and MAC
    std::vector<Record> records;
    std::optional<bool> conflict; // decided before the queries, in Advanced Search
    bool queryPending = false;
    bool queryTaken = false;
    bool ready = false;
};

DeviceFinder::DeviceFinder(UiThread& ui, DiscoveryOwner& owner, HttpPortRecorder recordPort)
    : m_ui(ui), m_owner(owner), m_recordPort(std::move(recordPort))
{
    for (const std::uint16_t port : {kRecorderPort, kReplyPort, kAuxPort})
        m_sockets.push_back(std::make_unique<DiscoveryPort>(port));
}

DeviceFinder::~DeviceFinder()
{
    StopDiscovery();
}

void DeviceFinder::SetQueryParallel(int count)
{
    m_queryParallel = std::max(count, 1);
}

void DeviceFinder::StartDiscoveryThreads()
{
    if (!m_threads.empty())
        return;
    m_threads.emplace_back([this] { DispatcherLoop(); });
    for (const auto& port : m_sockets)
        m_threads.emplace_back([this, &port = *port] { ReceiverLoop(port); });
    for (int i = 0; i < m_queryParallel; ++i)
        m_threads.emplace_back([this] { QueryLoop(); });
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
        m_toQuery.notify_all();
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
    return m_handling || !m_jobs.empty() || !m_replyQueue.empty() || !m_textQueue.empty() ||
           !m_assignQueue.empty();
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
        if (m_textQueue.size() >= kMaxQueued)
            return;
        m_textQueue.push_back(datagram.substr(0, datagram.find('\0')));
    } else if (port == kReplyPort && datagram.size() == kDiscoveryReplySize) {
        if (m_replyQueue.size() >= kMaxQueued)
            return;
        DiscoveryReplyBytes& reply = m_replyQueue.emplace_back();
        std::memcpy(reply.data(), datagram.data(), reply.size());
    } else if (port == kReplyPort && datagram.size() == kAssignReplySize) {
        if (m_assignQueue.size() >= kMaxQueued)
            return;
        AssignReplyBytes& reply = m_assignQueue.emplace_back();
        std::memcpy(reply.data(), datagram.data(), reply.size());
    } else {
        return; // other lengths, and everything on the auxiliary port
    }
    m_queued.notify_all();
}

bool DeviceFinder::HeadReady() const
{
    return !m_jobs.empty() && m_jobs.front()->ready;
}

void DeviceFinder::TakeOnePass(std::vector<JobPtr>& taken)
{
    // One item of each queue per pass, oldest first, in this order.
    if (!m_replyQueue.empty()) {
        auto job = std::make_shared<Job>();
        job->kind = Job::Kind::DeviceAnswer;
        job->replyBytes = m_replyQueue.front();
        m_replyQueue.pop_front();
        taken.push_back(std::move(job));
    }
    if (!m_textQueue.empty()) {
        auto job = std::make_shared<Job>();
        job->kind = Job::Kind::RecorderAnswer;
        job->text = std::move(m_textQueue.front());
        m_textQueue.pop_front();
        taken.push_back(std::move(job));
    }
    if (!m_assignQueue.empty()) {
        auto job = std::make_shared<Job>();
        job->kind = Job::Kind::AssignReply;
        job->assignBytes = m_assignQueue.front();
        m_assignQueue.pop_front();
        taken.push_back(std::move(job));
    }
}

void DeviceFinder::DispatcherLoop()
{
    std::unique_lock lock(m_queueMutex);
    const auto queued = [&] {
        return !m_replyQueue.empty() || !m_textQueue.empty() || !m_assignQueue.empty();
    };
    for (;;) {
        m_queued.wait(lock, [&] {
            return !m_running || HeadReady() || (queued() && m_jobs.size() < kMaxJobsInFlight);
        });
        if (!m_running)
            return;
        m_handling = true;
        std::vector<JobPtr> taken;
        for (int pass = 0;
             pass < kPassesPerHandOver && queued() && m_jobs.size() + taken.size() < kMaxJobsInFlight; ++pass)
            TakeOnePass(taken);
        // The jobs before each new one: the answers heard before it and not yet listed.
        std::vector<JobPtr> before(m_jobs.begin(), m_jobs.end());
        lock.unlock();
        for (const JobPtr& job : taken) {
            if (job->kind == Job::Kind::DeviceAnswer)
                PrepareDeviceAnswer(*job, before);
            else if (job->kind == Job::Kind::RecorderAnswer)
                PrepareRecorderAnswer(*job);
            job->ready = !job->queryPending;
            before.push_back(job);
        }
        lock.lock();
        for (JobPtr& job : taken) {
            if (job->queryPending)
                m_toQuery.notify_one();
            m_jobs.push_back(std::move(job));
        }
        std::vector<JobPtr> ready;
        while (HeadReady()) {
            ready.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        if (!ready.empty()) {
            lock.unlock();
            m_ui.Send([&] {
                for (const JobPtr& job : ready)
                    HandOver(*job);
            });
            lock.lock();
        }
        m_handling = false;
    }
}

void DeviceFinder::QueryLoop()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        JobPtr job;
        m_toQuery.wait(lock, [&] {
            if (!m_running)
                return true;
            const auto next = std::find_if(m_jobs.begin(), m_jobs.end(), [](const JobPtr& each) {
                return each->queryPending && !each->queryTaken;
            });
            if (next != m_jobs.end())
                job = *next;
            return job != nullptr;
        });
        if (!m_running)
            return;
        job->queryTaken = true;
        lock.unlock();
        Query(*job);
        lock.lock();
        job->ready = true;
        m_queued.notify_all();
    }
}

void DeviceFinder::PrepareDeviceAnswer(Job& job, const std::vector<JobPtr>& before)
{
    const DiscoveryReply reply = ParseDiscoveryReply(job.replyBytes);
    job.address = reply.address;
    job.mac = reply.mac;
    // The conflict check runs at the hand-over even for a dropped answer: it still marks
    // listed devices.
    if (!IsAcceptedFirmware(reply.firmware))
        return;
    m_recordPort(reply.address, reply.httpPort);
    const DeviceInfo info = DeviceInfoOf(reply);
    // A multi-channel device is announced as the whole device, then as its channel.
    if (ChannelCount(reply.firmware) != 0)
        job.records.push_back({info, true, -1});
    job.records.push_back({info, false, reply.channel});
    job.listed = true;
    if (!m_query || !m_owner.AdvancedSearch())
        return;
    // A conflicting device is not asked: decided as the list will stand once every answer
    // heard before this one is listed.
    std::vector<std::string> pendingMacs;
    for (const JobPtr& earlier : before) {
        if (earlier->listed && earlier->address == job.address)
            pendingMacs.push_back(earlier->mac);
    }
    bool conflict = false;
    m_ui.Send([&] { conflict = m_owner.PredictAddressConflict(job.address, job.mac, pendingMacs); });
    job.conflict = conflict;
    job.queryPending = !conflict;
}

void DeviceFinder::PrepareRecorderAnswer(Job& job)
{
    const std::optional<RecorderReply> reply = ParseRecorderReply(job.text);
    if (!reply || !IsAcceptedFirmware(reply->info[DeviceInfo::Firmware]))
        return;
    const DeviceInfo& info = reply->info;
    m_recordPort(info[DeviceInfo::Address], static_cast<std::int32_t>(LeadingInteger(reply->httpPort)));
    for (const DeviceInfo::Field required :
         {DeviceInfo::Address, DeviceInfo::Mac, DeviceInfo::Model, DeviceInfo::CameraName,
          DeviceInfo::Firmware, DeviceInfo::Serial}) {
        if (info[required].empty())
            return;
    }
    job.address = info[DeviceInfo::Address];
    job.mac = info[DeviceInfo::Mac];
    job.listed = true;
    job.records.push_back({info});
}

void DeviceFinder::Query(Job& job)
{
    // One device's requests one after another, the whole device before its channel.
    for (Job::Record& record : job.records) {
        DeviceInfo copy = record.info;
        record.flags = m_query(copy, record.wholeDevice ? -1 : record.channel);
        record.queried = true;
        if (record.flags & ReportFlag::AuthRefused)
            record.flags |= TaskStatus::InfoAuthenticationFailed;
        else if (copy[DeviceInfo::Mac] == record.info[DeviceInfo::Mac])
            record.info = std::move(copy);
    }
}

void DeviceFinder::HandOver(Job& job)
{
    switch (job.kind) {
    case Job::Kind::DeviceAnswer: {
        const bool conflictNow = m_owner.CheckAddressConflict(job.address, job.mac);
        const bool conflict = job.conflict.value_or(conflictNow);
        for (Job::Record& record : job.records) {
            const std::uint32_t flags = record.queried ? record.flags
                                        : conflict     ? TaskStatus::AddressConflict
                                                       : 0;
            // The whole-device record of a multi-channel device carries no multicast address.
            if (record.wholeDevice)
                record.info[DeviceInfo::Multicast].clear();
            m_owner.OnDeviceInfo(record.info, flags);
        }
        break;
    }
    case Job::Kind::RecorderAnswer:
        if (!job.records.empty()) {
            m_owner.AddUrlLogin(job.address);
            m_owner.OnDeviceInfo(job.records.front().info, ReportFlag::Recorder);
        }
        break;
    case Job::Kind::AssignReply:
        m_owner.OnAddressAssignReply(job.assignBytes);
        break;
    }
}

} // namespace quillon
