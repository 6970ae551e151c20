#pragma once

#include "DatagramHandler.h"
#include "FleetState.h"
#include "Scheduler.h"
#include "UdpSocket.h"

#include <atomic>
#include <cstdint>
#include <random>

namespace devsim {

// The devices' side of the discovery protocol: a request heard on port 6005 is answered by every
// camera and encoder, one heard on port 2900 by every recorder, each after its delay, from its own
// address, by broadcast or to the requester. Nothing but the exact 8-byte request is answered, and
// only by devices that are present (switched on, not rebooting) at their current address.
class DiscoveryResponder : public DatagramHandler
{
public:
    DiscoveryResponder(FleetState& state, Scheduler& scheduler, UdpSocket& replySocket,
                       UdpSocket& recorderSocket, bool verbose);

    // Every datagram heard on a discovery port. Returns true when it was a request and answers
    // were scheduled (possibly none, when no device hears it).
    bool OnDatagram(const Datagram& datagram) override;

private:
    FleetState& m_state;
    Scheduler& m_scheduler;
    UdpSocket& m_replySocket;
    UdpSocket& m_recorderSocket;
    bool m_verbose;
    std::mt19937 m_random;
    uint64_t m_requestCount = 0;
};

} // namespace devsim
