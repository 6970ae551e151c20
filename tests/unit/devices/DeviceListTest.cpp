/*
 * Tests the device list model on its own: cell storage and lookup by column id, the id-to-index
 * maps of both column sets, sorting of address and text columns, ticking and range toggling among
 * channel rows, and deleting and clearing rows. Rows are added with a label in cell 0, two flags
 * and a parent key; the third argument is true for device rows and false for the channel rows
 * under a parent, and parent 0 makes a top-level row.
 */
#include "devices/DeviceList.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Reads cell 0 of each key and dereferences it, so every key passed in must have a label cell.
std::vector<std::string> Labels(const DeviceList& list, const std::vector<DeviceKey>& keys)
{
    std::vector<std::string> labels;
    for (const DeviceKey key : keys)
        labels.push_back(*list.CellText(key, 0));
    return labels;
}

// Cell reads return an empty optional for missing cells and missing rows, and a write past the end
// grows the row.
TEST(DeviceList, CellsGrowOnWriteAndMissingCellsReadAsNone)
{
    DeviceList list;
    list.SetColumns(BasicColumns());
    const DeviceKey key = list.AddRow("10.0.0.1", false, true, 0);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(list.CellText(key, 0), "10.0.0.1");
    EXPECT_FALSE(list.CellText(key, 3));
    list.SetCellText(key, 3, "R2K-K3");
    // Writing cell 3 grows the row to four cells, and the skipped cell 2 reads as empty text
    // rather than missing.
    EXPECT_EQ(list.Find(key)->cells.size(), 4u);
    EXPECT_EQ(list.CellText(key, 2), "");
    EXPECT_EQ(list.GetCellText(key, ColumnId::Firmware), "R2K-K3");
    EXPECT_FALSE(list.GetCellText(key, ColumnId::CameraName)); // no such column in Basic Search
    // A negative index and an unknown key are both ignored, and no row appears for the unknown
    // key.
    list.SetCellText(key, -1, "ignored");
    list.SetCellText(key + 100, 1, "no row");
    EXPECT_FALSE(list.CellText(key + 100, 0));
}

// The basic set has no cell for id 505, so the basic indices after it shift one lower than the
// advanced ones.
TEST(DeviceList, CellIndexOfBothModes)
{
    const int ids[] = {500, 504, 505, 501, 502, 503, 506, 507};
    const int basic[] = {0, 1, -1, 2, 3, 4, 5, 6};
    const int advanced[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(CellIndexOf(ids[i], false), basic[i]) << ids[i];
        EXPECT_EQ(CellIndexOf(ids[i], true), advanced[i]) << ids[i];
    }
    EXPECT_EQ(BasicColumns().size(), 8u);
    EXPECT_EQ(AdvancedColumns().size(), 9u);
    EXPECT_EQ(AdvancedColumns().back().id, ColumnId::Status);
}

TEST(DeviceList, SortsAddressesNumericallyAndChannelsByNumber)
{
    DeviceList list;
    const DeviceKey a = list.AddRow("192.168.0.1", false, true, 0);
    list.AddRow("10.0.0.2", false, true, 0);
    list.AddRow("9.255.255.255", false, true, 0);
    list.AddRow("not an address", false, true, 0); // reads as 255.255.255.255
    list.AddRow("10 - 192.168.0.1", false, false, a);
    list.AddRow("2 - 192.168.0.1", false, false, a);
    list.AddRow("1 - 192.168.0.1", false, false, a);
    // Addresses sort by numeric value, so 9.x comes before 10.x; channel rows sort by their
    // leading number under their parent, giving 1, 2, 10 rather than 1, 10, 2.
    list.SortRows(0, true);
    EXPECT_EQ(Labels(list, list.TopLevelRows()),
              (std::vector<std::string>{"9.255.255.255", "10.0.0.2", "192.168.0.1", "not an address"}));
    EXPECT_EQ(Labels(list, list.Find(a)->children),
              (std::vector<std::string>{"1 - 192.168.0.1", "2 - 192.168.0.1", "10 - 192.168.0.1"}));
    // Descending order puts the unreadable address first, since it sorts as the highest value.
    list.SortRows(0, false);
    EXPECT_EQ(Labels(list, list.TopLevelRows()).front(), "not an address");
    EXPECT_EQ(list.SortColumn(), 0);
}

// Ascending order puts a missing cell before an empty one, then compares text by byte value, so
// "ABC" comes before "abc".
TEST(DeviceList, SortsTextCellsOrdinallyWithMissingCellsFirst)
{
    DeviceList list;
    const DeviceKey lower = list.AddRow("1.1.1.1", false, true, 0);
    const DeviceKey none = list.AddRow("1.1.1.2", false, true, 0);
    const DeviceKey upper = list.AddRow("1.1.1.3", false, true, 0);
    const DeviceKey empty = list.AddRow("1.1.1.4", false, true, 0);
    list.SetCellText(lower, 1, "abc");
    list.SetCellText(upper, 1, "ABC");
    list.SetCellText(empty, 1, "");
    list.SortRows(1, true);
    EXPECT_EQ(list.TopLevelRows(), (std::vector<DeviceKey>{none, empty, upper, lower}));
    list.SortRows(1, false);
    EXPECT_EQ(list.TopLevelRows(), (std::vector<DeviceKey>{lower, upper, empty, none}));
}

TEST(DeviceList, TickingRules)
{
    DeviceList list;
    const DeviceKey d1 = list.AddRow("1.1.1.1", false, true, 0);
    const DeviceKey d2 = list.AddRow("1.1.1.2", false, true, 0);
    const DeviceKey c1 = list.AddRow("1 - 1.1.1.2", false, false, d2);
    const DeviceKey c2 = list.AddRow("2 - 1.1.1.2", false, false, d2);
    const DeviceKey c3 = list.AddRow("3 - 1.1.1.2", false, false, d2);

    // TickAll touches only device rows, so none of the three channel rows is ticked.
    list.TickAll(true);
    EXPECT_EQ(list.TickedDevices(), (std::vector<DeviceKey>{d1, d2})); // never channel rows
    list.TickAll(false);
    EXPECT_TRUE(list.TickedDevices().empty());

    list.ToggleRange(c1, c3); // forward among siblings, both ends included
    EXPECT_EQ(list.TickedDevices(), (std::vector<DeviceKey>{c1, c2, c3}));
    list.ToggleRange(c3, c2); // backward: from the new row up to the old one
    EXPECT_EQ(list.TickedDevices(), (std::vector<DeviceKey>{c1}));
    list.ToggleRange(0, c2); // nothing selected before: to the last sibling
    EXPECT_EQ(list.TickedDevices(), (std::vector<DeviceKey>{c1, c2, c3}));
    list.ToggleRange(d1, c2); // the old row is no sibling: to the last sibling
    EXPECT_EQ(list.TickedDevices(), (std::vector<DeviceKey>{c1}));
    list.SetTicked(d1, true);
    EXPECT_EQ(list.TickedDevices(), (std::vector<DeviceKey>{d1, c1}));
}

// Deleting a device row also removes its channel rows and clears a caret that sat on one of them.
TEST(DeviceList, DeleteAndClear)
{
    DeviceList list;
    list.SetColumns(AdvancedColumns());
    const DeviceKey d = list.AddRow("1.1.1.1", true, true, 0);
    const DeviceKey c = list.AddRow("1 - 1.1.1.1", true, false, d);
    const DeviceKey other = list.AddRow("1.1.1.2", true, true, 0);
    list.SetCaret(c);
    list.DeleteRow(d);
    EXPECT_FALSE(list.Find(d));
    EXPECT_FALSE(list.Find(c));
    EXPECT_EQ(list.Caret(), 0u);
    EXPECT_EQ(list.TopLevelRows(), (std::vector<DeviceKey>{other}));
    list.SortRows(3, true);
    // Clearing also empties the column widths and sets the sort column back to 0.
    list.ClearRows();
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_TRUE(list.ColumnWidths().empty());
    EXPECT_EQ(list.SortColumn(), 0);
    EXPECT_GT(list.AddRow("1.1.1.3", false, true, 0), other); // keys are not handed out again
}

} // namespace
} // namespace quillon
