#pragma once
// The host's IPv4 adapter addresses, for the adapter selector and for binding the
// discovery and address-assignment sockets.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct AdapterAddress
{
    std::string address; // dotted decimal
    std::string netmask; // dotted decimal
    std::string interfaceName;
    unsigned interfaceIndex = 0;
};

// A network interface with its IPv4 addresses, which may be none.
struct NetworkInterface
{
    std::string name;
    bool up = false;
    bool loopback = false; // reaches no device: never an adapter to search from
    std::vector<AdapterAddress> addresses;
};

// Every interface of the host, up or down, in enumeration order.
std::vector<NetworkInterface> EnumerateNetworkInterfaces();

// Every IPv4 address of the interfaces that are up, loopback left out, in enumeration order.
std::vector<AdapterAddress> EnumerateAdapterAddresses();

// The selector's entries: "%s / %s" of address and netmask.
std::vector<std::string> ListAdapterAddresses();

// The address part of a selector entry: its first blank-delimited token.
std::string SelectedAdapterAddress(std::string_view entryText);

// The interface that holds a local address, if any does.
std::optional<AdapterAddress> FindAdapter(std::string_view address);

} // namespace quillon
