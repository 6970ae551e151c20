#pragma once
// One running window per user session: the first start listens on a local socket named
// after the window class; a later start asks it to restore itself and ends.
#include <QObject>

class QLocalServer;

namespace quillon {

class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The socket's path: in the session's runtime folder, else one per user in /tmp.
    static QString SocketName();
    // True when another instance runs and was asked to restore itself.
    static bool AskRunningInstanceToRestore();
    // Starts listening; false when the socket could not be had.
    bool Listen();

signals:
    void RestoreRequested();

private:
    QLocalServer* m_server;
};

} // namespace quillon
