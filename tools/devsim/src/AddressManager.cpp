/*
 * Picks the network interface the devices use, then puts IPv4 addresses on it and takes them off
 * by speaking rtnetlink directly. ChooseInterface lists the namespace's interfaces and, when the
 * choice is unclear, throws with the full list in the message. AddressManager opens and binds one
 * NETLINK_ROUTE socket in its constructor. Add and Remove each send one RTM_NEWADDR or RTM_DELADDR
 * through Request and wait for the kernel's acknowledgement. m_added records only the addresses
 * this object created, in order, so Remove ignores anything else, and RemoveAll and the destructor
 * undo exactly those.
 */
#include "AddressManager.h"

#include "Ipv4.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {

namespace {

// Reads the interface flags through a throwaway datagram socket. Any failure, such as no socket or
// an unknown name, counts as not loopback, so that interface stays a candidate.
bool IsLoopback(const char* name)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", name);
    bool loopback = ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_LOOPBACK);
    close(fd);
    return loopback;
}

} // namespace

NetworkInterface ChooseInterface(const std::optional<std::string>& name)
{
    std::vector<NetworkInterface> candidates;
    std::string all;
    // if_nameindex can return null; then the candidates and the listing used in messages both stay
    // empty, and the choice falls to the checks below.
    if (struct if_nameindex* list = if_nameindex()) {
        for (struct if_nameindex* entry = list; entry->if_index != 0; ++entry) {
            all += (all.empty() ? "" : ", ") + std::string(entry->if_name);
            if (!IsLoopback(entry->if_name))
                candidates.push_back({entry->if_name, static_cast<int>(entry->if_index)});
        }
        if_freenameindex(list);
    }
    // A named interface wins even when it is loopback. Only its existence is checked, and the
    // error lists every interface, loopback included.
    if (name) {
        unsigned index = if_nametoindex(name->c_str());
        if (index == 0)
            throw std::runtime_error("there is no interface \"" + *name +
                                     "\" in this network namespace (there are: " + all + ")");
        return {*name, static_cast<int>(index)};
    }
    // Example: lo and eth0 leave one candidate, eth0, which is returned. lo, eth0 and eth1 leave
    // two candidates and end in the error that asks for --interface.
    if (candidates.size() == 1)
        return candidates.front();
    if (candidates.empty())
        throw std::runtime_error(
            "this network namespace has no interface besides loopback (there are: " + all + ")");
    std::string names;
    for (const NetworkInterface& candidate : candidates)
        names += (names.empty() ? "" : ", ") + candidate.name;
    throw std::runtime_error("this network namespace has several interfaces (" + names +
                             "); name the devices' one with --interface");
}

AddressManager::AddressManager(NetworkInterface networkInterface) : m_interface(std::move(networkInterface))
{
    m_fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_fd < 0)
        throw std::runtime_error(std::string("rtnetlink socket: ") + std::strerror(errno));
    // Binding with a zero nl_pid lets the kernel choose the port id; the acknowledgements to every
    // later request come back on this socket.
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        int error = errno;
        close(m_fd);
        throw std::runtime_error(std::string("rtnetlink bind: ") + std::strerror(error));
    }
    // Without this, taking away the first address of a subnet (address assignment does) would
    // silently take every other device address of that subnet with it. The namespace is ours.
    std::ofstream("/proc/sys/net/ipv4/conf/" + m_interface.name + "/promote_secondaries") << "1\n";
}

AddressManager::~AddressManager()
{
    // Removal runs before the socket closes because every removal is a netlink request sent on
    // m_fd.
    RemoveAll();
    if (m_fd >= 0)
        close(m_fd);
}

// Builds one ifaddrmsg request for this interface, sends it, then reads replies until the
// NLMSG_ERROR carrying this sequence number arrives. That message holds zero as the
// acknowledgement NLM_F_ACK asks for, or a negative errno, and the sign is flipped on return. A
// failed send or receive returns errno itself.
int AddressManager::Request(int type, int flags, const InterfaceAddress& address)
{
    struct
    {
        nlmsghdr header;
        ifaddrmsg body;
        // Each 4-byte value becomes an 8-byte attribute, so even three attributes use only 24 of
        // these 64 bytes.
        char attributes[64];
    } message{};
    message.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    message.header.nlmsg_type = static_cast<uint16_t>(type);
    message.header.nlmsg_flags = static_cast<uint16_t>(NLM_F_REQUEST | NLM_F_ACK | flags);
    // A fresh sequence number per request lets the reply loop below skip messages left over from
    // earlier requests.
    message.header.nlmsg_seq = ++m_sequence;
    message.body.ifa_family = AF_INET;
    message.body.ifa_prefixlen = static_cast<unsigned char>(address.prefixLength);
    message.body.ifa_scope = RT_SCOPE_UNIVERSE;
    message.body.ifa_index = static_cast<unsigned>(m_interface.index);

    // Appends one attribute at the aligned end of the message and grows nlmsg_len to cover it. The
    // value is converted to network byte order first.
    auto addAttribute = [&message](unsigned short kind, uint32_t value) {
        auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&message) +
                                                    NLMSG_ALIGN(message.header.nlmsg_len));
        attribute->rta_type = kind;
        attribute->rta_len = RTA_LENGTH(sizeof value);
        const uint32_t network = htonl(value);
        std::memcpy(RTA_DATA(attribute), &network, sizeof network);
        message.header.nlmsg_len = NLMSG_ALIGN(message.header.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
    };
    addAttribute(IFA_LOCAL, address.address);
    addAttribute(IFA_ADDRESS, address.address);
    if (type == RTM_NEWADDR && address.prefixLength <= 30)
        addAttribute(IFA_BROADCAST, address.address | ~(~0u << (32 - address.prefixLength)));

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(m_fd, &message, message.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) < 0)
        return errno;

    // The buffer is aligned for nlmsghdr because the headers are read in place from it.
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        int length = static_cast<int>(n);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            // Only the error or acknowledgement for the current request ends the wait. Other
            // messages are skipped, and if none matches, the loop blocks on the next recv.
            if (header->nlmsg_seq != m_sequence || header->nlmsg_type != NLMSG_ERROR)
                continue;
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
            return -error->error;
        }
    }
}

// NLM_F_EXCL makes an address already on the interface fail with EEXIST. Add reports that as false
// and does not record it, so it is never removed later.
bool AddressManager::Add(const InterfaceAddress& address)
{
    int error = Request(RTM_NEWADDR, NLM_F_CREATE | NLM_F_EXCL, address);
    if (error == EEXIST)
        return false;
    if (error != 0)
        throw std::runtime_error("cannot add " + FormatIpv4(address.address) + "/" +
                                 std::to_string(address.prefixLength) + " to " + m_interface.name + ": " +
                                 std::strerror(error));
    m_added.push_back(address);
    return true;
}

void AddressManager::AddAll(const std::vector<InterfaceAddress>& addresses)
{
    for (const InterfaceAddress& address : addresses)
        Add(address);
}

// Only addresses this object added are removed. The record is dropped even when the kernel
// refuses, and an address that is already gone (EADDRNOTAVAIL or ENOENT) is not reported.
void AddressManager::Remove(uint32_t address)
{
    auto it = std::find_if(m_added.begin(), m_added.end(),
                           [address](const InterfaceAddress& added) { return added.address == address; });
    if (it == m_added.end())
        return;
    int error = Request(RTM_DELADDR, 0, *it);
    if (error != 0 && error != EADDRNOTAVAIL && error != ENOENT)
        std::fprintf(stderr, "devsim: cannot remove %s from %s: %s\n", FormatIpv4(address).c_str(),
                     m_interface.name.c_str(), std::strerror(error));
    m_added.erase(it);
}

// Remove always erases the entry it was given, so this loop ends even when some removals fail.
void AddressManager::RemoveAll()
{
    // Newest first, so secondary addresses go before the primary of their subnet.
    while (!m_added.empty())
        Remove(m_added.back().address);
}

} // namespace devsim
