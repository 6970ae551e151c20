#pragma once
#include <vector>

namespace quillon {

// Column ids are also the string ids of the column titles.
namespace ColumnId {
constexpr int None = 0; // the tick-all column
constexpr int Address = 500;
constexpr int Mac = 501;
constexpr int Firmware = 502;
constexpr int Model = 503;
constexpr int Serial = 504;
constexpr int CameraName = 505;
constexpr int Multicast = 506;
constexpr int Status = 507;
} // namespace ColumnId

struct Column
{
    int id;
    int width; // pixels; 0 for the last column, which takes the rest of the grid
};

using ColumnSet = std::vector<Column>;

// Header column 0 holds the tick-all box; header column n >= 1 shows cell n - 1.
const ColumnSet& BasicColumns();
const ColumnSet& AdvancedColumns();
inline const ColumnSet& ColumnsOf(bool advanced)
{
    return advanced ? AdvancedColumns() : BasicColumns();
}

// The cell that holds a column's text in a search mode, or -1 when the mode has no such column.
int CellIndexOf(int columnId, bool advanced);

} // namespace quillon
