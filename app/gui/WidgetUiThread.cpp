#include "app/gui/WidgetUiThread.h"

#include <QSocketNotifier>
#include <QThread>
#include <cstdint>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quillon {

WidgetUiThread::WidgetUiThread(QObject* parent)
    : QObject(parent), m_wakeUp(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_calls([this] {
          const std::uint64_t one = 1;
          // The counter only grows until the thread reads it; a full counter still wakes it.
          [[maybe_unused]] const ssize_t written = write(m_wakeUp, &one, sizeof one);
      })
{
    if (m_wakeUp < 0)
        throw std::runtime_error("no event descriptor for the user-interface thread");
    m_notifier = new QSocketNotifier(m_wakeUp, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WidgetUiThread::RunQueuedCalls);
}

WidgetUiThread::~WidgetUiThread()
{
    delete m_notifier;
    close(m_wakeUp);
}

void WidgetUiThread::Send(std::function<void()> call)
{
    if (QThread::currentThread() == thread())
        call();
    else
        m_calls.SendAndWait(std::move(call));
}

void WidgetUiThread::Post(std::function<void()> call)
{
    m_calls.Post(std::move(call));
}

void WidgetUiThread::RunQueuedCalls()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_wakeUp, &count, sizeof count);
    // Every call queued by now, and those queued while they run; none is waited for.
    m_calls.RunCalls(std::chrono::steady_clock::now(), false);
}

} // namespace quillon
