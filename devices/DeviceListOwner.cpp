#include "devices/DeviceListOwner.h"

#include "app/DeviceText.h"
#include "app/StringCatalogue.h"
#include "cgi/ModelRules.h"
#include "tasks/TaskStatus.h"

#include <cstring>
#include <endian.h>

namespace quillon {

void DeviceListOwner::BeginSearch(bool advanced)
{
    m_advancedSearch.store(advanced);
    m_list.ClearRows();
    m_list.SetColumns(ColumnsOf(advanced));
    m_list.SetAdvanced(advanced);
    m_addressIndex.clear();
    m_seenMacs.clear();
    m_deviceCount = 0;
}

DeviceKey DeviceListOwner::FindRow(std::string_view text, std::string_view mac) const
{
    const auto [first, last] = m_addressIndex.equal_range(text);
    for (auto it = first; it != last; ++it) {
        if (it->second.mac == mac)
            return it->second.key;
    }
    return 0;
}

DeviceKey DeviceListOwner::MergeDeviceInfo(const DeviceInfo& info, std::uint32_t flags)
{
    const int statusId = static_cast<int>(flags & ReportFlag::StatusMask);
    const bool manual = flags & ReportFlag::Manual;
    DeviceKey key = 0;
    if (manual) {
        // A manual report of an address already listed only sets the status.
        const auto entry = m_addressIndex.lower_bound(info[DeviceInfo::Address]);
        if (entry != m_addressIndex.end() && entry->first == info[DeviceInfo::Address])
            key = entry->second.key;
        if (!info[DeviceInfo::Mac].empty())
            m_manualDevices[info[DeviceInfo::Address]] = info[DeviceInfo::Mac];
    }
    if (key == 0)
        key = PlaceRows(info);
    if (statusId != 0)
        SetStatus(key, statusId);
    if ((flags & ReportFlag::Unreachable) || statusId == TaskStatus::AddressConflict)
        BlockRow(key);
    DeviceRecord* record = m_list.Find(key);
    if (manual && record) {
        m_list.SetCaret(key);
        if (Contains(info[DeviceInfo::Firmware], "NR-")) {
            m_urlLogins.insert(info[DeviceInfo::Address]);
            record->checkBoxEnabled = false;
        }
    }
    if ((flags & ReportFlag::Recorder) && record && !Contains(info[DeviceInfo::Upgradable], "True"))
        record->checkBoxEnabled = false;
    return key;
}

DeviceKey DeviceListOwner::PlaceRows(const DeviceInfo& info)
{
    const bool advanced = AdvancedSearch();
    const std::string& address = info[DeviceInfo::Address];
    const std::string& mac = info[DeviceInfo::Mac];
    DeviceKey key = FindRow(address, mac);
    m_seenMacs.push_back(mac);
    if (key == 0) {
        const bool hasDetails = advanced && ChannelCount(info[DeviceInfo::Firmware]) == 0;
        key = m_list.AddRow(address, hasDetails, true, 0);
        m_addressIndex.emplace(address, AddressEntry{mac, key});
        ++m_deviceCount;
        if (m_deviceRowAdded)
            m_deviceRowAdded(info);
    }
    const std::string& channelLabel = info[DeviceInfo::ChannelLabel];
    if (!channelLabel.empty() &&
        ChannelCount(m_list.GetCellText(key, ColumnId::Firmware).value_or("")) != 0) {
        // A multi-channel device shows the multicast address of its channel 1.
        if (LeadingInteger(channelLabel) == 1)
            m_list.SetCellText(key, CellIndexOf(ColumnId::Multicast, advanced), info[DeviceInfo::Multicast]);
        DeviceKey child = FindRow(channelLabel, info[DeviceInfo::ChannelMacLabel]);
        if (child == 0) {
            child = m_list.AddRow(channelLabel, advanced, false, FindRow(address, mac));
            m_addressIndex.emplace(channelLabel, AddressEntry{info[DeviceInfo::ChannelMacLabel], child});
        }
        if (advanced)
            m_list.SortRows(0, true);
        key = child;
    }
    const auto setIfNotEmpty = [&](int cellIndex, const std::string& text) {
        if (!text.empty())
            m_list.SetCellText(key, cellIndex, text);
    };
    setIfNotEmpty(1, info[DeviceInfo::Serial]);
    setIfNotEmpty(CellIndexOf(ColumnId::Mac, advanced), mac);
    setIfNotEmpty(CellIndexOf(ColumnId::Firmware, advanced), info[DeviceInfo::Firmware]);
    setIfNotEmpty(CellIndexOf(ColumnId::Model, advanced), info[DeviceInfo::Model]);
    setIfNotEmpty(CellIndexOf(ColumnId::Multicast, advanced), info[DeviceInfo::Multicast]);
    if (advanced) {
        if (DeviceRecord* record = m_list.Find(key); record && !info[DeviceInfo::Details].empty())
            record->detailsTip = info[DeviceInfo::Details];
        setIfNotEmpty(CellIndexOf(ColumnId::CameraName, advanced), info[DeviceInfo::CameraName]);
    }
    // After every merge the list is ordered by serial number.
    m_list.SortRows(1, true);
    return key;
}

void DeviceListOwner::SetStatus(DeviceKey key, int statusId)
{
    DeviceRecord* record = m_list.Find(key);
    if (!record)
        return;
    record->statusColour = TaskStatus::IsSuccess(statusId) ? kStatusColourSuccess : kStatusColourFailure;
    record->statusId = statusId;
    m_list.SetCellText(key, CellIndexOf(ColumnId::Status, m_list.Advanced()), LoadUiString(statusId));
    if (m_statusShown)
        m_statusShown(key, statusId);
}

void DeviceListOwner::SetFirmwareCell(DeviceKey key, std::string_view text)
{
    m_list.SetCellText(key, CellIndexOf(ColumnId::Firmware, m_list.Advanced()), text);
}

void DeviceListOwner::BlockRow(DeviceKey key)
{
    if (DeviceRecord* record = m_list.Find(key)) {
        record->blocked = true;
        record->detailsButtonEnabled = false;
        record->addressButtonEnabled = false;
    }
}

void DeviceListOwner::RemoveManualDevices(const std::string& address)
{
    if (address != "0.0.0.0") {
        RemoveManualDevice(address);
        return;
    }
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
        for (const DeviceKey child : m_list.Find(key)->children)
            EraseIndexEntry(m_list.CellText(child, 0).value_or(""), child);
        EraseIndexEntry(address, key);
        m_list.DeleteRow(key);
        if (m_deviceCount > 0)
            --m_deviceCount;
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

bool DeviceListOwner::CheckAddressConflict(const std::string& address, const std::string& mac)
{
    bool conflict = false;
    const auto [first, last] = m_addressIndex.equal_range(address);
    if (first != last) {
        conflict = true;
        std::vector<DeviceKey> others;
        for (auto it = first; it != last; ++it) {
            if (it->second.mac == mac)
                conflict = false;
            else
                others.push_back(it->second.key);
        }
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

void DeviceListOwner::OnDeviceInfo(const DeviceInfo& info, std::uint32_t flags)
{
    MergeDeviceInfo(info, flags);
}

void DeviceListOwner::OnAddressAssignReply(const AssignReplyBytes& reply)
{
    std::uint32_t type = 0;
    std::memcpy(&type, reply.data() + 4, sizeof type);
    if (le32toh(type) != 2)
        return;
    // The first ticked device whose MAC cell matches the reply's 17 MAC bytes.
    const std::string_view replyMac(reinterpret_cast<const char*>(reply.data() + 12), 17);
    for (const DeviceKey key : m_list.TickedDevices()) {
        std::string mac = m_list.GetCellText(key, ColumnId::Mac).value_or("");
        mac.resize(17, '\0');
        if (std::string_view(mac).substr(0, 17) == replyMac) {
            BlockRow(key);
            return;
        }
    }
}

void DeviceListOwner::AddUrlLogin(const std::string& address)
{
    m_urlLogins.insert(address);
}

void DeviceListOwner::SetStatusShownHandler(std::function<void(DeviceKey, int)> handler)
{
    m_statusShown = std::move(handler);
}

void DeviceListOwner::SetDeviceRowAddedHandler(std::function<void(const DeviceInfo&)> handler)
{
    m_deviceRowAdded = std::move(handler);
}

} // namespace quillon
