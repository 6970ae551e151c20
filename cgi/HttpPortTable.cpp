/*
 * Keeps each address's port in one map guarded by one mutex, so discovery threads writing and HTTP
 * workers reading never race; Set always records, SetHeard adds a new address only under the cap,
 * and the transparent comparator lets lookups by string_view go without building a string.
 */
#include "cgi/HttpPortTable.h"

namespace quillon {

void HttpPortTable::Set(std::string_view address, std::int32_t port)
{
    std::lock_guard lock(m_mutex);
    m_ports.insert_or_assign(std::string(address), port);
}

void HttpPortTable::SetHeard(std::string_view address, std::int32_t port)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_ports.find(address); it != m_ports.end())
        it->second = port;
    else if (m_ports.size() < kMaxHeardAddresses)
        m_ports.emplace(std::string(address), port);
}

std::int32_t HttpPortTable::Get(std::string_view address) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_ports.find(address);
    return it == m_ports.end() ? 0 : it->second;
}

std::uint16_t HttpPortTable::PortOf(std::string_view address) const
{
    // Example: a stored 65616 keeps its low 16 bits, 80; a stored -1 becomes 65535; 0 or no entry
    // gives 80.
    const auto port = static_cast<std::uint16_t>(static_cast<std::uint32_t>(Get(address)) & 0xFFFF);
    return port == 0 ? 80 : port;
}

} // namespace quillon
