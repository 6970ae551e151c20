#include "app/gui/WidgetUiThread.h"

#include <QThread>

namespace quillon {

void WidgetUiThread::Send(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

} // namespace quillon
