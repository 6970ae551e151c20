#pragma once

#include "UdpSocket.h"

namespace devsim {

// One protocol's part of the UDP receive loop. Every datagram heard on the devices' ports is
// offered to each handler in turn until one takes it: discovery takes the 8-byte request,
// address assignment takes its 224-byte request on port 6005.
class DatagramHandler
{
public:
    virtual ~DatagramHandler() = default;
    // True when the datagram was this handler's.
    virtual bool OnDatagram(const Datagram& datagram) = 0;
};

} // namespace devsim
