#pragma once
// The rows of the device grid as data: the row map ordered by key, the tree order of the
// rows (devices at the top level, channels under their device), cells, ticks, sorting and
// the columns. The grid widget draws from it; every call runs on the user-interface thread.
#include "devices/ColumnSet.h"
#include "devices/DeviceRecord.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class DeviceList
{
public:
    // Appends a row as the last child of parentKey (0: at the top level); cell 0 is the label.
    DeviceKey AddRow(std::string_view label, bool hasDetails, bool isDevice, DeviceKey parentKey);
    // Setting cell i first fills the cells before it with empty texts; a negative index is ignored.
    void SetCellText(DeviceKey key, int cellIndex, std::string_view text);
    // The cell of a column in the list's search mode; none when the row or the cell is missing.
    std::optional<std::string> GetCellText(DeviceKey key, int columnId) const;
    std::optional<std::string> CellText(DeviceKey key, int cellIndex) const;
    // Deletes the row and every channel row under it.
    void DeleteRow(DeviceKey key);
    // Deletes every row, empties the column widths and resets the sort column.
    void ClearRows();

    std::vector<DeviceKey> TickedDevices() const; // ascending key order
    void TickAll(bool ticked);                    // device rows only
    void SetTicked(DeviceKey key, bool ticked);
    void ToggleTick(DeviceKey key);
    // A selection moved with Shift from `previous` (0: none) to `current`: toggles the rows
    // between them among current's siblings, in display order.
    void ToggleRange(DeviceKey previous, DeviceKey current);

    // Sorts the top-level rows, then the channel rows of every row, each group on its own.
    void SortRows(int cellIndex, bool ascending);
    int SortColumn() const { return m_sortColumn; }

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
    // Every row in display order: each device row followed by its channel rows.
    std::vector<DeviceKey> DisplayOrder() const;

private:
    std::vector<DeviceKey>& SiblingsOf(DeviceKey key);
    void SortGroup(std::vector<DeviceKey>& group, int cellIndex, bool ascending) const;

    std::map<DeviceKey, DeviceRecord> m_rows;
    std::vector<DeviceKey> m_topLevel;
    DeviceKey m_lastKey = 0; // keys are never reused, so a late status for a deleted row hits nothing
    ColumnSet m_columns;
    std::vector<int> m_widths;
    int m_sortColumn = 0;
    bool m_advanced = false;
    DeviceKey m_caret = 0;
};

// The unsigned host-order value of a text read as inet_addr reads it: dotted decimal, text
// after a blank ignored (a channel label "3 - 10.0.0.5" reads as 3), 0xFFFFFFFF when invalid.
std::uint32_t AddressSortValue(std::string_view text);

} // namespace quillon
