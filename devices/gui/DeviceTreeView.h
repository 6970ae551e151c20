#pragma once
// The rows of the grid. Ticking follows the list's rules: a click on a check box, a double
// click on the caret row, Ctrl toggling the row the caret moves to, Shift toggling the
// range from the previous row. A click on an address link asks for the device's web page;
// F5 asks for a new search. Rows expand only in Advanced Search.
#include "devices/DeviceRecord.h"

#include <QTreeView>

namespace quillon {

class DeviceListOwner;
class DeviceRowDelegate;

class DeviceTreeView final : public QTreeView
{
    Q_OBJECT
public:
    DeviceTreeView(DeviceListOwner& owner, QWidget* parent = nullptr);

    void SetExpandable(bool expandable);
    // The rows a user can see without scrolling: the device rows and the channel rows of
    // expanded devices.
    int VisibleRowCount() const;

signals:
    void AddressClicked(const QString& address);
    void RefreshRequested();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A press on one of a row's controls; true when it was one.
    bool PressControl(const QModelIndex& index, const QPoint& position);

    DeviceListOwner& m_owner;
    DeviceRowDelegate* m_delegate;
    bool m_expandable = false;
    // Set while a press on a control moves the caret, so the move does not tick as well.
    bool m_controlPress = false;
};

} // namespace quillon
