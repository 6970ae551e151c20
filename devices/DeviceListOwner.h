#pragma once
// The main window's side of the device list, without the window: the list, the indexes
// beside it and the rules that merge reports into it and mark rows. Both front ends own one;
// every call runs on the user-interface thread. Every change goes through here and is told
// to the subscribers (DeviceListEvents.h); callers read the list but never change it.
#include "devices/DeviceIndexes.h"
#include "devices/DeviceList.h"
#include "devices/DeviceListEvents.h"
#include "devices/DiscoveryOwner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace quillon {

class DeviceListOwner final : public DiscoveryOwner
{
public:
    // How many rows a search lists at most. Anyone on the segment can answer a search, so the
    // list stops growing at ten thousand devices (a large site has a few thousand) and four
    // times as many rows with the channel rows of encoders; further new devices are dropped
    // and the user is told once per search.
    static constexpr std::size_t kMaxDeviceRows = 10000;
    static constexpr std::size_t kMaxRows = 4 * kMaxDeviceRows;
    // The MACs seen since the last clear: one per report up to the first bound, then only
    // MACs not yet seen up to the second, so a flood of answers cannot grow it without end.
    static constexpr std::size_t kSeenMacsWithDuplicates = 8 * kMaxDeviceRows;
    static constexpr std::size_t kMaxSeenMacs = 2 * kSeenMacsWithDuplicates;
    // Recorders opened with the credentials in the URL, for the whole run.
    static constexpr std::size_t kMaxUrlLogins = 4 * kMaxDeviceRows;
    // What the front ends tell the user when the list is full (DeviceListObserver::ListFull).
    static std::string ListFullMessage();

    [[nodiscard]] DeviceListSubscription Subscribe(DeviceListObserver& observer);

    // Empties the list and the per-search indexes and sets the columns for the search mode.
    void BeginSearch(bool advanced);

    // Merges a report (a UM_DEVICE_INFO) into the list; returns the row it landed on, or 0
    // when it would need a new row and the list is full.
    DeviceKey MergeDeviceInfo(const DeviceInfo& info, std::uint32_t flags);
    // Among the entries under `text`, the row of the first whose MAC text equals `mac`; 0 if none.
    DeviceKey FindRow(std::string_view text, std::string_view mac) const;
    // Status id (its text in the current language when read) and status colour (a UM_SET_STATUS).
    void SetStatus(DeviceKey key, int statusId);
    // The firmware version cell after an upgrade (a UM_SET_CELL_TEXT).
    void SetFirmwareCell(DeviceKey key, std::string_view text);
    // How far a file upload to a device has gone; the list itself does not change.
    void ShowUploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total);
    // Blocks a row: grey text, details and address buttons disabled, refused by batch tasks.
    void BlockRow(DeviceKey key);
    // Forgets a device added by hand and deletes its row with its channel rows and their
    // index entries; "0.0.0.0" does so for the address of every ticked row. Devices that
    // only discovery found are left as they are.
    void RemoveManualDevices(const std::string& address);
    // The devices added by hand, as the settings file holds them.
    void SetManualDevices(ManualDeviceTable devices) { m_manualDevices = std::move(devices); }

    // Ticking by the user: a check box, a double click, Ctrl (toggle), Shift (a range from
    // the previous selection), the tick-all box.
    void SetTicked(DeviceKey key, bool ticked);
    void ToggleTick(DeviceKey key);
    void ToggleRange(DeviceKey previous, DeviceKey current);
    void TickAll(bool ticked);
    // A sort by the user (a click on a column header).
    void SortRows(int cellIndex, bool ascending);
    void SetColumnWidth(std::size_t position, int width) { m_list.SetColumnWidth(position, width); }
    // The statuses read in the language now current: every row that shows one changes.
    void LanguageChanged();
    // The address change's rediscovery clears the list of MACs seen before each round.
    void ClearSeenMacs();

    // DiscoveryOwner
    bool CheckAddressConflict(const std::string& address, const std::string& mac) override;
    bool PredictAddressConflict(const std::string& address, const std::string& mac,
                                const std::vector<std::string>& pendingMacs) const override;
    void OnDeviceInfo(const DeviceInfo& info, std::uint32_t flags) override;
    void OnAddressAssignReply(const AssignReplyBytes& reply) override;
    void AddUrlLogin(const std::string& address) override;
    bool AdvancedSearch() const override { return m_advancedSearch.load(); }

    const DeviceList& List() const { return m_list; }
    const AddressIndex& Addresses() const { return m_addressIndex; }
    const ManualDeviceTable& ManualDevices() const { return m_manualDevices; }
    const SeenMacList& SeenMacs() const { return m_seenMacs; }
    int DeviceCount() const { return m_deviceCount; }
    const UrlLoginSet& UrlLogins() const { return m_urlLogins; }

private:
    DeviceKey PlaceRows(const DeviceInfo& info);
    void NoteSeenMac(const std::string& mac);
    // True when a new row (a device row when isDevice) still fits; else tells the viewers once.
    bool RoomForRow(bool isDevice);
    DeviceKey AddDeviceRow(const DeviceInfo& info, bool inOrder);
    DeviceKey AddChannelRow(DeviceKey parent, const DeviceInfo& info, bool inOrder);
    // A new row of a report under parent (0: a device row) with its cells filled in.
    DeviceKey AddReportRow(DeviceKey parent, const DeviceInfo& info, const std::string& label,
                           bool hasDetails, bool inOrder);
    // Changes a row (`update` returns the RowPart bits it changed) and tells the viewers. When
    // its serial cell changed, the row moves where a stable sort would put it (keepInOrder),
    // or the list counts as out of the merge order until the next merge sorts it.
    void UpdateRow(DeviceKey key, bool keepInOrder,
                   const std::function<std::uint32_t(DeviceRecord&)>& update);
    // Puts a row whose order cell changed where a stable sort would put it.
    void Reposition(DeviceKey key);
    // Sorts with the layout events when any row moves; true when one did.
    bool SortWithEvents(int cellIndex, bool ascending, std::optional<int> tieBreakCell);
    void RemoveManualDevice(const std::string& address);
    void EraseIndexEntry(const std::string& text, DeviceKey key);
    void ChangeDeviceCount(int count);
    void RowChanged(DeviceKey key, std::uint32_t parts);

    std::shared_ptr<DeviceListObservers> m_observers = std::make_shared<DeviceListObservers>();
    DeviceList m_list;
    // True while every group is in the order the merges keep (serial number, ascending, equal
    // rows in arrival order): a merge then places rows by binary search instead of sorting.
    bool m_inMergeOrder = true;
    AddressIndex m_addressIndex;
    ManualDeviceTable m_manualDevices;
    SeenMacList m_seenMacs;
    std::unordered_set<std::string> m_seenMacSet; // what m_seenMacs holds, past its first bound
    bool m_listFullTold = false;
    UrlLoginSet m_urlLogins;
    int m_deviceCount = 0;
    std::atomic<bool> m_advancedSearch{false};
};

} // namespace quillon
