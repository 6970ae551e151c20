#pragma once
#include "app/UiCallQueue.h"
#include "app/UiThread.h"

#include <chrono>
#include <functional>
#include <thread>

namespace quillon {

// A UiThread for front ends without a window system (the command-line tool, the tests):
// the thread that constructs it is the user-interface thread and serves the calls of the
// other threads while it waits (ServeFor, ServeUntil), as a modal message loop would.
class QueuedUiThread final : public UiThread
{
public:
    QueuedUiThread();

    void Send(std::function<void()> call) override;

    // Serves calls until the time has passed.
    void ServeFor(std::chrono::steady_clock::duration duration);
    // Serves calls until done() is true; done is checked after every call and at least
    // every `poll`, since it may change without a call arriving.
    void ServeUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds poll = std::chrono::milliseconds(20));

    // Runs `work` on a thread of its own and serves calls until it has ended: for work that
    // waits for threads which may be waiting for this thread.
    void ServeWhile(const std::function<void()>& work);

private:
    std::thread::id m_owner;
    UiCallQueue m_calls;
};

} // namespace quillon
