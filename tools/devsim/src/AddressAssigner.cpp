/*
 * Simulated devices answer address-assignment datagrams. OnDatagram parses a request that arrives
 * on the assignment port, then, under the fleet mutex, picks every present device with the
 * request's MAC that hears the destination address. For each one it decides the result and the
 * target, and builds the reply. After the lock is released, each reply is posted to the scheduler,
 * which sends it as a limited broadcast from the device's current address. Accepted requests that
 * have a target get a move through the lifecycle after the device's delay.
 */
#include "AddressAssigner.h"

#include "AssignWire.h"
#include "Ipv4.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace devsim {

namespace {

constexpr uint32_t kLimitedBroadcast = 0xffffffff;

bool UnicastHost(uint32_t address, uint32_t netmask)
{
    if ((address >> 24) == 0 || (address >> 24) == 127 || (address >> 28) >= 14)
        return false;
    const uint32_t host = address & ~netmask;
    return *PrefixLength(netmask) > 30 || (host != 0 && host != ~netmask);
}

// The static target of a request, or nothing when its texts are unusable.
std::optional<MoveTarget> StaticTarget(const AssignRequest& request)
{
    const auto address = ParseIpv4(request.address);
    const auto netmask = ParseIpv4(request.netmask);
    // An empty gateway means 0, while a gateway text that does not parse makes the whole request
    // unusable.
    const auto gateway = request.gateway.empty() ? std::optional<uint32_t>(0) : ParseIpv4(request.gateway);
    if (!address || !netmask || !gateway)
        return std::nullopt;
    const auto prefix = PrefixLength(*netmask);
    if (!prefix || *prefix == 0 || !UnicastHost(*address, *netmask))
        return std::nullopt;
    return MoveTarget{*address, *netmask, *gateway};
}

// One Outcome is made per matching device. source is the device's address when the request
// arrived, and the reply goes out from it even if a move follows.
struct Outcome
{
    std::size_t index;
    uint32_t source;
    AssignReply reply;
    AssignResult result;
    std::optional<MoveTarget> move;
    uint32_t delayMs;
};

const char* ResultName(AssignResult result)
{
    switch (result) {
    case AssignResult::Accepted:
        return "accepted";
    case AssignResult::BadCredentials:
        return "refused (credentials)";
    case AssignResult::BadRequest:
        return "refused (bad request)";
    }
    return "?";
}

} // namespace

AddressAssigner::AddressAssigner(FleetState& state, Lifecycle& lifecycle, Scheduler& scheduler,
                                 UdpSocket& replySocket, bool verbose)
    : m_state(state), m_lifecycle(lifecycle), m_scheduler(scheduler), m_replySocket(replySocket),
      m_verbose(verbose)
{
}

bool AddressAssigner::OnDatagram(const Datagram& datagram)
{
    // Returning false tells the caller that the datagram was not taken as an assignment request.
    if (datagram.localPort != kAssignPort)
        return false;
    const auto request = ParseAssignRequest(datagram.payload.data(), datagram.payload.size());
    if (!request)
        return false;

    std::vector<Outcome> outcomes;
    {
        std::lock_guard lock(m_state.mutex);
        // Several devices may share a MAC, and each one that matches gets its own reply.
        for (std::size_t i = 0; i < m_state.fleet.devices.size(); ++i) {
            const Device& device = m_state.fleet.devices[i];
            if (device.mac != request->mac || !m_state.Present(i) ||
                !Hears(device, datagram.destinationAddress))
                continue;
            Outcome outcome{
                i, device.address, {}, AssignResult::Accepted, std::nullopt, device.assignDelayMs};
            // The account must match, and the credentials must equal the Base64 of
            // "account:password".
            if (request->account != device.account ||
                request->credentials != Base64(device.account + ":" + device.password)) {
                outcome.result = AssignResult::BadCredentials;
            } else if (request->mode == static_cast<uint32_t>(AssignMode::Static)) {
                outcome.move = StaticTarget(*request);
                if (!outcome.move)
                    outcome.result = AssignResult::BadRequest;
            } else if (request->mode == static_cast<uint32_t>(AssignMode::Dhcp)) {
                // A DHCP server that hands out nothing leaves the device where it is.
                if (device.dhcpAddress)
                    outcome.move =
                        MoveTarget{*device.dhcpAddress,
                                   device.dhcpNetmask ? device.dhcpNetmask : device.netmask, device.gateway};
            } else {
                outcome.result = AssignResult::BadRequest;
            }
            // A reply is built for every result, refusals included.
            outcome.reply = BuildAssignReply(*request, device.mac, outcome.result);
            outcomes.push_back(outcome);
        }
    }

    if (m_verbose)
        std::fprintf(stderr, "devsim: address assignment for %s (mode %u, %s) from %s: %zu devices\n",
                     request->mac.c_str(), request->mode, request->address.c_str(),
                     FormatIpv4(datagram.sourceAddress).c_str(), outcomes.size());

    // All replies are posted for the same moment, taken once after the lock has been released.
    const auto now = Scheduler::Clock::now();
    const int interfaceIndex = datagram.interfaceIndex;
    for (const Outcome& outcome : outcomes) {
        if (m_verbose)
            std::fprintf(stderr, "devsim: devices[%zu] %s the address assignment\n", outcome.index,
                         ResultName(outcome.result));
        // Sent by the scheduler thread: the receive loop never sends.
        m_scheduler.Post(now, [this, outcome, interfaceIndex] {
            const int error = m_replySocket.SendFrom(outcome.source, interfaceIndex, kLimitedBroadcast,
                                                     kAssignPort, outcome.reply.data(), outcome.reply.size());
            if (error != 0)
                std::fprintf(stderr, "devsim: assignment reply of devices[%zu] not sent: %s\n", outcome.index,
                             std::strerror(error));
        });
        // An accepted DHCP request with no DHCP address has no target, so it gets a reply but no
        // move.
        if (outcome.result == AssignResult::Accepted && outcome.move)
            m_lifecycle.ScheduleMove(outcome.index, *outcome.move, outcome.delayMs);
    }
    return true;
}

} // namespace devsim
