/*
 * Implements the move-only handle that takes one observer out of a list's shared observer vector.
 * It holds only a weak reference to that vector, so ending it after the list's observers are gone
 * does nothing. While an event is being delivered, it blanks the observer's entry instead of
 * erasing it, and Notify compacts the vector once the outermost notification ends.
 */
#include "devices/DeviceListEvents.h"

#include <algorithm>
#include <utility>

namespace quillon {

DeviceListSubscription::DeviceListSubscription(std::weak_ptr<DeviceListObservers> observers,
                                               DeviceListObserver* observer)
    : m_observers(std::move(observers)), m_observer(observer)
{
}

DeviceListSubscription::DeviceListSubscription(DeviceListSubscription&& other) noexcept
    : m_observers(std::move(other.m_observers)), m_observer(std::exchange(other.m_observer, nullptr))
{
}

DeviceListSubscription& DeviceListSubscription::operator=(DeviceListSubscription&& other) noexcept
{
    // End comes first so that the observer this handle held gets no further calls; the moved-from
    // handle is left empty and its destructor ends nothing.
    if (this != &other) {
        End();
        m_observers = std::move(other.m_observers);
        m_observer = std::exchange(other.m_observer, nullptr);
    }
    return *this;
}

DeviceListSubscription::~DeviceListSubscription()
{
    End();
}

void DeviceListSubscription::End()
{
    const std::shared_ptr<DeviceListObservers> observers = m_observers.lock();
    if (observers && m_observer) {
        // Emptied in place while an event is under way; the list drops the gap afterwards.
        const auto at = std::find(observers->observers.begin(), observers->observers.end(), m_observer);
        if (at != observers->observers.end()) {
            if (observers->notifying)
                *at = nullptr;
            else
                observers->observers.erase(at);
        }
    }
    m_observer = nullptr;
    m_observers.reset();
}

} // namespace quillon
