#include "devices/DeviceList.h"

#include "app/DeviceText.h"

#include <algorithm>
#include <arpa/inet.h>

namespace quillon {

std::uint32_t AddressSortValue(std::string_view text)
{
    return ntohl(inet_addr(std::string(text).c_str()));
}

DeviceKey DeviceList::AddRow(std::string_view label, bool hasDetails, bool isDevice, DeviceKey parentKey)
{
    const DeviceKey key = ++m_lastKey;
    DeviceRecord& record = m_rows[key];
    record.hasDetails = hasDetails;
    record.isDevice = isDevice;
    DeviceRecord* parent = parentKey ? Find(parentKey) : nullptr;
    if (parent) {
        record.parent = parentKey;
        parent->children.push_back(key);
    } else {
        m_topLevel.push_back(key);
    }
    SetCellText(key, 0, label);
    return key;
}

void DeviceList::SetCellText(DeviceKey key, int cellIndex, std::string_view text)
{
    DeviceRecord* record = Find(key);
    if (!record || cellIndex < 0)
        return;
    if (record->cells.size() <= static_cast<std::size_t>(cellIndex))
        record->cells.resize(cellIndex + 1);
    record->cells[cellIndex] = std::string(text);
}

std::optional<std::string> DeviceList::CellText(DeviceKey key, int cellIndex) const
{
    const DeviceRecord* record = Find(key);
    if (!record || cellIndex < 0 || static_cast<std::size_t>(cellIndex) >= record->cells.size())
        return std::nullopt;
    return record->cells[cellIndex];
}

std::optional<std::string> DeviceList::GetCellText(DeviceKey key, int columnId) const
{
    return CellText(key, CellIndexOf(columnId, m_advanced));
}

void DeviceList::DeleteRow(DeviceKey key)
{
    DeviceRecord* record = Find(key);
    if (!record)
        return;
    for (const DeviceKey child : std::vector<DeviceKey>(record->children))
        DeleteRow(child);
    std::vector<DeviceKey>& siblings = SiblingsOf(key);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
    if (m_caret == key)
        m_caret = 0;
    m_rows.erase(key);
}

void DeviceList::ClearRows()
{
    m_rows.clear();
    m_topLevel.clear();
    m_widths.clear();
    m_sortColumn = 0;
    m_caret = 0;
}

std::vector<DeviceKey> DeviceList::TickedDevices() const
{
    std::vector<DeviceKey> ticked;
    for (const auto& [key, record] : m_rows) {
        if (record.ticked)
            ticked.push_back(key);
    }
    return ticked;
}

void DeviceList::TickAll(bool ticked)
{
    for (auto& [key, record] : m_rows) {
        if (record.isDevice)
            record.ticked = ticked;
    }
}

void DeviceList::SetTicked(DeviceKey key, bool ticked)
{
    if (DeviceRecord* record = Find(key))
        record->ticked = ticked;
}

void DeviceList::ToggleTick(DeviceKey key)
{
    if (DeviceRecord* record = Find(key))
        record->ticked = !record->ticked;
}

void DeviceList::ToggleRange(DeviceKey previous, DeviceKey current)
{
    if (!Find(current))
        return;
    const std::vector<DeviceKey> siblings = SiblingsOf(current);
    const auto at = [&](DeviceKey key) { return std::find(siblings.begin(), siblings.end(), key); };
    const auto currentAt = at(current);
    auto first = currentAt;
    auto last = siblings.end();
    if (previous && Find(previous)) {
        const auto previousAt = at(previous);
        // Walking on from the previous row among its next siblings, is the new row reached?
        if (previousAt != siblings.end() && previousAt <= currentAt) {
            first = previousAt;
            last = currentAt + 1;
        } else if (previousAt != siblings.end()) {
            last = previousAt + 1;
        } else {
            // The previous row is no sibling: the walk from the new row never meets it.
            last = siblings.end();
        }
    }
    for (auto it = first; it != last; ++it)
        ToggleTick(*it);
}

void DeviceList::SortRows(int cellIndex, bool ascending)
{
    m_sortColumn = cellIndex;
    SortGroup(m_topLevel, cellIndex, ascending);
    for (auto& [key, record] : m_rows) {
        if (record.children.size() > 1)
            SortGroup(record.children, cellIndex, ascending);
    }
}

void DeviceList::SortGroup(std::vector<DeviceKey>& group, int cellIndex, bool ascending) const
{
    // Each row's sort value is read once, not at every comparison.
    struct Entry
    {
        DeviceKey key;
        const std::string* text; // null when the row has no such cell
        std::uint32_t address;
    };
    std::vector<Entry> entries;
    entries.reserve(group.size());
    for (const DeviceKey key : group) {
        const DeviceRecord& record = *Find(key);
        const bool hasCell = cellIndex >= 0 && static_cast<std::size_t>(cellIndex) < record.cells.size();
        const std::string* text = hasCell ? &record.cells[cellIndex] : nullptr;
        entries.push_back({key, text, cellIndex == 0 && text ? AddressSortValue(*text) : 0});
    }
    const auto less = [&](const Entry& a, const Entry& b) {
        if (cellIndex == 0)
            return a.address < b.address;
        // A row without the cell sorts before one that has it.
        if (!a.text || !b.text)
            return !a.text && b.text;
        return CompareUtf16(*a.text, *b.text) < 0;
    };
    const auto order = [&](const Entry& a, const Entry& b) { return ascending ? less(a, b) : less(b, a); };
    // The list is re-sorted after every merge and is nearly always in order already.
    if (std::is_sorted(entries.begin(), entries.end(), order))
        return;
    std::stable_sort(entries.begin(), entries.end(), order);
    for (std::size_t i = 0; i < entries.size(); ++i)
        group[i] = entries[i].key;
}

void DeviceList::SetColumns(const ColumnSet& columns)
{
    m_columns = columns;
    m_widths.clear();
    for (const Column& column : columns)
        m_widths.push_back(column.width);
}

void DeviceList::SetColumnWidth(std::size_t position, int width)
{
    if (position < m_widths.size())
        m_widths[position] = width;
    else
        m_widths.push_back(width);
}

DeviceRecord* DeviceList::Find(DeviceKey key)
{
    const auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : &it->second;
}

const DeviceRecord* DeviceList::Find(DeviceKey key) const
{
    const auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : &it->second;
}

std::vector<DeviceKey> DeviceList::DisplayOrder() const
{
    std::vector<DeviceKey> order;
    const auto visit = [&](const auto& self, DeviceKey key) -> void {
        order.push_back(key);
        for (const DeviceKey child : Find(key)->children)
            self(self, child);
    };
    for (const DeviceKey key : m_topLevel)
        visit(visit, key);
    return order;
}

std::vector<DeviceKey>& DeviceList::SiblingsOf(DeviceKey key)
{
    const DeviceRecord* record = Find(key);
    if (record && record->parent) {
        if (DeviceRecord* parent = Find(record->parent))
            return parent->children;
    }
    return m_topLevel;
}

} // namespace quillon
