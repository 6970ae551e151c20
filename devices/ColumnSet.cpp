/*
 * Builds the basic and advanced column layouts of the device grid once each, as function-local
 * statics, and maps a column id to the index of the cell that holds its text in the chosen mode.
 */
#include "devices/ColumnSet.h"

namespace quillon {

const ColumnSet& BasicColumns()
{
    using namespace ColumnId;
    static const ColumnSet columns{{None, 80},      {Address, 105}, {Serial, 160},    {Mac, 110},
                                   {Firmware, 140}, {Model, 170},   {Multicast, 105}, {Status, 0}};
    return columns;
}

const ColumnSet& AdvancedColumns()
{
    using namespace ColumnId;
    static const ColumnSet columns{{None, 80},        {Address, 105},   {Serial, 160},
                                   {CameraName, 100}, {Mac, 110},       {Firmware, 140},
                                   {Model, 170},      {Multicast, 105}, {Status, 0}};
    return columns;
}

int CellIndexOf(int columnId, bool advanced)
{
    const ColumnSet& columns = ColumnsOf(advanced);
    // Starts at position 1, since position 0 is the tick-all column and has no cell; Mac is cell 2
    // in basic mode but cell 3 in advanced mode, where CameraName comes before it.
    for (std::size_t position = 1; position < columns.size(); ++position) {
        if (columns[position].id == columnId)
            return static_cast<int>(position) - 1;
    }
    return -1;
}

} // namespace quillon
