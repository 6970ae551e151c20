#pragma once
// The user-interface thread of the window: a call from a worker is queued to it and the
// worker waits, so it goes on only after the list has applied the call; a call
// made on that thread runs at once. Whatever waits on that thread must keep its event
// loop turning (a wait box, a local loop), or a worker's call would wait forever.
#include "app/UiCallQueue.h"
#include "app/UiThread.h"

#include <QObject>

class QSocketNotifier;

namespace quillon {

class WidgetUiThread final : public QObject, public UiThread
{
    Q_OBJECT
public:
    // Construct it on the user-interface thread.
    explicit WidgetUiThread(QObject* parent = nullptr);
    ~WidgetUiThread() override;
    void Send(std::function<void()> call) override;
    // Queues a call to that thread and returns at once: for a thread that must not wait,
    // as one that is ending while the user-interface thread may be joining it.
    void Post(std::function<void()> call);

private:
    void RunQueuedCalls();

    // The calls wait in a queue of standard primitives, and a descriptor's readiness wakes
    // the event loop: nothing of Qt's is made on one thread and freed on the other, so the
    // hand-over is one that thread checkers can follow.
    int m_wakeUp = -1;
    QSocketNotifier* m_notifier = nullptr;
    UiCallQueue m_calls;
};

} // namespace quillon
