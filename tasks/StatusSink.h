#pragma once
// How a task's workers report: each status goes synchronously to the device list on the
// user-interface thread (a UM_SET_STATUS), so the list changes only there.
#include "app/UiThread.h"
#include "devices/DeviceListOwner.h"

#include <cstdint>
#include <string>

namespace quillon {

class StatusSink
{
public:
    StatusSink(UiThread& ui, DeviceListOwner& owner) : m_ui(ui), m_owner(owner) {}

    void SetStatus(DeviceKey key, int statusId)
    {
        m_ui.Send([&] { m_owner.SetStatus(key, statusId); });
    }
    // The firmware version cell after an upgrade (a UM_SET_CELL_TEXT).
    void SetFirmwareCell(DeviceKey key, const std::string& text)
    {
        m_ui.Send([&] { m_owner.SetFirmwareCell(key, text); });
    }
    void UploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total)
    {
        m_ui.Send([&] { m_owner.ShowUploadProgress(key, sent, total); });
    }
    UiThread& Ui() { return m_ui; }
    DeviceListOwner& Owner() { return m_owner; }

private:
    UiThread& m_ui;
    DeviceListOwner& m_owner;
};

} // namespace quillon
