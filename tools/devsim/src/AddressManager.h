#pragma once

#include "Fleet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

struct NetworkInterface
{
    std::string name;
    int index = 0;
};

// The interface the devices live on: the one named, or else the only one besides loopback.
// Throws std::runtime_error with a message that says how to fix the choice.
NetworkInterface ChooseInterface(const std::optional<std::string>& name);

// Puts device addresses on the interface over rtnetlink (no process per address, so a thousand
// take milliseconds) and takes off again, at the end, exactly those it put there. An address that
// was already on the interface is used as it is and left alone. Address assignment adds and
// removes single addresses while devsim runs.
class AddressManager
{
public:
    explicit AddressManager(NetworkInterface networkInterface); // throws std::runtime_error
    ~AddressManager();                                          // removes what it added
    AddressManager(const AddressManager&) = delete;
    AddressManager& operator=(const AddressManager&) = delete;

    void AddAll(const std::vector<InterfaceAddress>& addresses); // throws std::runtime_error
    // True when added, false when it was already there. Throws on any other failure.
    bool Add(const InterfaceAddress& address);
    void Remove(uint32_t address);
    void RemoveAll();

    std::size_t AddedCount() const { return m_added.size(); }

private:
    int Request(int type, int flags, const InterfaceAddress& address); // 0 or an errno value

    NetworkInterface m_interface;
    int m_fd = -1;
    uint32_t m_sequence = 0;
    std::vector<InterfaceAddress> m_added; // in the order added
};

} // namespace devsim
