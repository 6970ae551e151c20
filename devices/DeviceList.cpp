/*
 * Keeps the device grid's rows as records in m_rows under keys drawn from m_lastKey, with the tree
 * held as key vectors: m_topLevel for top-level rows and each record's children for its group. Key
 * 0 stands for "top level" or "no row" in parent, m_caret and sort plans. Cells are indexed per
 * search mode through CellIndexOf, and the status cell is shown through the string catalogue when
 * the row has a status id. Sorting is planned per sibling group and then applied, and
 * RepositionTarget finds where one changed row belongs in an already sorted group.
 */
#include "devices/DeviceList.h"

#include "app/DeviceText.h"
#include "app/Ipv4Text.h"
#include "app/StringCatalogue.h"

#include <algorithm>

namespace quillon {
namespace {

// A negative or past-end index gives null, which callers read as "this row lacks the cell".
const std::string* StoredCell(const DeviceRecord& record, int cellIndex)
{
    return cellIndex >= 0 && static_cast<std::size_t>(cellIndex) < record.cells.size()
               ? &record.cells[cellIndex]
               : nullptr;
}

// Rows without the cell sort first; addresses compare as inet_addr reads them, every other
// cell by UTF-16 code units.
int CompareSortTexts(const std::string* a, const std::string* b, bool asAddress)
{
    // With a missing and b present this gives 0 - 1 = -1; with both missing it gives 0.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    if (asAddress) {
        // Addresses compare as the 32-bit values CellAddress returns, not as text.
        const std::uint32_t x = CellAddress(*a), y = CellAddress(*b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return CompareUtf16(*a, *b);
}

} // namespace

DeviceKey DeviceList::AddRow(DeviceRecord record, DeviceKey parentKey, std::size_t position)
{
    // Keys only ever grow, and ClearRows does not reset m_lastKey, so no key is handed out twice.
    const DeviceKey key = ++m_lastKey;
    // An unknown parent key sends the row to the top level, with parent 0.
    DeviceRecord* parent = parentKey ? Find(parentKey) : nullptr;
    record.parent = parent ? parentKey : 0;
    record.children.clear();
    std::vector<DeviceKey>& siblings = parent ? parent->children : m_topLevel;
    // Positions past the end are clamped, so they append.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(position, siblings.size())), key);
    m_rows.emplace(key, std::move(record));
    return key;
}

DeviceKey DeviceList::AddRow(std::string_view label, bool hasDetails, bool isDevice, DeviceKey parentKey)
{
    DeviceRecord record;
    record.hasDetails = hasDetails;
    record.isDevice = isDevice;
    record.cells = {std::string(label)};
    // Cell 0 holds the label, and the row goes at the end of its parent's group.
    return AddRow(std::move(record), parentKey, ChildrenOf(parentKey).size());
}

void DeviceList::SetCellText(DeviceKey key, int cellIndex, std::string_view text)
{
    DeviceRecord* record = Find(key);
    if (!record || cellIndex < 0)
        return;
    // Grows the row with empty cells; setting cell 3 on a row with 1 cell leaves it with 4.
    if (record->cells.size() <= static_cast<std::size_t>(cellIndex))
        record->cells.resize(cellIndex + 1);
    record->cells[cellIndex] = std::string(text);
}

int DeviceList::StatusCellIndex() const
{
    return CellIndexOf(ColumnId::Status, m_advanced);
}

std::optional<std::string> DeviceList::CellText(DeviceKey key, int cellIndex) const
{
    const DeviceRecord* record = Find(key);
    return record ? ShownText(*record, cellIndex) : std::nullopt;
}

std::optional<std::string> DeviceList::ShownText(const DeviceRecord& record, int cellIndex) const
{
    const std::string* stored = StoredCell(record, cellIndex);
    if (!stored)
        return std::nullopt;
    // The status cell shows the catalogue text of a nonzero statusId, but only when a stored cell
    // exists at that index.
    if (cellIndex == StatusCellIndex() && record.statusId != 0)
        return LoadUiString(record.statusId);
    return *stored;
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
    // Iterates over a copy, because each child's DeleteRow erases that child from this record's
    // children.
    for (const DeviceKey child : std::vector<DeviceKey>(record->children))
        DeleteRow(child);
    // Found before the erase below, since SiblingsOf reads the record's parent.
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
    // Widths and the sort column are reset, but m_columns is kept.
    m_widths.clear();
    m_sortColumn = 0;
    m_caret = 0;
}

void DeviceList::MoveRow(DeviceKey key, std::size_t position)
{
    std::vector<DeviceKey>& siblings = SiblingsOf(key);
    const auto at = std::find(siblings.begin(), siblings.end(), key);
    if (at == siblings.end())
        return;
    siblings.erase(at);
    // The position counts siblings after the row has been removed.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(position, siblings.size())), key);
}

std::vector<DeviceKey> DeviceList::TickedDevices() const
{
    std::vector<DeviceKey> ticked;
    // Lists every ticked row, channel rows included, in m_rows order rather than display order.
    for (const auto& [key, record] : m_rows) {
        if (record.ticked)
            ticked.push_back(key);
    }
    return ticked;
}

std::vector<DeviceKey> DeviceList::TickAll(bool ticked)
{
    std::vector<DeviceKey> changed;
    for (auto& [key, record] : m_rows) {
        // Only device rows are ticked or cleared; the returned keys are the rows that changed.
        if (record.isDevice && record.ticked != ticked) {
            record.ticked = ticked;
            changed.push_back(key);
        }
    }
    return changed;
}

bool DeviceList::SetTicked(DeviceKey key, bool ticked)
{
    DeviceRecord* record = Find(key);
    if (!record || record->ticked == ticked)
        return false;
    record->ticked = ticked;
    return true;
}

// For siblings [A,B,C,D], previous B with current D toggles B, C and D, as does previous D with
// current B. With no previous row, or one from another group, current B toggles B, C and D.
std::vector<DeviceKey> DeviceList::ToggleRange(DeviceKey previous, DeviceKey current)
{
    if (!Find(current))
        return {};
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
    std::vector<DeviceKey> toggled(first, last);
    for (const DeviceKey key : toggled)
        Find(key)->ticked = !Find(key)->ticked;
    return toggled;
}

int DeviceList::CompareRows(const DeviceRecord& a, const DeviceRecord& b, int cellIndex) const
{
    if (cellIndex >= 0 && cellIndex == StatusCellIndex()) {
        // The status reads in the current language, as it is shown.
        const std::optional<std::string> x = ShownText(a, cellIndex), y = ShownText(b, cellIndex);
        return CompareSortTexts(x ? &*x : nullptr, y ? &*y : nullptr, false);
    }
    // Cell 0 holds the Address column in both column sets, so it alone compares as an address.
    return CompareSortTexts(StoredCell(a, cellIndex), StoredCell(b, cellIndex), cellIndex == 0);
}

DeviceList::SortPlan DeviceList::PlanSort(int cellIndex, bool ascending,
                                          std::optional<int> tieBreakCell) const
{
    SortPlan plan;
    // Only groups whose order changes enter the plan.
    const auto planGroup = [&](DeviceKey parent, const std::vector<DeviceKey>& group) {
        if (auto order = SortedGroup(group, cellIndex, ascending, tieBreakCell))
            plan.emplace_back(parent, std::move(*order));
    };
    planGroup(0, m_topLevel);
    for (const auto& [key, record] : m_rows) {
        // Groups of 0 or 1 children can never change order.
        if (record.children.size() > 1)
            planGroup(key, record.children);
    }
    return plan;
}

void DeviceList::ApplySort(const SortPlan& plan, int cellIndex)
{
    // The sort column is recorded even when the plan is empty.
    m_sortColumn = cellIndex;
    for (const auto& [parent, order] : plan) {
        // A parent key that no longer exists is skipped, and 0 means the top-level group.
        if (DeviceRecord* record = parent ? Find(parent) : nullptr)
            record->children = order;
        else if (parent == 0)
            m_topLevel = order;
    }
}

bool DeviceList::SortRows(int cellIndex, bool ascending, std::optional<int> tieBreakCell)
{
    const SortPlan plan = PlanSort(cellIndex, ascending, tieBreakCell);
    ApplySort(plan, cellIndex);
    // True when any group was reordered.
    return !plan.empty();
}

std::optional<std::vector<DeviceKey>> DeviceList::SortedGroup(const std::vector<DeviceKey>& group,
                                                              int cellIndex, bool ascending,
                                                              std::optional<int> tieBreakCell) const
{
    // Each row's sort values are read once, not at every comparison.
    struct Entry
    {
        DeviceKey key;
        std::optional<std::string> text;
        std::optional<std::string> tieBreak;
    };
    std::vector<Entry> entries;
    entries.reserve(group.size());
    for (const DeviceKey key : group) {
        // Every key in the group must be a live row.
        const DeviceRecord& record = *Find(key);
        entries.push_back({key, ShownText(record, cellIndex),
                           tieBreakCell ? ShownText(record, *tieBreakCell) : std::nullopt});
    }
    const auto compare = [](const std::optional<std::string>& a, const std::optional<std::string>& b,
                            int index) {
        return CompareSortTexts(a ? &*a : nullptr, b ? &*b : nullptr, index == 0);
    };
    // The tie-break always runs ascending, whatever the main direction; rows equal on both keep
    // their order through stable_sort.
    const auto less = [&](const Entry& a, const Entry& b) {
        if (const int order = compare(a.text, b.text, cellIndex); order != 0)
            return ascending ? order < 0 : order > 0;
        return tieBreakCell && compare(a.tieBreak, b.tieBreak, *tieBreakCell) < 0;
    };
    // An empty result means the group is already in order and needs no change.
    if (std::is_sorted(entries.begin(), entries.end(), less))
        return std::nullopt;
    std::stable_sort(entries.begin(), entries.end(), less);
    std::vector<DeviceKey> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries)
        order.push_back(entry.key);
    return order;
}

std::size_t DeviceList::SortedPosition(DeviceKey parentKey, const DeviceRecord& record, int cellIndex) const
{
    const std::vector<DeviceKey>& group = ChildrenOf(parentKey);
    // Inserts after every row that is not greater, so the group must already be in ascending
    // order; a row equal to others lands after them.
    const auto after = std::upper_bound(group.begin(), group.end(), 0, [&](int, DeviceKey other) {
        return CompareRows(record, *Find(other), cellIndex) < 0;
    });
    return static_cast<std::size_t>(after - group.begin());
}

std::size_t DeviceList::RepositionTarget(DeviceKey key, int cellIndex) const
{
    const DeviceRecord* record = Find(key);
    if (!record)
        return 0;
    const std::vector<DeviceKey>& group = ChildrenOf(record->parent);
    const std::size_t at = static_cast<std::size_t>(PositionOf(key));
    // Compared with the i-th of the siblings without the row, which are in order. A stable
    // sort keeps the rows before it that are not greater, and the rows after it that are not
    // less, on their sides.
    const auto compareWith = [&](std::size_t i) {
        // Skips the row itself; for [A,B,X,C] with X at 2, i = 0, 1, 2 give A, B, C.
        return CompareRows(*record, *Find(group[i < at ? i : i + 1]), cellIndex);
    };
    // The first index in [low, high) from which `past` holds on.
    const auto firstWhere = [](std::size_t low, std::size_t high, const auto& past) {
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (past(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    // The row is less than its left neighbour, so it moves to the first place where it is less
    // than the sibling there.
    if (at > 0 && compareWith(at - 1) < 0)
        return firstWhere(0, at, [&](std::size_t i) { return compareWith(i) < 0; });
    // For [A=1, X=5, B=2, C=7], X at 1 is greater than B, so the search over [1,3) gives 2.
    // MoveRow(X, 2) then removes X and inserts it into [A,B,C] at 2, giving [A,B,X,C].
    if (at + 1 < group.size() && compareWith(at) > 0)
        return firstWhere(at, group.size() - 1, [&](std::size_t i) { return compareWith(i) <= 0; });
    // Already in order between its neighbours, so it stays.
    return at;
}

void DeviceList::SetColumns(const ColumnSet& columns)
{
    // Widths go back to the column set's defaults.
    m_columns = columns;
    m_widths.clear();
    for (const Column& column : columns)
        m_widths.push_back(column.width);
}

void DeviceList::SetColumnWidth(std::size_t position, int width)
{
    // A position past the end appends one width at the end, whatever its number.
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

const std::vector<DeviceKey>& DeviceList::ChildrenOf(DeviceKey parentKey) const
{
    // Key 0 and unknown keys both give the top-level group.
    const DeviceRecord* parent = parentKey ? Find(parentKey) : nullptr;
    return parent ? parent->children : m_topLevel;
}

int DeviceList::PositionOf(DeviceKey key) const
{
    const DeviceRecord* record = Find(key);
    if (!record)
        return -1;
    const std::vector<DeviceKey>& siblings = ChildrenOf(record->parent);
    const auto at = std::find(siblings.begin(), siblings.end(), key);
    return at == siblings.end() ? -1 : static_cast<int>(at - siblings.begin());
}

std::vector<DeviceKey> DeviceList::DisplayOrder() const
{
    std::vector<DeviceKey> order;
    // Depth-first, with each row before its children, as the rows stand on screen.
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
    // An unknown key, or a row whose parent is gone, falls back to the top-level group; MoveRow
    // then finds nothing there to move.
    if (record && record->parent) {
        if (DeviceRecord* parent = Find(record->parent))
            return parent->children;
    }
    return m_topLevel;
}

} // namespace quillon
