#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

// A datagram as it arrived: payload, sender, and the interface and destination address it came
// in on (IP_PKTINFO), which tell a broadcast from a unicast and where to answer.
struct Datagram
{
    std::vector<uint8_t> payload;
    uint32_t sourceAddress = 0; // host byte order
    uint16_t sourcePort = 0;
    uint32_t destinationAddress = 0;
    int interfaceIndex = 0;
    uint16_t localPort = 0; // the port of the socket that received it
};

// A UDP socket bound to 0.0.0.0:port that hears broadcasts and can send from any address of the
// namespace: each send names its source address and interface (IP_PKTINFO), so one socket per
// port serves every simulated device.
class UdpSocket
{
public:
    explicit UdpSocket(uint16_t port); // throws std::runtime_error
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int Fd() const { return m_fd; }
    uint16_t Port() const { return m_port; }

    // Next waiting datagram, or nothing when none is waiting. Never blocks.
    std::optional<Datagram> Receive();

    // Sends from sourceAddress (which must be an address of this namespace) out of the given
    // interface; 0 = errno-free success, else the errno value.
    int SendFrom(uint32_t sourceAddress, int interfaceIndex, uint32_t destination, uint16_t destinationPort,
                 const void* data, std::size_t size);

private:
    int m_fd = -1;
    uint16_t m_port;
};

} // namespace devsim
