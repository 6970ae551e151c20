#pragma once

#include "DatagramHandler.h"
#include "FleetState.h"
#include "Lifecycle.h"
#include "Scheduler.h"
#include "UdpSocket.h"

namespace devsim {

// The devices' side of address assignment. A 224-byte request heard on port 6005 is for every
// present device whose MAC text equals the request's mac field exactly. Each such device checks
// the account and the Base64 credentials against its own, answers with the 228-byte reply
// broadcast to 255.255.255.255:6005 from its own address, and, when it accepted, moves after its
// assign_delay_ms: to the request's address and netmask (static), or to its DHCP address (DHCP).
class AddressAssigner : public DatagramHandler
{
public:
    AddressAssigner(FleetState& state, Lifecycle& lifecycle, Scheduler& scheduler, UdpSocket& replySocket,
                    bool verbose);

    bool OnDatagram(const Datagram& datagram) override;

private:
    FleetState& m_state;
    Lifecycle& m_lifecycle;
    Scheduler& m_scheduler;
    UdpSocket& m_replySocket;
    bool m_verbose;
};

} // namespace devsim
