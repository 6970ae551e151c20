#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quillon {

// Each device's HTTP port by its address text, for the whole run: discovery stores the port
// every answer carries, the manual device list the port the user typed; the HTTP client, the
// uploads and the web page read it from worker threads. Entries are never removed.
class HttpPortTable
{
public:
    // Anyone on the segment can answer a search with any address, so the ports heard in
    // answers fill the table only up to this many addresses; a known address is still updated.
    static constexpr std::size_t kMaxHeardAddresses = 65536;

    // A port the user gave (a device added by hand, the settings file).
    void Set(std::string_view address, std::int32_t port);
    // A port a discovery answer carries.
    void SetHeard(std::string_view address, std::int32_t port);
    // The TCP port of an address: the low 16 bits of the stored value; 80 for no entry or 0.
    std::uint16_t PortOf(std::string_view address) const;
    // The stored value, 0 when the address has no entry (a lookup never adds one).
    std::int32_t Get(std::string_view address) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::int32_t, std::less<>> m_ports;
};

} // namespace quillon
