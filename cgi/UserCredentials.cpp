/*
 * Guards both strings with one mutex so that Get returns a matching pair and never half of an
 * edit.
 */
#include "cgi/UserCredentials.h"

namespace quillon {

void UserCredentials::Set(std::string account, std::string password)
{
    std::lock_guard lock(m_mutex);
    m_account = std::move(account);
    m_password = std::move(password);
}

std::pair<std::string, std::string> UserCredentials::Get() const
{
    std::lock_guard lock(m_mutex);
    return {m_account, m_password};
}

} // namespace quillon
