#pragma once
// SIGTERM and SIGINT (a session logout, Ctrl+C in a terminal) become a Qt signal on the
// user-interface thread, so they close the window the way its close box does.
#include <QObject>

class QSocketNotifier;

namespace quillon {

class TerminationSignals final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void TerminationRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quillon
