/*
 * Opens IPv4 datagram sockets on a discovery port, sends broadcasts out of a chosen interface and
 * source address, and hands a receiver thread one datagram at a time. IP_PKTINFO control data
 * picks the interface on send and filters by interface index on receive. Install and Stop meet
 * Receive through one mutex, a condition variable and an eventfd: the receiver polls outside the
 * lock with m_reading set, and Install wakes that poll and waits for the flag to clear before
 * swapping sockets.
 */
#include "devices/DiscoveryPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

namespace quillon {
namespace {

// Enough kernel buffer for a burst of a few thousand answers arriving while the
// dispatcher is busy.
constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
// Longer datagrams arrive with MSG_TRUNC set and ReadOne drops them, so Receive yields only whole
// datagrams of at most 511 bytes.
constexpr std::size_t kLargestDatagram = 511;

void SetFlag(int socket, int level, int option)
{
    const int on = 1;
    setsockopt(socket, level, option, &on, sizeof on);
}

} // namespace

DiscoveryPort::DiscoveryPort(std::uint16_t port)
    : m_port(port), m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

UniqueFd DiscoveryPort::OpenSocket(std::uint16_t port, const std::string& adapterAddress,
                                   unsigned interfaceIndex)
{
    in_addr adapter{};
    // Needs a non-zero interface index and dotted IPv4 text; a host name or IPv6 text fails
    // inet_pton and yields an invalid descriptor.
    if (interfaceIndex == 0 || inet_pton(AF_INET, adapterAddress.c_str(), &adapter) != 1)
        return {};
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        return {};
    // SO_REUSEADDR lets a second socket opened here bind the same port while the first, also
    // flagged, still holds it.
    SetFlag(socket.Get(), SOL_SOCKET, SO_REUSEADDR);
    SetFlag(socket.Get(), SOL_SOCKET, SO_BROADCAST);
    // Tells each datagram's interface, so only the adapter's segment is heard.
    SetFlag(socket.Get(), IPPROTO_IP, IP_PKTINFO);
    // SO_RCVBUFFORCE passes the system limit but needs administrative rights; when it is refused,
    // SO_RCVBUF asks again and the kernel caps the size at its configured maximum.
    if (setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBufferBytes,
                   sizeof kReceiveBufferBytes) != 0)
        setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    // A socket bound to a unicast address never hears broadcasts, and devices outside the
    // adapter's subnet can only answer by broadcast: bind to any address on the port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return {};
    return socket;
}

long DiscoveryPort::SendBroadcast(int socket, const std::string& payload, const std::string& adapterAddress,
                                  unsigned interfaceIndex, std::uint16_t port)
{
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);

    // The datagram leaves through the adapter's interface with the adapter's address as source.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    iovec data{const_cast<char*>(payload.data()), payload.size()};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(interfaceIndex);
    inet_pton(AF_INET, adapterAddress.c_str(), &info.ipi_spec_dst);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return sendmsg(socket, &message, 0);
}

// Setting m_replacing before Wake keeps a woken receiver from polling again: its poll returns, it
// clears m_reading and loops into the wait, which holds while m_replacing is set; the swap then
// closes the old socket and the notify releases the receiver onto the new one.
void DiscoveryPort::Install(UniqueFd socket, unsigned interfaceIndex)
{
    std::unique_lock lock(m_mutex);
    m_replacing = true;
    Wake();
    m_changed.wait(lock, [&] { return !m_reading; });
    m_socket = std::move(socket);
    m_interfaceIndex = interfaceIndex;
    m_replacing = false;
    m_changed.notify_all();
}

// Install with an invalid socket first pulls the receiver out of poll and closes the socket;
// m_stopped then ends its wait and makes Receive return false.
void DiscoveryPort::Stop()
{
    Install(UniqueFd(), 0);
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
}

void DiscoveryPort::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wake.Get(), &one, sizeof one);
}

bool DiscoveryPort::Receive(std::string& datagram)
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || (m_socket.Valid() && !m_replacing); });
        if (m_stopped)
            return false;
        const int socket = m_socket.Get();
        const unsigned interfaceIndex = m_interfaceIndex;
        m_reading = true;
        lock.unlock();

        pollfd waits[2] = {{socket, POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
        bool received = false;
        if (poll(waits, 2, -1) > 0) {
            // A wake wins over a ready datagram so Install is never held up; the datagram stays
            // queued for the next pass unless the socket is replaced.
            if (waits[1].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(m_wake.Get(), &count, sizeof count);
            } else if (waits[0].revents) {
                received = ReadOne(socket, interfaceIndex, datagram);
            }
        }

        lock.lock();
        m_reading = false;
        m_changed.notify_all();
        if (received)
            return true;
    }
}

bool DiscoveryPort::ReadOne(int socket, unsigned interfaceIndex, std::string& datagram)
{
    char buffer[kLargestDatagram];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    iovec data{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // With MSG_DONTWAIT, a readiness report with no datagram left makes recvmsg fail with EAGAIN
    // instead of blocking with m_reading set, which would stall Install.
    const ssize_t length = recvmsg(socket, &message, MSG_DONTWAIT);
    // Errors are retried by the caller's loop; a datagram too large for the buffer is dropped whole.
    if (length < 0 || (message.msg_flags & MSG_TRUNC))
        return false;
    // A datagram whose IP_PKTINFO names another interface, say index 3 when 2 is installed, is
    // dropped; one without that control message is kept.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            if (static_cast<unsigned>(info.ipi_ifindex) != interfaceIndex)
                return false;
        }
    }
    datagram.assign(buffer, static_cast<std::size_t>(length));
    return true;
}

} // namespace quillon
