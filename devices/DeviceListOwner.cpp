/*
 * Turns device reports, status changes, ticks and address-assignment replies into changes of a
 * DeviceList, and tells the subscribed observers of each change in item-model order: the AboutTo
 * event, then the change, then the done event. Reports reach PlaceRows, which looks a row up in
 * the address index by label text and MAC, then adds or updates a device or channel row. While
 * m_inMergeOrder holds, it keeps each sibling group ordered by the serial cell; once that order is
 * lost, the next merge sorts the whole list. The address index, the manual-device map and the
 * device count live beside the list and must be kept in step with every row added or removed.
 * BeginSearch resets all of them.
 */
#include "devices/DeviceListOwner.h"

#include "app/DeviceText.h"
#include "devices/ModelRules.h"
#include "devices/TaskStatus.h"

#include <cstring>
#include <endian.h>

namespace quillon {
namespace {

// Merges keep every group ordered by serial number.
constexpr int kOrderCell = 1;

// Sets a cell of a record; true when its text changed (growing the cells does not count).
bool SetRecordCell(DeviceRecord& record, int cellIndex, std::string_view text)
{
    // A negative index changes nothing. Example: setting cell 3 of a two-cell record grows it to
    // four cells with empty texts, and only a text that is not empty then counts as a change.
    if (cellIndex < 0)
        return false;
    if (record.cells.size() <= static_cast<std::size_t>(cellIndex))
        record.cells.resize(cellIndex + 1);
    if (record.cells[cellIndex] == text)
        return false;
    record.cells[cellIndex] = std::string(text);
    return true;
}

// The cells a report fills, each only when its text is not empty; returns the RowPart bits
// of what changed.
std::uint32_t ApplyReportCells(DeviceRecord& record, const DeviceInfo& info, bool advanced)
{
    std::uint32_t changed = 0;
    // Empty report fields never clear a cell, so a later report with fewer fields keeps what an
    // earlier one filled in.
    const auto setIfNotEmpty = [&](int cellIndex, const std::string& text) {
        if (!text.empty() && SetRecordCell(record, cellIndex, text))
            changed |= RowPart::Cell(cellIndex);
    };
    // The serial number goes to cell 1, the cell the merges order by, in either mode.
    setIfNotEmpty(1, info[DeviceInfo::Serial]);
    setIfNotEmpty(CellIndexOf(ColumnId::Mac, advanced), info[DeviceInfo::Mac]);
    setIfNotEmpty(CellIndexOf(ColumnId::Firmware, advanced), info[DeviceInfo::Firmware]);
    setIfNotEmpty(CellIndexOf(ColumnId::Model, advanced), info[DeviceInfo::Model]);
    setIfNotEmpty(CellIndexOf(ColumnId::Multicast, advanced), info[DeviceInfo::Multicast]);
    // Details text and camera name are taken only in Advanced Search. A new details text sets the
    // Controls bit rather than a cell bit, because it lives outside the cells.
    if (advanced) {
        if (!info[DeviceInfo::Details].empty() && record.detailsTip != info[DeviceInfo::Details]) {
            record.detailsTip = info[DeviceInfo::Details];
            changed |= RowPart::Controls;
        }
        setIfNotEmpty(CellIndexOf(ColumnId::CameraName, advanced), info[DeviceInfo::CameraName]);
    }
    return changed;
}

// What a row is ordered by in the merges: its serial cell, or none when it has no such cell.
std::optional<std::string> OrderValue(const DeviceRecord& record)
{
    // A row with fewer than two cells has no value here. No value compares unequal to any present
    // one, so a row gaining its serial cell counts as an order change in UpdateRow.
    if (record.cells.size() <= static_cast<std::size_t>(kOrderCell))
        return std::nullopt;
    return record.cells[kOrderCell];
}

} // namespace

DeviceListSubscription DeviceListOwner::Subscribe(DeviceListObserver& observer)
{
    // The raw pointer stays in the vector until the returned subscription ends it, so the observer
    // must stay alive while that handle lives.
    m_observers->observers.push_back(&observer);
    return DeviceListSubscription(m_observers, &observer);
}

void DeviceListOwner::BeginSearch(bool advanced)
{
    // Viewers hear of the reset before any state is cleared. They get ListReset only after the new
    // columns and mode are in place, and the zero count after that.
    m_observers->Notify([](DeviceListObserver& o) { o.ListAboutToBeReset(); });
    m_advancedSearch.store(advanced);
    m_list.ClearRows();
    m_list.SetColumns(ColumnsOf(advanced));
    m_list.SetAdvanced(advanced);
    // An empty list is already in merge order, so the first reports are placed one by one.
    m_inMergeOrder = true;
    m_addressIndex.clear();
    ClearSeenMacs();
    // Lets ListFull be raised again, once, in this search.
    m_listFullTold = false;
    m_deviceCount = 0;
    m_observers->Notify([](DeviceListObserver& o) { o.ListReset(); });
    ChangeDeviceCount(0);
}

DeviceKey DeviceListOwner::FindRow(std::string_view text, std::string_view mac) const
{
    // Several entries may share a label, for example one address reported with two MACs; only the
    // entry with the matching MAC is taken, and 0 comes back when none matches.
    const auto [first, last] = m_addressIndex.equal_range(text);
    for (auto it = first; it != last; ++it) {
        if (it->second.mac == mac)
            return it->second.key;
    }
    return 0;
}

DeviceKey DeviceListOwner::MergeDeviceInfo(const DeviceInfo& info, std::uint32_t flags)
{
    // The low bits of the flags carry a status id; 0 means there is no status to show.
    const int statusId = static_cast<int>(flags & ReportFlag::StatusMask);
    const bool manual = flags & ReportFlag::Manual;
    DeviceKey key = 0;
    if (manual) {
        // A manual report of an address already listed only sets the status.
        const auto entry = m_addressIndex.lower_bound(info[DeviceInfo::Address]);
        if (entry != m_addressIndex.end() && entry->first == info[DeviceInfo::Address])
            key = entry->second.key;
        // The MAC of a manual address is remembered even before any row exists; from then on it
        // decides the conflict checks for that address.
        if (!info[DeviceInfo::Mac].empty())
            m_manualDevices[info[DeviceInfo::Address]] = info[DeviceInfo::Mac];
    }
    // PlaceRows returns 0 when the list is full. SetStatus, BlockRow and Find then find no row, so
    // the merge ends with key 0.
    if (key == 0)
        key = PlaceRows(info);
    if (statusId != 0)
        SetStatus(key, statusId);
    // The block comes after the status is set, so a blocked row still shows its status.
    if ((flags & ReportFlag::Unreachable) || statusId == TaskStatus::AddressConflict)
        BlockRow(key);
    DeviceRecord* record = m_list.Find(key);
    if (!record)
        return key;
    // Viewers are told only when the check box really changes.
    const auto disableCheckBox = [&] {
        if (record->checkBoxEnabled) {
            record->checkBoxEnabled = false;
            RowChanged(key, RowPart::Controls);
        }
    };
    if (manual) {
        m_list.SetCaret(key);
        m_observers->Notify([&](DeviceListObserver& o) { o.CaretMoved(key); });
        // With firmware containing "NR-", the address joins the capped URL-login set and the row's
        // check box is disabled.
        if (Contains(info[DeviceInfo::Firmware], "NR-")) {
            AddUrlLogin(info[DeviceInfo::Address]);
            disableCheckBox();
        }
    }
    // A recorder report disables the check box unless its Upgradable field contains "True".
    if ((flags & ReportFlag::Recorder) && !Contains(info[DeviceInfo::Upgradable], "True"))
        disableCheckBox();
    return key;
}

DeviceKey DeviceListOwner::PlaceRows(const DeviceInfo& info)
{
    const bool advanced = AdvancedSearch();
    const std::string& address = info[DeviceInfo::Address];
    const std::string& mac = info[DeviceInfo::Mac];
    const std::string& channelLabel = info[DeviceInfo::ChannelLabel];
    // Rows are matched by address and MAC, so a report of a new MAC at a listed address gets a
    // device row of its own.
    DeviceKey key = FindRow(address, mac);
    NoteSeenMac(mac);
    // A new device row has no firmware cell yet, so only a listed device takes channel rows.
    const bool channelRecord = key != 0 && !channelLabel.empty() &&
                               ChannelCount(m_list.GetCellText(key, ColumnId::Firmware).value_or("")) != 0;
    // In Advanced Search a channel record orders the list by address before the merge's
    // order by serial number: a whole sort then, as when the list left the merge order.
    const bool addressOrderToo = advanced && channelRecord;
    // Example: in merge order, an ordinary update only moves its row when the serial changed. In
    // Advanced Search, a channel report always ends in a whole sort by the serial cell, with cell
    // 0 given as tieBreakCell.
    const bool placeInOrder = m_inMergeOrder && !addressOrderToo;

    if (key == 0) {
        // A full list drops the report: 0 is returned and nothing changes.
        if (!RoomForRow(true))
            return 0;
        key = AddDeviceRow(info, placeInOrder);
    } else if (!channelRecord) {
        // A listed device whose firmware shows no channels is also updated here, even when the
        // report has a channel label.
        UpdateRow(key, placeInOrder,
                  [&](DeviceRecord& record) { return ApplyReportCells(record, info, advanced); });
    } else {
        // A multi-channel device shows the multicast address of its channel 1.
        if (LeadingInteger(channelLabel) == 1) {
            const int multicastCell = CellIndexOf(ColumnId::Multicast, advanced);
            UpdateRow(key, placeInOrder, [&](DeviceRecord& record) {
                return SetRecordCell(record, multicastCell, info[DeviceInfo::Multicast])
                           ? RowPart::Cell(multicastCell)
                           : 0;
            });
        }
        // Channel rows share the address index with devices, keyed by channel label and channel
        // MAC label.
        const DeviceKey channel = FindRow(channelLabel, info[DeviceInfo::ChannelMacLabel]);
        if (channel == 0) {
            if (!RoomForRow(false))
                return 0;
            // From here the key is the channel row, so the status and block set in MergeDeviceInfo
            // land on the channel and not on its device.
            key = AddChannelRow(key, info, placeInOrder);
        } else {
            key = channel;
            UpdateRow(key, placeInOrder,
                      [&](DeviceRecord& record) { return ApplyReportCells(record, info, advanced); });
        }
    }
    // Rows were appended or left where they were, so one whole sort by serial brings the list back
    // to merge order.
    if (!placeInOrder) {
        SortWithEvents(kOrderCell, true, addressOrderToo ? std::optional<int>(0) : std::nullopt);
        m_inMergeOrder = true;
    }
    return key;
}

std::string DeviceListOwner::ListFullMessage()
{
    return "The device list is full: it holds at most " + std::to_string(kMaxDeviceRows) +
           " devices.\nDevices that answer after this are not listed; search from an adapter on a smaller "
           "network segment to see them.";
}

void DeviceListOwner::NoteSeenMac(const std::string& mac)
{
    // The first kSeenMacsWithDuplicates MACs are kept as they come, duplicates included. Past
    // that, the set is built once from them, and only new MACs are appended, up to kMaxSeenMacs.
    if (m_seenMacs.size() < kSeenMacsWithDuplicates) {
        m_seenMacs.push_back(mac);
        return;
    }
    if (m_seenMacSet.empty())
        m_seenMacSet.insert(m_seenMacs.begin(), m_seenMacs.end());
    if (m_seenMacs.size() < kMaxSeenMacs && m_seenMacSet.insert(mac).second)
        m_seenMacs.push_back(mac);
}

void DeviceListOwner::ClearSeenMacs()
{
    m_seenMacs.clear();
    m_seenMacSet.clear();
}

bool DeviceListOwner::RoomForRow(bool isDevice)
{
    // There are two caps: all rows against kMaxRows, and device rows alone against kMaxDeviceRows.
    // A channel row is refused only by the first.
    const bool full =
        m_list.Rows().size() >= kMaxRows || (isDevice && m_list.TopLevelRows().size() >= kMaxDeviceRows);
    if (!full)
        return true;
    // The flag makes ListFull fire once per search, at the first dropped report.
    if (!m_listFullTold) {
        m_listFullTold = true;
        m_observers->Notify([](DeviceListObserver& o) { o.ListFull(); });
    }
    return false;
}

DeviceKey DeviceListOwner::AddDeviceRow(const DeviceInfo& info, bool inOrder)
{
    // In Advanced Search, a device row has details only when its firmware shows no channels, while
    // channel rows always have them there.
    const bool hasDetails = AdvancedSearch() && ChannelCount(info[DeviceInfo::Firmware]) == 0;
    const DeviceKey key = AddReportRow(0, info, info[DeviceInfo::Address], hasDetails, inOrder);
    // The index entry is added after the row exists and must be erased before the row is deleted,
    // as RemoveManualDevice does.
    m_addressIndex.emplace(info[DeviceInfo::Address], AddressEntry{info[DeviceInfo::Mac], key});
    // Only device rows are counted; channel rows leave the count as it is.
    ChangeDeviceCount(m_deviceCount + 1);
    m_observers->Notify([&](DeviceListObserver& o) { o.DeviceRowAdded(info); });
    return key;
}

DeviceKey DeviceListOwner::AddChannelRow(DeviceKey parent, const DeviceInfo& info, bool inOrder)
{
    const DeviceKey key =
        AddReportRow(parent, info, info[DeviceInfo::ChannelLabel], AdvancedSearch(), inOrder);
    m_addressIndex.emplace(info[DeviceInfo::ChannelLabel],
                           AddressEntry{info[DeviceInfo::ChannelMacLabel], key});
    return key;
}

DeviceKey DeviceListOwner::AddReportRow(DeviceKey parent, const DeviceInfo& info, const std::string& label,
                                        bool hasDetails, bool inOrder)
{
    DeviceRecord record;
    record.hasDetails = hasDetails;
    record.isDevice = parent == 0;
    record.cells = {label};
    ApplyReportCells(record, info, AdvancedSearch());
    // In the merge order a new row goes after every row that is not greater; else it comes
    // last, and the merge's whole sort places it.
    const std::size_t position =
        inOrder ? m_list.SortedPosition(parent, record, kOrderCell) : m_list.ChildrenOf(parent).size();
    // The clamp gives the events and AddRow one valid index. Example: with three children, a
    // sorted position of 3 appends at 3.
    const int at = static_cast<int>(std::min(position, m_list.ChildrenOf(parent).size()));
    m_observers->Notify([&](DeviceListObserver& o) { o.RowsAboutToBeInserted(parent, at, at); });
    const DeviceKey key = m_list.AddRow(std::move(record), parent, static_cast<std::size_t>(at));
    m_observers->Notify([&](DeviceListObserver& o) { o.RowsInserted(parent, at, at); });
    return key;
}

void DeviceListOwner::UpdateRow(DeviceKey key, bool keepInOrder,
                                const std::function<std::uint32_t(DeviceRecord&)>& update)
{
    DeviceRecord* record = m_list.Find(key);
    if (!record)
        return;
    // Comparing the serial before and after the update decides whether the row's place may have
    // changed; a change in any other cell never moves it.
    const std::optional<std::string> before = OrderValue(*record);
    const std::uint32_t changed = update(*record);
    if (OrderValue(*record) != before) {
        // In merge order the row moves at once, with move events; otherwise the list is marked out
        // of order and the next merge sorts it whole.
        if (keepInOrder)
            Reposition(key);
        else
            m_inMergeOrder = false;
    }
    // RowChanged sends nothing for an empty mask.
    RowChanged(key, changed);
}

void DeviceListOwner::Reposition(DeviceKey key)
{
    const int from = m_list.PositionOf(key);
    // Example: among five siblings, a row at 1 whose target is 3 (counted without itself) gives
    // destination 4, the index it is put before in the list as it was.
    const int to = static_cast<int>(m_list.RepositionTarget(key, kOrderCell));
    if (from < 0 || from == to)
        return;
    // The parent is read before the move; the row itself is never null here, because PositionOf
    // found it.
    const DeviceKey parent = m_list.Find(key)->parent;
    const int destination = to > from ? to + 1 : to;
    m_observers->Notify(
        [&](DeviceListObserver& o) { o.RowsAboutToBeMoved(parent, from, from, destination); });
    m_list.MoveRow(key, static_cast<std::size_t>(to));
    m_observers->Notify([&](DeviceListObserver& o) { o.RowsMoved(parent, from, from, destination); });
}

bool DeviceListOwner::SortWithEvents(int cellIndex, bool ascending, std::optional<int> tieBreakCell)
{
    const DeviceList::SortPlan plan = m_list.PlanSort(cellIndex, ascending, tieBreakCell);
    // With no row moving, the layout events are skipped; only the sort column is recorded.
    if (plan.empty()) {
        m_list.ApplySort(plan, cellIndex); // only remembers the sort column
        return false;
    }
    // Both layout events enclose the one ApplySort call, so viewers see the groups reordered all
    // at once.
    m_observers->Notify([](DeviceListObserver& o) { o.LayoutAboutToBeChanged(); });
    m_list.ApplySort(plan, cellIndex);
    m_observers->Notify([](DeviceListObserver& o) { o.LayoutChanged(); });
    return true;
}

void DeviceListOwner::SetStatus(DeviceKey key, int statusId)
{
    if (!m_list.Find(key))
        return;
    const int statusCell = m_list.StatusCellIndex();
    // Outside a merge the row keeps its place until the next merge orders the list.
    UpdateRow(key, false, [&](DeviceRecord& record) {
        // The colour follows whether the id counts as a success. The empty text only makes sure
        // the status cell exists, and the cell bit is always returned, so viewers redraw even when
        // the id is unchanged.
        record.statusColour = TaskStatus::IsSuccess(statusId) ? kStatusColourSuccess : kStatusColourFailure;
        record.statusId = statusId;
        // The cell holds no text of its own: the list reads the id's text in the current language.
        SetRecordCell(record, statusCell, "");
        return RowPart::Cell(statusCell);
    });
    // StatusShown is raised even when the row already showed this status.
    m_observers->Notify([&](DeviceListObserver& o) { o.StatusShown(key, statusId); });
}

void DeviceListOwner::SetFirmwareCell(DeviceKey key, std::string_view text)
{
    // The cell index follows the mode the list was set up in.
    const int firmwareCell = CellIndexOf(ColumnId::Firmware, m_list.Advanced());
    // Passing false means a change of the order cell would only mark the list out of order.
    UpdateRow(key, false, [&](DeviceRecord& record) {
        return SetRecordCell(record, firmwareCell, text) ? RowPart::Cell(firmwareCell) : 0;
    });
}

void DeviceListOwner::ShowUploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total)
{
    if (m_list.Find(key))
        m_observers->Notify([&](DeviceListObserver& o) { o.UploadProgress(key, sent, total); });
}

void DeviceListOwner::BlockRow(DeviceKey key)
{
    DeviceRecord* record = m_list.Find(key);
    // A row already fully blocked returns early, so repeated blocks raise no event.
    if (!record || (record->blocked && !record->detailsButtonEnabled && !record->addressButtonEnabled))
        return;
    record->blocked = true;
    record->detailsButtonEnabled = false;
    record->addressButtonEnabled = false;
    RowChanged(key, RowPart::Blocked);
}

void DeviceListOwner::SetTicked(DeviceKey key, bool ticked)
{
    // Viewers hear only of rows whose ticked state really changed.
    if (m_list.SetTicked(key, ticked))
        RowChanged(key, RowPart::Tick);
}

void DeviceListOwner::ToggleTick(DeviceKey key)
{
    if (const DeviceRecord* record = m_list.Find(key))
        SetTicked(key, !record->ticked);
}

void DeviceListOwner::ToggleRange(DeviceKey previous, DeviceKey current)
{
    for (const DeviceKey key : m_list.ToggleRange(previous, current))
        RowChanged(key, RowPart::Tick);
}

void DeviceListOwner::TickAll(bool ticked)
{
    for (const DeviceKey key : m_list.TickAll(ticked))
        RowChanged(key, RowPart::Tick);
}

void DeviceListOwner::SortRows(int cellIndex, bool ascending)
{
    const bool moved = SortWithEvents(cellIndex, ascending, std::nullopt);
    // Ordered by serial number, the list is what the next merge would make of it.
    m_inMergeOrder = (cellIndex == kOrderCell && ascending) || (m_inMergeOrder && !moved);
}

void DeviceListOwner::LanguageChanged()
{
    const int statusCell = m_list.StatusCellIndex();
    // Only rows showing a status id are redrawn, because their cell text is looked up in the
    // current language.
    for (const auto& [key, record] : m_list.Rows()) {
        if (record.statusId != 0)
            RowChanged(key, RowPart::Cell(statusCell));
    }
}

void DeviceListOwner::RemoveManualDevices(const std::string& address)
{
    if (address != "0.0.0.0") {
        RemoveManualDevice(address);
        return;
    }
    // Addresses are collected first, because removing rows changes the ticked list being walked.
    std::vector<std::string> ticked;
    for (const DeviceKey key : m_list.TickedDevices())
        ticked.push_back(m_list.GetCellText(key, ColumnId::Address).value_or(""));
    for (const std::string& each : ticked)
        RemoveManualDevice(each);
}

void DeviceListOwner::RemoveManualDevice(const std::string& address)
{
    const auto manual = m_manualDevices.find(address);
    if (manual == m_manualDevices.end())
        return;
    if (const DeviceKey key = FindRow(address, manual->second)) {
        // One removal event covers the device; its channel rows go with it without events of their
        // own.
        const DeviceKey parent = m_list.Find(key)->parent;
        const int at = m_list.PositionOf(key);
        m_observers->Notify([&](DeviceListObserver& o) { o.RowsAboutToBeRemoved(parent, at, at); });
        // Channel entries leave the index before DeleteRow takes the children; they are found by
        // their label cell.
        for (const DeviceKey child : m_list.Find(key)->children)
            EraseIndexEntry(m_list.CellText(child, 0).value_or(""), child);
        EraseIndexEntry(address, key);
        m_list.DeleteRow(key);
        m_observers->Notify([&](DeviceListObserver& o) { o.RowsRemoved(parent, at, at); });
        // The guard keeps the count from going below zero.
        if (m_deviceCount > 0)
            ChangeDeviceCount(m_deviceCount - 1);
    }
    // Forgotten even when it has no row (its query may not have answered yet).
    m_manualDevices.erase(manual);
}

void DeviceListOwner::EraseIndexEntry(const std::string& text, DeviceKey key)
{
    const auto [first, last] = m_addressIndex.equal_range(text);
    for (auto it = first; it != last; ++it) {
        if (it->second.key == key) {
            m_addressIndex.erase(it);
            return;
        }
    }
}

void DeviceListOwner::ChangeDeviceCount(int count)
{
    m_deviceCount = count;
    m_observers->Notify([&](DeviceListObserver& o) { o.DeviceCountChanged(count); });
}

void DeviceListOwner::RowChanged(DeviceKey key, std::uint32_t parts)
{
    if (parts != 0)
        m_observers->Notify([&](DeviceListObserver& o) { o.RowChanged(key, parts); });
}

bool DeviceListOwner::CheckAddressConflict(const std::string& address, const std::string& mac)
{
    bool conflict = false;
    const auto [first, last] = m_addressIndex.equal_range(address);
    // Example: an address listed with MACs A and B and checked with A gives no conflict, yet row B
    // is still blocked and marked as in conflict.
    if (first != last) {
        conflict = true;
        std::vector<DeviceKey> others;
        for (auto it = first; it != last; ++it) {
            if (it->second.mac == mac) {
                conflict = false;
            } else if (const DeviceRecord* other = m_list.Find(it->second.key);
                       !other || !other->blocked || other->statusId != TaskStatus::AddressConflict) {
                // A row already marked stays as it is: answers flooding one address cost
                // nothing per row already marked.
                others.push_back(it->second.key);
            }
        }
        // Rows are collected first and changed afterwards, so BlockRow and SetStatus run after the
        // index walk.
        for (const DeviceKey other : others) {
            BlockRow(other);
            SetStatus(other, TaskStatus::AddressConflict);
        }
    }
    // A device added by hand is known by its MAC, whatever the list holds.
    if (const auto manual = m_manualDevices.find(address); manual != m_manualDevices.end())
        conflict = manual->second != mac;
    return conflict;
}

bool DeviceListOwner::PredictAddressConflict(const std::string& address, const std::string& mac,
                                             const std::vector<std::string>& pendingMacs) const
{
    const auto [first, last] = m_addressIndex.equal_range(address);
    // Pending MACs count as listed, so the prediction also covers devices not merged yet.
    bool listed = first != last || !pendingMacs.empty();
    bool same = false;
    for (auto it = first; it != last; ++it)
        same = same || it->second.mac == mac;
    for (const std::string& pending : pendingMacs)
        same = same || pending == mac;
    // Example: an address listed only under MAC A, checked with MAC B and no pending MACs,
    // predicts a conflict.
    bool conflict = listed && !same;
    if (const auto manual = m_manualDevices.find(address); manual != m_manualDevices.end())
        conflict = manual->second != mac;
    return conflict;
}

void DeviceListOwner::OnDeviceInfo(const DeviceInfo& info, std::uint32_t flags)
{
    MergeDeviceInfo(info, flags);
}

void DeviceListOwner::OnAddressAssignReply(const AssignReplyBytes& reply)
{
    std::uint32_t type = 0;
    // Fixed-offset fields are copied out with memcpy and read as little-endian; replies whose type
    // word is not 2 are ignored.
    std::memcpy(&type, reply.data() + 4, sizeof type);
    if (le32toh(type) != 2)
        return;
    std::uint32_t result = 0;
    std::memcpy(&result, reply.data() + 224, sizeof result);
    result = le32toh(result);
    // The first ticked device whose MAC cell matches the reply's 17 MAC bytes.
    const std::string_view replyMac(reinterpret_cast<const char*>(reply.data() + 12), 17);
    for (const DeviceKey key : m_list.TickedDevices()) {
        std::string mac = m_list.GetCellText(key, ColumnId::Mac).value_or("");
        // The cell is padded with NUL bytes or cut to 17 bytes, so it compares byte for byte with
        // the reply's 17 MAC bytes.
        mac.resize(17, '\0');
        if (std::string_view(mac).substr(0, 17) != replyMac)
            continue;
        // An acceptance blocks the row, which disables its details and address buttons.
        if (result == 0) {
            BlockRow(key);
        } else {
            // A refusal leaves the device where it was and usable; the row says why.
            DeviceRecord& record = *m_list.Find(key);
            record.detailsTip += (record.detailsTip.empty() ? "" : "\n") +
                                 std::string("Address assignment refused, result ") + std::to_string(result);
            RowChanged(key, RowPart::Controls);
        }
        // Only the first matching ticked device is handled; the return stops the search.
        m_observers->Notify([&](DeviceListObserver& o) { o.AssignReplyHandled(key, result); });
        return;
    }
}

void DeviceListOwner::AddUrlLogin(const std::string& address)
{
    // The set stops growing at kMaxUrlLogins; later addresses are not added.
    if (m_urlLogins.size() < kMaxUrlLogins)
        m_urlLogins.insert(address);
}

} // namespace quillon
