#pragma once
// The device list as an item model: a view of DeviceListOwner, never a copy. Each of the
// owner's events is forwarded as the matching model signal; indexes carry the row's key as
// internal id (keys are never handed out twice), and texts and colours are derived from the
// row's state when asked for, so a language change only needs the rows to be told.
#include "devices/DeviceListOwner.h"

#include <QAbstractItemModel>
#include <QTimer>

#include <map>
#include <utility>

namespace quillon {

class DeviceListModel final : public QAbstractItemModel, private DeviceListObserver
{
    Q_OBJECT

public:
    // What delegates read beside the standard roles.
    enum Role
    {
        KeyRole = Qt::UserRole + 1,
        IsDeviceRole,
        BlockedRole,
        HasDetailsRole,
        DetailsButtonEnabledRole,
        AddressButtonEnabledRole,
    };

    explicit DeviceListModel(DeviceListOwner& owner, QObject* parent = nullptr);

    // The index of a row by its key (invalid for a key that has no row).
    QModelIndex IndexOf(DeviceKey key, int column = 0) const;
    static DeviceKey KeyOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check box of column 0 ticks the device through the owner.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Column c >= 1 sorts by cell c - 1 in the owner.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // DeviceListObserver
    void ListAboutToBeReset() override;
    void ListReset() override;
    void RowsAboutToBeInserted(DeviceKey parent, int first, int last) override;
    void RowsInserted(DeviceKey parent, int first, int last) override;
    void RowsAboutToBeRemoved(DeviceKey parent, int first, int last) override;
    void RowsRemoved(DeviceKey parent, int first, int last) override;
    void RowsAboutToBeMoved(DeviceKey parent, int first, int last, int destination) override;
    void RowsMoved(DeviceKey parent, int first, int last, int destination) override;
    void RowChanged(DeviceKey key, std::uint32_t parts) override;
    void LayoutAboutToBeChanged() override;
    void LayoutChanged() override;
    void StatusShown(DeviceKey key, int statusId) override;
    void UploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total) override;
    // Marks cells of a row changed until the next flush.
    void MarkChanged(DeviceKey key, int first, int last);

    // Emits the changes gathered during one pass of the event loop, one signal per row.
    void FlushChanges();

    const DeviceList& List() const { return m_owner.List(); }

    DeviceListOwner& m_owner;
    // Changed rows and their first and last changed column, until the next flush.
    std::map<DeviceKey, std::pair<int, int>> m_changed;
    QTimer m_flush;
    // The uploads under way: each row's whole percent, shown beside its "Uploading" status.
    std::map<DeviceKey, int> m_uploadPercent;
    bool m_moving = false;
    QModelIndexList m_layoutIndexes;
    DeviceListSubscription m_subscription;
};

} // namespace quillon
