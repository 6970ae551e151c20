/*
 * RealClock sleeps in 50 ms slices and checks the abandon flag between them; WaitUnlessStopped
 * splits a wait into clock steps of at most one second and checks the stop flag between steps.
 */
#include "app/Clock.h"

#include <algorithm>
#include <thread>

namespace quillon {

bool RealClock::Wait(std::chrono::milliseconds duration, const std::atomic<bool>* abandon)
{
    // Sleeps in short slices so that a closing program is not held up by a long wait.
    constexpr std::chrono::milliseconds slice(50);
    const auto end = std::chrono::steady_clock::now() + duration;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        if (abandon && abandon->load())
            return false;
        // The last slice shrinks to the time left, so the wait does not overshoot its end.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(slice, end - now));
    }
    // A flag set during the last slice still makes the wait report false.
    return !(abandon && abandon->load());
}

bool WaitUnlessStopped(Clock& clock, std::chrono::milliseconds duration, const std::atomic<bool>* abandon,
                       const std::atomic<bool>* stop)
{
    constexpr std::chrono::milliseconds kSlice(1000);
    while (duration.count() > 0) {
        if (IsSet(stop))
            return false;
        // A 2500 ms wait runs as steps of 1000, 1000 and 500.
        const std::chrono::milliseconds step = std::min(duration, kSlice);
        if (!clock.Wait(step, abandon))
            return false;
        duration -= step;
    }
    return !IsSet(stop) && !IsSet(abandon);
}

RealClock& TheRealClock()
{
    static RealClock clock;
    return clock;
}

} // namespace quillon
