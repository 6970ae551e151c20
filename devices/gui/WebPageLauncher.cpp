/*
 * Opens a device's address in the desktop browser, with the account from UserCredentials and the
 * port from HttpPortTable. Addresses in the owner's URL login set open a URL built by
 * UrlLoginAddress. Every other address gets a login page from FormLoginPage, which is written into
 * a temporary folder made on first use and opened as a local file.
 */
#include "devices/gui/WebPageLauncher.h"

#include "cgi/HttpPortTable.h"
#include "cgi/UserCredentials.h"
#include "controls/QtText.h"
#include "devices/DeviceListOwner.h"
#include "devices/WebLogin.h"

#include <QDesktopServices>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace quillon {

WebPageLauncher::WebPageLauncher(const DeviceListOwner& owner, const HttpPortTable& ports,
                                 const UserCredentials& credentials, std::chrono::milliseconds pageLifetime,
                                 QObject* parent)
    : QObject(parent), m_owner(owner), m_ports(ports), m_credentials(credentials), m_pageLifetime(pageLifetime)
{
}

WebPageLauncher::~WebPageLauncher() = default;

bool WebPageLauncher::Open(const QString& addressText)
{
    const std::string address = ToUtf8(addressText);
    // An empty address opens nothing and reports false.
    if (address.empty())
        return false;
    const auto [account, password] = m_credentials.Get();
    // An address without a port entry opens on the standard port.
    const int port = m_ports.PortOf(address);
    if (m_owner.UrlLogins().count(address))
        return QDesktopServices::openUrl(QUrl(ToQString(UrlLoginAddress(address, port, account, password))));
    return OpenWithForm(address, port, account, password);
}

bool WebPageLauncher::OpenWithForm(const std::string& address, int port, const std::string& account,
                                   const std::string& password)
{
    // The folder is made again if it is missing or could not be made before, so one failure does
    // not stop every later open.
    if (!m_pages || !m_pages->isValid()) {
        m_pages = std::make_unique<QTemporaryDir>();
        if (!m_pages->isValid())
            return false;
    }
    // The counter gives each page a new name, such as login-1.html and then login-2.html, and
    // NewOnly fails rather than overwrite a file that already exists.
    const QString path = m_pages->filePath(QStringLiteral("login-%1.html").arg(++m_pageNumber));
    QFile page(path);
    // Created private before the password is written into it.
    if (!page.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const std::string html = FormLoginPage(address, port, account, password);
    const bool written = page.write(html.data(), static_cast<qint64>(html.size())) == static_cast<qint64>(html.size());
    page.close();
    if (!written) {
        // A partly written page is deleted, so no cut form is left in the folder.
        QFile::remove(path);
        return false;
    }
    // The path is captured by value, and the timer is bound to this launcher, so it fires only
    // while the launcher still exists.
    QTimer::singleShot(m_pageLifetime, this, [path] { QFile::remove(path); });
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quillon
