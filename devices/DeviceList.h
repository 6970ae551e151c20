#pragma once
// The rows of the device grid as data: the row map ordered by key, the tree order of the
// rows (devices at the top level, channels under their device), cells, ticks, sorting and
// the columns. Only DeviceListOwner changes it, and tells its viewers; every call runs on
// the user-interface thread.
#include "devices/ColumnSet.h"
#include "devices/DeviceRecord.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

class DeviceList
{
public:
    // Puts a new row at `position` among parentKey's children (0: the top level; a position
    // past the end appends). Cell 0 is the row's label.
    DeviceKey AddRow(DeviceRecord record, DeviceKey parentKey, std::size_t position);
    // Appends a row as the last child of parentKey with only its label.
    DeviceKey AddRow(std::string_view label, bool hasDetails, bool isDevice, DeviceKey parentKey);
    // Setting cell i first fills the cells before it with empty texts; a negative index is ignored.
    void SetCellText(DeviceKey key, int cellIndex, std::string_view text);
    // The cell of a column in the list's search mode; none when the row or the cell is missing.
    std::optional<std::string> GetCellText(DeviceKey key, int columnId) const;
    // The Status cell reads as the text of the row's status id in the current language.
    std::optional<std::string> CellText(DeviceKey key, int cellIndex) const;
    int StatusCellIndex() const;
    // Deletes the row and every channel row under it.
    void DeleteRow(DeviceKey key);
    // Deletes every row, empties the column widths and resets the sort column.
    void ClearRows();
    // Moves a row among its siblings to `position` (counted without the row itself).
    void MoveRow(DeviceKey key, std::size_t position);

    std::vector<DeviceKey> TickedDevices() const; // ascending key order
    // These return the rows whose ticked state changed.
    std::vector<DeviceKey> TickAll(bool ticked); // device rows only
    bool SetTicked(DeviceKey key, bool ticked);
    // A selection moved with Shift from `previous` (0: none) to `current`: toggles the rows
    // between them among current's siblings, in display order.
    std::vector<DeviceKey> ToggleRange(DeviceKey previous, DeviceKey current);

    // A sort worked out but not yet done: the new order of each group that changes (0: the
    // top level), so the list's viewers can be told before the rows move.
    using SortPlan = std::vector<std::pair<DeviceKey, std::vector<DeviceKey>>>;
    // Sorts the top-level rows, then the channel rows of every row, each group on its own,
    // keeping equal rows in their order; rows equal in cellIndex are ordered by
    // tieBreakCell first when one is given (ascending). Empty when no row would move.
    SortPlan PlanSort(int cellIndex, bool ascending, std::optional<int> tieBreakCell = std::nullopt) const;
    // Puts the plan's orders in place and remembers cellIndex as the sort column.
    void ApplySort(const SortPlan& plan, int cellIndex);
    // PlanSort and ApplySort at once; true when any row moved.
    bool SortRows(int cellIndex, bool ascending, std::optional<int> tieBreakCell = std::nullopt);
    int SortColumn() const { return m_sortColumn; }
    // < 0, 0, > 0: how two rows compare by a cell in an ascending sort.
    int CompareRows(const DeviceRecord& a, const DeviceRecord& b, int cellIndex) const;
    // Where a row ordered by cellIndex (ascending) goes among parentKey's children: after
    // every row that is not greater.
    std::size_t SortedPosition(DeviceKey parentKey, const DeviceRecord& record, int cellIndex) const;
    // Where a row goes when its own cell changed and its siblings are in order by cellIndex:
    // the position it takes as a stable sort would place it (counted without the row itself).
    std::size_t RepositionTarget(DeviceKey key, int cellIndex) const;

    // The search mode the list was set up for; it decides the columns and the cell indexes.
    void SetColumns(const ColumnSet& columns);
    void SetColumnWidth(std::size_t position, int width);
    const ColumnSet& Columns() const { return m_columns; }
    const std::vector<int>& ColumnWidths() const { return m_widths; }
    void SetAdvanced(bool advanced) { m_advanced = advanced; }
    bool Advanced() const { return m_advanced; }

    void SetCaret(DeviceKey key) { m_caret = key; }
    DeviceKey Caret() const { return m_caret; }

    DeviceRecord* Find(DeviceKey key);
    const DeviceRecord* Find(DeviceKey key) const;
    const std::map<DeviceKey, DeviceRecord>& Rows() const { return m_rows; }
    const std::vector<DeviceKey>& TopLevelRows() const { return m_topLevel; }
    // The children of a row, or the top-level rows for 0.
    const std::vector<DeviceKey>& ChildrenOf(DeviceKey parentKey) const;
    // The row's position among its siblings; -1 when there is no such row.
    int PositionOf(DeviceKey key) const;
    // Every row in display order: each device row followed by its channel rows.
    std::vector<DeviceKey> DisplayOrder() const;

private:
    std::vector<DeviceKey>& SiblingsOf(DeviceKey key);
    // The text a cell shows (the Status cell: its status id's text); none when it is missing.
    std::optional<std::string> ShownText(const DeviceRecord& record, int cellIndex) const;
    // The group's new order, or none when it is in order already.
    std::optional<std::vector<DeviceKey>> SortedGroup(const std::vector<DeviceKey>& group, int cellIndex,
                                                      bool ascending, std::optional<int> tieBreakCell) const;

    std::map<DeviceKey, DeviceRecord> m_rows;
    std::vector<DeviceKey> m_topLevel;
    DeviceKey m_lastKey = 0; // keys are never reused, so a late status for a deleted row hits nothing
    ColumnSet m_columns;
    std::vector<int> m_widths;
    int m_sortColumn = 0;
    bool m_advanced = false;
    DeviceKey m_caret = 0;
};

} // namespace quillon
