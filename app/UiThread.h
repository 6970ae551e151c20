#pragma once
#include <functional>

namespace quillon {

// The user-interface thread as workers see it. Send runs the function on that thread and
// returns only after it has run, like a synchronous window message: the list, its indexes
// and the settings blocks are only ever touched there. Called on that thread itself, it
// runs the function at once.
class UiThread
{
public:
    virtual ~UiThread() = default;
    virtual void Send(std::function<void()> call) = 0;
};

} // namespace quillon
