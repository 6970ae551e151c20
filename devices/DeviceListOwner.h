#pragma once
// The main window's side of the device list, without the window: the list, the indexes
// beside it and the rules that merge reports into it and mark rows. Both front ends own
// one; every call runs on the user-interface thread.
#include "devices/DeviceIndexes.h"
#include "devices/DeviceList.h"
#include "devices/DiscoveryOwner.h"

#include <atomic>
#include <functional>
#include <string_view>

namespace quillon {

class DeviceListOwner final : public DiscoveryOwner
{
public:
    // Empties the list and the per-search indexes and sets the columns for the search mode.
    void BeginSearch(bool advanced);

    // Merges a report (a UM_DEVICE_INFO) into the list; returns the row it landed on.
    DeviceKey MergeDeviceInfo(const DeviceInfo& info, std::uint32_t flags);
    DeviceKey PlaceRows(const DeviceInfo& info);
    // Among the entries under `text`, the row of the first whose MAC text equals `mac`; 0 if none.
    DeviceKey FindRow(std::string_view text, std::string_view mac) const;
    // Status cell text in the current language and status colour (a UM_SET_STATUS).
    void SetStatus(DeviceKey key, int statusId);
    // The firmware version cell after an upgrade (a UM_SET_CELL_TEXT).
    void SetFirmwareCell(DeviceKey key, std::string_view text);
    // Blocks a row: grey text, details and address buttons disabled, refused by batch tasks.
    void BlockRow(DeviceKey key);
    // Forgets a device added by hand and deletes its row with its channel rows and their
    // index entries; "0.0.0.0" does so for the address of every ticked row. Devices that
    // only discovery found are left as they are.
    void RemoveManualDevices(const std::string& address);

    // DiscoveryOwner
    bool CheckAddressConflict(const std::string& address, const std::string& mac) override;
    void OnDeviceInfo(const DeviceInfo& info, std::uint32_t flags) override;
    void OnAddressAssignReply(const AssignReplyBytes& reply) override;
    void AddUrlLogin(const std::string& address) override;
    bool AdvancedSearch() const override { return m_advancedSearch.load(); }

    // Called for every new device row with the report that created it (the search's CSV list).
    void SetDeviceRowAddedHandler(std::function<void(const DeviceInfo&)> handler);
    // Called after every status a row shows, for front ends that follow them.
    void SetStatusShownHandler(std::function<void(DeviceKey, int)> handler);

    DeviceList& List() { return m_list; }
    const DeviceList& List() const { return m_list; }
    AddressIndex& Addresses() { return m_addressIndex; }
    ManualDeviceTable& ManualDevices() { return m_manualDevices; }
    const ManualDeviceTable& ManualDevices() const { return m_manualDevices; }
    const SeenMacList& SeenMacs() const { return m_seenMacs; }
    SeenMacList& SeenMacs() { return m_seenMacs; }
    int DeviceCount() const { return m_deviceCount; }
    const UrlLoginSet& UrlLogins() const { return m_urlLogins; }

private:
    void RemoveManualDevice(const std::string& address);
    void EraseIndexEntry(const std::string& text, DeviceKey key);

    DeviceList m_list;
    AddressIndex m_addressIndex;
    ManualDeviceTable m_manualDevices;
    SeenMacList m_seenMacs;
    UrlLoginSet m_urlLogins;
    int m_deviceCount = 0;
    std::atomic<bool> m_advancedSearch{false};
    std::function<void(const DeviceInfo&)> m_deviceRowAdded;
    std::function<void(DeviceKey, int)> m_statusShown;
};

} // namespace quillon
