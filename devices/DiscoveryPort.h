#pragma once
#include "app/UniqueFd.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace quillon {

// One discovery port: the socket that the search opens on it and the receiver's blocking
// read. The socket is replaced only while the receiver is not reading it, so a closed
// socket's descriptor can never be read under a new socket's number.
class DiscoveryPort
{
public:
    explicit DiscoveryPort(std::uint16_t port);

    std::uint16_t Port() const { return m_port; }

    // Opens a socket on the port that sends from the adapter and hears unicast and broadcast
    // datagrams arriving on the adapter's interface; invalid when that cannot be done.
    static UniqueFd OpenSocket(std::uint16_t port, const std::string& adapterAddress,
                               unsigned interfaceIndex);
    // Sends a broadcast on the port from the adapter; the number of bytes sent, or -1.
    static long SendBroadcast(int socket, const std::string& payload, const std::string& adapterAddress,
                              unsigned interfaceIndex, std::uint16_t port);

    // Puts a new socket in place (an invalid one closes the port); the old one is closed.
    void Install(UniqueFd socket, unsigned interfaceIndex);
    // Makes Receive return false from now on.
    void Stop();

    // Waits for the next datagram of at most 511 bytes on the adapter's interface; larger
    // datagrams are dropped. False once stopped.
    bool Receive(std::string& datagram);

private:
    bool ReadOne(int socket, unsigned interfaceIndex, std::string& datagram);
    void Wake();

    const std::uint16_t m_port;
    UniqueFd m_wake; // eventfd that ends the receiver's poll
    std::mutex m_mutex;
    std::condition_variable m_changed;
    UniqueFd m_socket;
    unsigned m_interfaceIndex = 0;
    bool m_reading = false;   // the receiver polls the socket outside the lock
    bool m_replacing = false; // Install waits for the receiver to let go
    bool m_stopped = false;
};

} // namespace quillon
