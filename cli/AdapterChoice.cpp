/*
 * Turns the requested adapter into the source address a search runs from, checked against the
 * enumerated interfaces. A request that parses as an IPv4 address is matched against every
 * interface's addresses, and any other text is taken as an interface name. With no request, the
 * first usable interface that has an address wins. Each rejection throws a UsageError that says
 * what to pick next, and when an address matched nothing the error lists the usable ones.
 */
#include "cli/AdapterChoice.h"

#include "cli/CliSession.h"

#include <algorithm>
#include <arpa/inet.h>

namespace quillon::cli {
namespace {

constexpr const char* kListHint = " (quillon-cli adapters lists them)";

UsageError NoAdapter()
{
    return UsageError("this host has no IPv4 network adapter that is up; connect one and try again");
}

// Usable means up and not loopback; whether the interface has any address is left to the callers.
bool Usable(const NetworkInterface& networkInterface)
{
    return networkInterface.up && !networkInterface.loopback;
}

// Decides address versus name: inet_pton accepts only a dotted quad, so a name such as eth0 goes
// to ChooseByName.
bool IsIpv4Address(const std::string& text)
{
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

std::string UsableAddresses(const std::vector<NetworkInterface>& interfaces)
{
    std::string known;
    for (const NetworkInterface& networkInterface : interfaces) {
        if (!Usable(networkInterface))
            continue;
        for (const AdapterAddress& adapter : networkInterface.addresses)
            known += (known.empty() ? "" : ", ") + adapter.address + " (" + networkInterface.name + ")";
    }
    return known;
}

// The first interface that holds the address decides the outcome, and loopback or down is refused
// there rather than searched past, since the user named this address.
std::string ChooseByAddress(const std::string& address, const std::vector<NetworkInterface>& interfaces)
{
    for (const NetworkInterface& networkInterface : interfaces) {
        for (const AdapterAddress& adapter : networkInterface.addresses) {
            if (adapter.address != address)
                continue;
            if (networkInterface.loopback)
                throw UsageError(address +
                                 " belongs to the loopback interface, which reaches no device; "
                                 "choose another" +
                                 std::string(kListHint));
            if (!networkInterface.up)
                throw UsageError("the adapter with the address " + address + " (" + networkInterface.name +
                                 ") is down; bring it up or choose another" + kListHint);
            return address;
        }
    }
    const std::string usable = UsableAddresses(interfaces);
    if (usable.empty())
        throw NoAdapter();
    throw UsageError("no adapter has the address " + address + "; use one of: " + usable);
}

std::string ChooseByName(const std::string& name, const std::vector<NetworkInterface>& interfaces)
{
    const auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                    [&](const NetworkInterface& each) { return each.name == name; });
    if (found == interfaces.end())
        throw UsageError("there is no network interface called " + name + kListHint);
    if (found->loopback)
        throw UsageError("the interface " + name +
                         " is the loopback interface, which reaches no device; "
                         "choose another" +
                         std::string(kListHint));
    if (!found->up)
        throw UsageError("the interface " + name + " is down; bring it up or choose another" + kListHint);
    // An interface that is up but has no IPv4 address gives no source address, so this is checked
    // before front() is taken.
    if (found->addresses.empty())
        throw UsageError("the interface " + name +
                         " has no IPv4 address, so it cannot search; give it one or choose another" +
                         kListHint);
    return found->addresses.front().address;
}

} // namespace

std::string ChooseAdapter(const std::optional<std::string>& requested,
                          const std::vector<NetworkInterface>& interfaces)
{
    if (requested)
        return IsIpv4Address(*requested) ? ChooseByAddress(*requested, interfaces)
                                         : ChooseByName(*requested, interfaces);
    // Interfaces come in enumeration order, and one that is up but has no address is passed over.
    for (const NetworkInterface& networkInterface : interfaces) {
        if (Usable(networkInterface) && !networkInterface.addresses.empty())
            return networkInterface.addresses.front().address;
    }
    throw NoAdapter();
}

} // namespace quillon::cli
