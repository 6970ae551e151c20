#pragma once
// The device grid: the header, the rows and, right under the last row, the panel the main
// window puts there (the add/remove panel). Columns take the widths of the search mode's
// column set, the last one stretched to the grid's right edge; a user's resize goes to the
// list. The rows area grows with the rows until the grid is full, then scrolls.
#include <QTimer>
#include <QWidget>

namespace quillon {

class DeviceListModel;
class DeviceListOwner;
class DeviceTreeView;
class GridHeader;

class DeviceGrid final : public QWidget
{
    Q_OBJECT
public:
    DeviceGrid(DeviceListOwner& owner, QWidget* parent = nullptr);

    void SetPanel(QWidget* panel);
    DeviceTreeView* Tree() const { return m_tree; }
    DeviceListModel* Model() const { return m_model; }
    GridHeader* Header() const { return m_header; }

signals:
    void AddressClicked(const QString& address);
    void RefreshRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // After a search start: the mode's columns, widths and header state.
    void ApplyColumnSet();
    void Relayout();

    DeviceListOwner& m_owner;
    DeviceListModel* m_model;
    DeviceTreeView* m_tree;
    GridHeader* m_header;
    QWidget* m_panel = nullptr;
    QTimer m_relayout;
};

} // namespace quillon
