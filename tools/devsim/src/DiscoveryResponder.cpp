/*
 * Answers discovery requests for the fleet. OnDatagram picks the socket and the class of device
 * from the port the request arrived on. Under FleetState's lock it selects the present devices
 * that hear the request, builds every answer, and posts one timed job per device to the Scheduler.
 * Each job only sends its prebuilt datagrams. A RequestReport shared by all jobs of one request
 * counts devices and datagrams and logs failures; in verbose mode it also logs the burst's total
 * time.
 */
#include "DiscoveryResponder.h"

#include "DiscoveryWire.h"
#include "Ipv4.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace devsim {

namespace {

constexpr uint32_t kLimitedBroadcast = 0xffffffff;

// Counts the answers of one request so the last one sent can report how long the burst took.
struct RequestReport
{
    // Fields other than the counters are set once before any job is posted; the counters are
    // atomic because jobs update them as they run.
    uint64_t id;
    std::size_t expected;
    Scheduler::Clock::time_point received;
    bool verbose;
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> failed{0};
    std::atomic<std::size_t> datagrams{0};

    void Sent(std::size_t count) { datagrams += count; }

    // Only the first five failures of a request are printed; the counter still counts all of them
    // for the summary.
    void Failed(std::size_t deviceIndex, uint32_t address, int error)
    {
        // Report the first few failures of a request; a thousand identical lines help nobody.
        if (failed.fetch_add(1) < 5)
            std::fprintf(stderr, "devsim: request %llu: answer of devices[%zu] (%s) not sent: %s\n",
                         static_cast<unsigned long long>(id), deviceIndex, FormatIpv4(address).c_str(),
                         std::strerror(error));
    }

    void DeviceDone()
    {
        // Each job calls this once, failed or not, so the job whose increment reaches expected
        // prints the summary, and only in verbose mode.
        if (done.fetch_add(1) + 1 != expected || !verbose)
            return;
        const double ms =
            std::chrono::duration<double, std::milli>(Scheduler::Clock::now() - received).count();
        std::fprintf(
            stderr, "devsim: request %llu: %zu devices answered with %zu datagrams in %.1f ms (%zu failed)\n",
            static_cast<unsigned long long>(id), expected, datagrams.load(), ms, failed.load());
    }
};

} // namespace

DiscoveryResponder::DiscoveryResponder(FleetState& state, Scheduler& scheduler, UdpSocket& replySocket,
                                       UdpSocket& recorderSocket, bool verbose)
    : m_state(state), m_scheduler(scheduler), m_replySocket(replySocket), m_recorderSocket(recorderSocket),
      m_verbose(verbose), m_random(std::random_device{}())
{
}

bool DiscoveryResponder::OnDatagram(const Datagram& datagram)
{
    const std::string_view payload(reinterpret_cast<const char*>(datagram.payload.data()),
                                   datagram.payload.size());
    // Any other payload, even one that differs by a single byte or is longer, is left to the next
    // handler.
    if (payload != kDiscoveryRequest)
        return false;

    const auto received = Scheduler::Clock::now();
    const uint64_t id = ++m_requestCount;
    UdpSocket* socket = nullptr;
    bool recorders = false;
    if (datagram.localPort == kReplyPort) {
        socket = &m_replySocket;
    } else if (datagram.localPort == kRecorderPort) {
        socket = &m_recorderSocket;
        recorders = true;
    } else {
        // Port 6006 carries the request too, but no device answers there.
        if (m_verbose)
            std::fprintf(stderr, "devsim: request %llu on port %u from %s: not answered on this port\n",
                         static_cast<unsigned long long>(id), datagram.localPort,
                         FormatIpv4(datagram.sourceAddress).c_str());
        return true;
    }

    // Devices change at run time (reboots, address moves): their answers are built under the lock.
    std::unique_lock lock(m_state.mutex);
    const Fleet& fleet = m_state.fleet;
    std::vector<const Device*> answering;
    for (std::size_t i = 0; i < fleet.devices.size(); ++i) {
        const Device& device = fleet.devices[i];
        // A recorder answers only on the recorder port, and cameras and encoders only on the reply
        // port.
        if (device.discovery && m_state.Present(i) && (device.kind == DeviceKind::Recorder) == recorders &&
            Hears(device, datagram.destinationAddress))
            answering.push_back(&device);
    }

    if (m_verbose)
        std::fprintf(stderr, "devsim: request %llu on port %u from %s:%u to %s: %zu devices answer\n",
                     static_cast<unsigned long long>(id), datagram.localPort,
                     FormatIpv4(datagram.sourceAddress).c_str(), datagram.sourcePort,
                     FormatIpv4(datagram.destinationAddress).c_str(), answering.size());
    if (answering.empty())
        return true;

    auto report = std::make_shared<RequestReport>();
    report->id = id;
    report->expected = answering.size();
    report->received = received;
    report->verbose = m_verbose;

    const uint16_t port = datagram.localPort;
    const int interfaceIndex = datagram.interfaceIndex;
    // Random offsets are drawn from 0 to answerSpreadMs - 1. The bounds collapse to 0..0 when
    // there is no spread, and then the distribution is never used.
    std::uniform_int_distribution<uint32_t> spread(0,
                                                   fleet.answerSpreadMs > 0 ? fleet.answerSpreadMs - 1 : 0);

    std::vector<std::pair<Scheduler::Clock::time_point, Scheduler::Job>> jobs;
    jobs.reserve(answering.size());
    for (std::size_t i = 0; i < answering.size(); ++i) {
        const Device& device = *answering[i];
        uint64_t offsetMs = device.answerDelayMs;
        // Even spread staggers devices by their position: 1000 ms over 4 devices gives offsets of
        // 0, 250, 500 and 750 ms, each added to the device's own answerDelayMs.
        if (fleet.answerSpreadMs > 0)
            offsetMs += fleet.spreadMode == SpreadMode::Even
                            ? uint64_t(fleet.answerSpreadMs) * i / answering.size()
                            : spread(m_random);

        // The answers are built now, on the receiving thread, so the sending thread never reads
        // device state that address assignment may change.
        std::vector<std::string> payloads;
        if (recorders) {
            payloads.push_back(BuildRecorderReply(device));
        } else {
            // A camera sends one answer with channel 0; an encoder with 3 channels sends three,
            // numbered 1, 2 and 3.
            const int first = device.kind == DeviceKind::Encoder ? 1 : 0;
            const int last = device.kind == DeviceKind::Encoder ? device.channels : 0;
            for (int channel = first; channel <= last; ++channel) {
                const DeviceReply reply = BuildDeviceReply(device, channel);
                payloads.emplace_back(reinterpret_cast<const char*>(reply.data()), reply.size());
            }
        }
        const uint32_t destination =
            device.answer == AnswerMode::Unicast ? datagram.sourceAddress : kLimitedBroadcast;
        // The address is copied now, so a later address move does not change where an answer that
        // is already scheduled comes from.
        const uint32_t source = device.address;

        // Times count from when the request was received, so the time spent building answers does
        // not add to the delays.
        jobs.emplace_back(received + std::chrono::milliseconds(offsetMs),
                          [socket, payloads = std::move(payloads), source, destination, port, interfaceIndex,
                           report, deviceIndex = device.index] {
                              std::size_t sent = 0;
                              for (const std::string& payload : payloads) {
                                  int error = socket->SendFrom(source, interfaceIndex, destination, port,
                                                               payload.data(), payload.size());
                                  if (error != 0) {
                                      report->Failed(deviceIndex, source, error);
                                      // After a failed send the device's remaining datagrams are
                                      // dropped; only the ones sent so far are counted.
                                      break;
                                  }
                                  ++sent;
                              }
                              report->Sent(sent);
                              report->DeviceDone();
                          });
    }
    // The jobs are posted after the lock is released, so the scheduler is never reached while the
    // fleet's lock is held.
    lock.unlock();
    m_scheduler.PostAll(std::move(jobs));
    return true;
}

} // namespace devsim
