/*
 * A local server answers later starts: each connection whose first data starts with "restore"
 * raises RestoreRequested, every connection is then closed, and each socket deletes itself on
 * disconnect. A later start acts as a client instead, and counts any connection made within the
 * time limit as a running instance.
 */
#include "app/gui/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace quillon {
namespace {

constexpr char kRestoreRequest[] = "restore\n";
constexpr int kConnectMs = 1000;

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().startsWith("restore"))
                    emit RestoreRequested();
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

QString SingleInstance::SocketName()
{
    // The runtime folder is used only when it is set and present; otherwise the user id in the
    // name keeps different users' sockets apart.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/Quillon_By_Omber");
    return QDir::tempPath() + QStringLiteral("/Quillon_By_Omber-%1").arg(getuid());
}

bool SingleInstance::AskRunningInstanceToRestore()
{
    QLocalSocket socket;
    socket.connectToServer(SocketName());
    if (!socket.waitForConnected(kConnectMs))
        return false;
    socket.write(kRestoreRequest);
    // True is returned once connected, whether or not the write finished in time.
    socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen()
{
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(SocketName()))
        return true;
    // A socket left behind by an instance that crashed: nobody answered on it.
    QLocalServer::removeServer(SocketName());
    return m_server->listen(SocketName());
}

} // namespace quillon
