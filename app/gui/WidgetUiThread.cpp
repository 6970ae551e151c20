#include "app/gui/WidgetUiThread.h"

#include <QThread>
#include <condition_variable>
#include <mutex>

namespace quillon {

void WidgetUiThread::Send(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // A queued call and a wait on standard primitives rather than a blocking queued
    // connection: the same hand-over, and one that thread checkers can follow.
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            call();
            std::lock_guard lock(mutex);
            done = true;
            ran.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

} // namespace quillon
