/*
 * Presents the owner's device list to Qt views as a tree model. Each index carries its DeviceKey
 * as internal id, so lookups go by key, not by row; key 0 is the root. Column 0 holds the tick and
 * controls, columns 1 onward show list cells shifted by one, and the last column is the status.
 * The owner's notifications arrive through the subscription and become Qt's begin/end calls, while
 * cell changes are gathered per row and emitted on a zero-interval timer.
 */
#include "devices/gui/DeviceListModel.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "devices/TaskStatus.h"

#include <QColor>

#include <algorithm>

namespace quillon {
namespace {

QColor ColourOf(Rgb rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

constexpr Rgb kTextColour{68, 68, 68};

} // namespace

DeviceListModel::DeviceListModel(DeviceListOwner& owner, QObject* parent)
    : QAbstractItemModel(parent), m_owner(owner)
{
    m_flush.setSingleShot(true);
    m_flush.setInterval(0);
    connect(&m_flush, &QTimer::timeout, this, &DeviceListModel::FlushChanges);
    // Subscribing last means no notification can arrive before the flush timer is wired.
    m_subscription = m_owner.Subscribe(*this);
}

QModelIndex DeviceListModel::IndexOf(DeviceKey key, int column) const
{
    // A key not in the list gives row -1 and so an invalid index.
    const int row = List().PositionOf(key);
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, static_cast<quintptr>(key));
}

DeviceKey DeviceListModel::KeyOf(const QModelIndex& index)
{
    // An invalid index, the root, maps to key 0, which every lookup here treats as "no parent".
    return index.isValid() ? static_cast<DeviceKey>(index.internalId()) : 0;
}

QModelIndex DeviceListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 items have children, matching rowCount.
    if (row < 0 || column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0))
        return {};
    const DeviceKey parentKey = KeyOf(parent);
    // A parent key that has left the list yields no index before ChildrenOf is asked.
    if (parentKey && !List().Find(parentKey))
        return {};
    const std::vector<DeviceKey>& children = List().ChildrenOf(parentKey);
    if (static_cast<std::size_t>(row) >= children.size())
        return {};
    return createIndex(row, column, static_cast<quintptr>(children[row]));
}

QModelIndex DeviceListModel::parent(const QModelIndex& child) const
{
    const DeviceRecord* record = List().Find(KeyOf(child));
    // Rows whose parent is 0 are top-level and have the root as parent.
    if (!record || record->parent == 0)
        return {};
    return IndexOf(record->parent);
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const DeviceKey parentKey = KeyOf(parent);
    if (parentKey && !List().Find(parentKey))
        return 0;
    return static_cast<int>(List().ChildrenOf(parentKey).size());
}

int DeviceListModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(List().Columns().size());
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    const DeviceKey key = KeyOf(index);
    const DeviceRecord* record = List().Find(key);
    if (!record)
        return {};
    const int column = index.column();
    // The status column is always the last one of the set.
    const bool statusColumn = column == columnCount() - 1;
    switch (role) {
    case Qt::DisplayRole: {
        if (column == 0)
            return {};
        // Model column n reads list cell n-1; a missing cell shows as empty text.
        QString text = ToQString(List().CellText(key, column - 1).value_or(""));
        const auto upload = m_uploadPercent.find(key);
        // The percent is appended only while the status is Uploading and a report exists, e.g. the
        // status text followed by " 42 %".
        if (statusColumn && upload != m_uploadPercent.end() && record->statusId == TaskStatus::Uploading)
            text += QStringLiteral(" %1 %").arg(upload->second);
        return text;
    }
    case Qt::CheckStateRole:
        // Rows that are not devices show no tick box.
        if (column != 0 || !record->isDevice)
            return {};
        return record->ticked ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        // The status in its own colour; the rest of a blocked row greyed.
        if (statusColumn)
            return ColourOf(record->statusColour);
        return ColourOf(record->blocked ? kBlockedTextColour : kTextColour);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::ToolTipRole:
        // Details tips appear only on column 0, and only when the record has one.
        if (column != 0 || record->detailsTip.empty())
            return {};
        return ToQString(record->detailsTip);
    case KeyRole:
        return QVariant::fromValue(key);
    case IsDeviceRole:
        return record->isDevice;
    case BlockedRole:
        return record->blocked;
    case HasDetailsRole:
        return record->hasDetails;
    case DetailsButtonEnabledRole:
        return record->detailsButtonEnabled;
    case AddressButtonEnabledRole:
        return record->addressButtonEnabled;
    default:
        return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const ColumnSet& columns = List().Columns();
    if (orientation != Qt::Horizontal || section < 0 || static_cast<std::size_t>(section) >= columns.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // Section 0, the tick column, gets alignment but no text.
    if (role != Qt::DisplayRole || section == 0)
        return {};
    return ToQString(LoadUiString(columns[section].id));
}

Qt::ItemFlags DeviceListModel::flags(const QModelIndex& index) const
{
    const DeviceRecord* record = List().Find(KeyOf(index));
    if (!record)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Tells the view that non-device rows never expand, so it need not ask for their children.
    if (!record->isDevice)
        flags |= Qt::ItemNeverHasChildren;
    if (index.column() == 0 && record->isDevice && record->checkBoxEnabled)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool DeviceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only ticking a checkable cell is accepted. The model emits nothing itself; the repaint waits
    // for the owner's RowChanged.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    m_owner.SetTicked(KeyOf(index), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

void DeviceListModel::sort(int column, Qt::SortOrder order)
{
    // Column 0 does not sort; column n sorts by cell n-1.
    if (column >= 1 && column < columnCount())
        m_owner.SortRows(column - 1, order == Qt::AscendingOrder);
}

void DeviceListModel::ListAboutToBeReset()
{
    beginResetModel();
}

void DeviceListModel::ListReset()
{
    // Pending spans and percents are dropped with the reset, since their keys may be gone.
    m_changed.clear();
    m_uploadPercent.clear();
    endResetModel();
}

void DeviceListModel::RowsAboutToBeInserted(DeviceKey parent, int first, int last)
{
    // Parent key 0 means the root index.
    beginInsertRows(parent ? IndexOf(parent) : QModelIndex(), first, last);
}

void DeviceListModel::RowsInserted(DeviceKey, int, int)
{
    endInsertRows();
}

void DeviceListModel::RowsAboutToBeRemoved(DeviceKey parent, int first, int last)
{
    beginRemoveRows(parent ? IndexOf(parent) : QModelIndex(), first, last);
}

void DeviceListModel::RowsRemoved(DeviceKey, int, int)
{
    endRemoveRows();
}

void DeviceListModel::RowsAboutToBeMoved(DeviceKey parent, int first, int last, int destination)
{
    const QModelIndex parentIndex = parent ? IndexOf(parent) : QModelIndex();
    // beginMoveRows refuses a move Qt finds invalid, such as a destination inside the moved range;
    // m_moving keeps endMoveRows from running unpaired.
    m_moving = beginMoveRows(parentIndex, first, last, parentIndex, destination);
}

void DeviceListModel::RowsMoved(DeviceKey, int, int, int)
{
    if (m_moving)
        endMoveRows();
    m_moving = false;
}

void DeviceListModel::RowChanged(DeviceKey key, std::uint32_t parts)
{
    // Collects one column span per notification: Cell(c) covers model column c+1, Tick or Controls
    // column 0, and Blocked the whole row, since every cell's colour changes. E.g. Cell(1) with
    // Cell(4) gives columns 2 to 5.
    int first = columnCount(), last = -1;
    const auto cover = [&](int from, int to) {
        first = std::min(first, from);
        last = std::max(last, to);
    };
    for (int cell = 0; cell < columnCount() - 1; ++cell) {
        if (parts & RowPart::Cell(cell))
            cover(cell + 1, cell + 1);
    }
    if (parts & (RowPart::Tick | RowPart::Controls))
        cover(0, 0);
    if (parts & RowPart::Blocked)
        cover(0, columnCount() - 1);
    // A mask that names no known part marks nothing.
    if (last >= 0)
        MarkChanged(key, first, last);
}

void DeviceListModel::MarkChanged(DeviceKey key, int first, int last)
{
    // Widens a pending span rather than adding a second one, e.g. 2–3 then 5–5 gives 2–5.
    const auto [entry, added] = m_changed.try_emplace(key, first, last);
    if (!added)
        entry->second = {std::min(entry->second.first, first), std::max(entry->second.second, last)};
    // Many changes in one event-loop pass give a single dataChanged per row.
    if (!m_flush.isActive())
        m_flush.start();
}

void DeviceListModel::FlushChanges()
{
    std::map<DeviceKey, std::pair<int, int>> changed;
    // Swapped out first, so marks made while signals run go into a fresh map and restart the
    // single-shot timer.
    changed.swap(m_changed);
    for (const auto& [key, columns] : changed) {
        const QModelIndex first = IndexOf(key, columns.first);
        if (first.isValid()) // the row may have gone meanwhile
            emit dataChanged(first, IndexOf(key, std::min(columns.second, columnCount() - 1)));
    }
}

void DeviceListModel::LayoutAboutToBeChanged()
{
    emit layoutAboutToBeChanged();
    // Captured after the signal, when views have registered their persistent indexes; each still
    // holds its key.
    m_layoutIndexes = persistentIndexList();
}

void DeviceListModel::LayoutChanged()
{
    QModelIndexList moved;
    moved.reserve(m_layoutIndexes.size());
    for (const QModelIndex& old : m_layoutIndexes)
        moved.push_back(IndexOf(KeyOf(old), old.column()));
    changePersistentIndexList(m_layoutIndexes, moved);
    m_layoutIndexes.clear();
    emit layoutChanged();
}

void DeviceListModel::StatusShown(DeviceKey key, int statusId)
{
    // Any other status drops the percent, so nothing stale is appended later and the next upload's
    // first report always repaints.
    if (statusId != TaskStatus::Uploading)
        m_uploadPercent.erase(key);
}

void DeviceListModel::UploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total)
{
    // Sent is capped at total and the result rounds down, e.g. 512 of 2048 bytes gives 25; a total
    // of 0 counts as 100.
    const int percent = total ? static_cast<int>(std::min<std::uint64_t>(sent, total) * 100 / total) : 100;
    auto [entry, added] = m_uploadPercent.try_emplace(key, percent);
    // Repaints only when the whole-number percent changes.
    if (!added && entry->second == percent)
        return;
    entry->second = percent;
    const int status = columnCount() - 1;
    // Only the status cell is repainted.
    MarkChanged(key, status, status);
}

} // namespace quillon
