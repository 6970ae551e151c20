#pragma once
// Opens a device's web page in the desktop's browser, already logged in: the URL login for
// the addresses of the URL login set, the login form for the others. The form goes into a
// private page (its folder 0700, the file 0600) that the browser loads and submits; the page
// is removed after pageLifetime, and at the latest when the launcher ends.
#include <QObject>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace quillon {

class DeviceListOwner;
class HttpPortTable;
class UserCredentials;

class WebPageLauncher final : public QObject
{
    Q_OBJECT
public:
    WebPageLauncher(const DeviceListOwner& owner, const HttpPortTable& ports, const UserCredentials& credentials,
                    std::chrono::milliseconds pageLifetime = std::chrono::seconds(60), QObject* parent = nullptr);
    ~WebPageLauncher() override;

    // False when no browser could be started or the page could not be written.
    bool Open(const QString& address);

private:
    bool OpenWithForm(const std::string& address, int port, const std::string& account, const std::string& password);

    const DeviceListOwner& m_owner;
    const HttpPortTable& m_ports;
    const UserCredentials& m_credentials;
    const std::chrono::milliseconds m_pageLifetime;
    std::unique_ptr<QTemporaryDir> m_pages;
    int m_pageNumber = 0;
};

} // namespace quillon
