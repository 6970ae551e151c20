#include "cgi/UserCredentials.h"

namespace quillon {

void UserCredentials::Set(std::string account, std::string password)
{
    std::lock_guard lock(m_mutex);
    m_account = std::move(account);
    m_password = std::move(password);
}

std::string UserCredentials::Account() const
{
    std::lock_guard lock(m_mutex);
    return m_account;
}

std::string UserCredentials::Password() const
{
    std::lock_guard lock(m_mutex);
    return m_password;
}

std::pair<std::string, std::string> UserCredentials::Get() const
{
    std::lock_guard lock(m_mutex);
    return {m_account, m_password};
}

} // namespace quillon
