#pragma once
#include <mutex>
#include <string>
#include <utility>

namespace quillon {

// The account and password the user typed into the main window. Workers read them at every
// request, so an edit takes effect from the next request on; the front end updates them.
class UserCredentials
{
public:
    static constexpr const char* kDefaultAccount = "admin";
    static constexpr const char* kDefaultPassword = "739154";

    void Set(std::string account, std::string password);
    std::pair<std::string, std::string> Get() const;

private:
    mutable std::mutex m_mutex;
    std::string m_account = kDefaultAccount;
    std::string m_password = kDefaultPassword;
};

} // namespace quillon
