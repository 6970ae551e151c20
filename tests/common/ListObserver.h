#pragma once
// A test's ear on the device list: calls a function for every status a row shows and every
// new device row, from the owner's events, while it lives.
#include "devices/DeviceListOwner.h"

#include <functional>

namespace quillon::testing {

class ListObserver final : public DeviceListObserver
{
public:
    using StatusCall = std::function<void(DeviceKey key, int statusId)>;
    using RowCall = std::function<void(const DeviceInfo& info)>;

    ListObserver(DeviceListOwner& owner, StatusCall onStatus, RowCall onRow = {})
        : m_onStatus(std::move(onStatus)), m_onRow(std::move(onRow)), m_subscription(owner.Subscribe(*this))
    {
    }

    void StatusShown(DeviceKey key, int statusId) override
    {
        if (m_onStatus)
            m_onStatus(key, statusId);
    }
    void DeviceRowAdded(const DeviceInfo& info) override
    {
        if (m_onRow)
            m_onRow(info);
    }

private:
    StatusCall m_onStatus;
    RowCall m_onRow;
    DeviceListSubscription m_subscription;
};

} // namespace quillon::testing
