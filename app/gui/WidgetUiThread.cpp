#include "app/gui/WidgetUiThread.h"

#include <QSocketNotifier>
#include <QThread>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quillon {

WidgetUiThread::WidgetUiThread(QObject* parent)
    : QObject(parent), m_wakeUp(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wakeUp < 0)
        throw std::runtime_error("no event descriptor for the user-interface thread");
    m_notifier = new QSocketNotifier(m_wakeUp, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WidgetUiThread::RunQueuedCalls);
}

WidgetUiThread::~WidgetUiThread()
{
    for (Call* call : m_queue) {
        if (call->posted)
            delete call;
    }
    delete m_notifier;
    close(m_wakeUp);
}

void WidgetUiThread::Send(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    Call queued{std::move(call)};
    std::unique_lock lock(m_mutex);
    Queue(&queued);
    m_ran.wait(lock, [&] { return queued.done; });
}

void WidgetUiThread::Post(std::function<void()> call)
{
    auto queued = std::make_unique<Call>(Call{std::move(call), false, true});
    std::lock_guard lock(m_mutex);
    Queue(queued.release());
}

void WidgetUiThread::Queue(Call* call)
{
    m_queue.push_back(call);
    const std::uint64_t one = 1;
    // The counter only grows until the thread reads it; a full counter still wakes it.
    [[maybe_unused]] const ssize_t written = write(m_wakeUp, &one, sizeof one);
}

void WidgetUiThread::RunQueuedCalls()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_wakeUp, &count, sizeof count);
    std::unique_lock lock(m_mutex);
    while (!m_queue.empty()) {
        Call* call = m_queue.front();
        m_queue.pop_front();
        // A call may open a local event loop that runs the calls queued after it.
        lock.unlock();
        call->function();
        if (call->posted) {
            delete call;
            lock.lock();
            continue;
        }
        lock.lock();
        call->done = true;
        m_ran.notify_all();
    }
}

} // namespace quillon
