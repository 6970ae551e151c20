/*
 * Wraps one IPv4 datagram socket per port, shared by all simulated devices. The constructor
 * enables address reuse, broadcast and IP_PKTINFO, enlarges both buffers and binds to every
 * address. It throws std::runtime_error naming the port, the step and the errno text on any
 * failure other than buffer sizing. Receive reads without blocking and fills a Datagram from the
 * packet and its IP_PKTINFO control message. SendFrom attaches its own IP_PKTINFO to pick the
 * source address and interface of each answer.
 */
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {

namespace {

[[noreturn]] void Throw(const std::string& what, uint16_t port)
{
    throw std::runtime_error("UDP port " + std::to_string(port) + ": " + what + ": " + std::strerror(errno));
}

} // namespace

UdpSocket::UdpSocket(uint16_t port) : m_port(port)
{
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        Throw("socket", port);
    const int one = 1;
    // Enabling IP_PKTINFO here is what lets Receive learn the interface and destination address of
    // each datagram.
    if (setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0 ||
        setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one) != 0) {
        close(m_fd);
        Throw("setsockopt", port);
    }
    // Our own broadcast answers come back to us too; a large buffer keeps a burst of them from
    // pushing out a request. FORCE works as root, which devsim is in its namespace.
    const int buffer = 8 << 20;
    // The FORCE options pass the system limit; when they are refused, the plain options still ask
    // for 8 MiB, which the kernel may cap. Neither result is checked, so a smaller buffer is not
    // an error.
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &buffer, sizeof buffer) != 0)
        setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(m_fd);
        Throw("bind 0.0.0.0", port);
    }
}

UdpSocket::~UdpSocket()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::optional<Datagram> UdpSocket::Receive()
{
    // 64 KiB holds any UDP payload; thread_local keeps threads from sharing the buffer, and the
    // payload is copied out before returning.
    static thread_local uint8_t buffer[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    sockaddr_in from{};
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = recvmsg(m_fd, &msg, MSG_DONTWAIT);
    // Any failure, including EAGAIN when nothing is waiting, gives nullopt.
    if (n < 0)
        return std::nullopt;

    Datagram datagram;
    datagram.payload.assign(buffer, buffer + n);
    datagram.sourceAddress = ntohl(from.sin_addr.s_addr);
    datagram.sourcePort = ntohs(from.sin_port);
    datagram.localPort = m_port;
    // Without an IP_PKTINFO message the interface index and destination address stay 0.
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            datagram.interfaceIndex = info.ipi_ifindex;
            datagram.destinationAddress = ntohl(info.ipi_addr.s_addr);
        }
    }
    return datagram;
}

int UdpSocket::SendFrom(uint32_t sourceAddress, int interfaceIndex, uint32_t destination,
                        uint16_t destinationPort, const void* data, std::size_t size)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(destinationPort);
    to.sin_addr.s_addr = htonl(destination);
    iovec iov{const_cast<void*>(data), size};

    // ipi_spec_dst becomes the source address; ipi_ifindex picks the interface, which a
    // 255.255.255.255 destination needs and which lets a device in another subnet reach the
    // requester without a route.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = interfaceIndex;
    info.ipi_spec_dst.s_addr = htonl(sourceAddress);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);

    for (;;) {
        ssize_t sent = sendmsg(m_fd, &msg, 0);
        // A send shorter than size is reported as EMSGSIZE; an interrupted send is retried.
        if (sent == static_cast<ssize_t>(size))
            return 0;
        if (sent < 0 && errno == EINTR)
            continue;
        return sent < 0 ? errno : EMSGSIZE;
    }
}

} // namespace devsim
