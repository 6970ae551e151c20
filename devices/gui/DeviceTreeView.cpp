/*
 * Turns mouse and key input on the device grid into tick, expand, address and refresh requests. A
 * left press is first hit-tested by PressControl against the row_geometry rectangles; when one is
 * hit, the caret is moved with m_controlPress set, so currentChanged does not also tick. Any other
 * caret move reaches currentChanged, which toggles a range with Shift or the new row with Ctrl.
 * SetExpandable keeps the view, its delegate and the expanded rows in step.
 */
#include "devices/gui/DeviceTreeView.h"

#include "controls/Skin.h"
#include "devices/DeviceListOwner.h"
#include "devices/gui/DeviceListModel.h"
#include "devices/gui/DeviceRowDelegate.h"
#include "devices/gui/RowGeometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quillon {

DeviceTreeView::DeviceTreeView(DeviceListOwner& owner, QWidget* parent)
    : QTreeView(parent), m_owner(owner), m_delegate(new DeviceRowDelegate(this))
{
    setFont(skin::DialogFont());
    setItemDelegate(m_delegate);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    // With no indentation and no root decoration, channel rows start at the same x as device rows,
    // so the fixed offsets in row_geometry hold for both.
    setIndentation(0);
    // Rows expand only through the glyph; the view's own expand handling stays off until
    // SetExpandable(true).
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ticks go through the owner, never through editing in the view.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAccessibleName(QStringLiteral("Devices"));
}

void DeviceTreeView::SetExpandable(bool expandable)
{
    m_expandable = expandable;
    m_delegate->SetExpandable(expandable);
    setItemsExpandable(expandable);
    // No glyph is drawn once expansion is off, so a row left expanded could not be closed again.
    if (!expandable)
        collapseAll();
}

int DeviceTreeView::VisibleRowCount() const
{
    if (!model())
        return 0;
    const int devices = model()->rowCount();
    int rows = devices;
    // Only device rows and their direct children are counted: 5 devices, one of them expanded with
    // 4 channels, give 9.
    if (m_expandable) {
        for (int row = 0; row < devices; ++row) {
            const QModelIndex device = model()->index(row, 0);
            if (isExpanded(device))
                rows += model()->rowCount(device);
        }
    }
    return rows;
}

void DeviceTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    viewport()->update(); // the caret row's colour moves with it
    // After a control press the press has already acted. An invalid current index ticks nothing.
    if (m_controlPress || !current.isValid())
        return;
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    const DeviceKey currentKey = DeviceListModel::KeyOf(current);
    // Shift wins when both Shift and Ctrl are held.
    if (modifiers & Qt::ShiftModifier)
        m_owner.ToggleRange(DeviceListModel::KeyOf(previous), currentKey);
    else if (modifiers & Qt::ControlModifier)
        m_owner.ToggleTick(currentKey);
}

bool DeviceTreeView::PressControl(const QModelIndex& index, const QPoint& position)
{
    // The controls are measured from the left edge of column 0, so the hit test uses that column's
    // rectangle whichever column was clicked.
    const QModelIndex first = index.siblingAtColumn(0);
    const QRect row = visualRect(first);
    const DeviceKey key = DeviceListModel::KeyOf(index);
    if (m_expandable && model()->hasChildren(first) && row_geometry::ExpandGlyph(row).contains(position)) {
        setExpanded(first, !isExpanded(first));
        return true;
    }
    if (first.data(DeviceListModel::IsDeviceRole).toBool() && row_geometry::CheckBox(row).contains(position)) {
        if (first.flags() & Qt::ItemIsUserCheckable)
            m_owner.ToggleTick(key);
        // A disabled box still counts as a hit, so the press never falls through to the view's own
        // press handling.
        return true;
    }
    if (first.data(DeviceListModel::IsDeviceRole).toBool() && row_geometry::AddressLink(row).contains(position)) {
        if (first.data(DeviceListModel::AddressButtonEnabledRole).toBool())
            emit AddressClicked(index.siblingAtColumn(1).data().toString());
        return true;
    }
    return false;
}

void DeviceTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() == Qt::LeftButton && index.isValid() && PressControl(index, position)) {
        m_controlPress = true;
        // The flag is set only around this call, so the currentChanged it triggers does not tick
        // the row as well.
        setCurrentIndex(index);
        m_controlPress = false;
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void DeviceTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    // The second press of a double click on a control counts as another press of it.
    if (index.isValid() && PressControl(index, position)) {
        event->accept();
        return;
    }
    // A double click away from any control ticks only on the caret row, where the first press has
    // normally just moved the caret. The event is accepted either way, so the base class never
    // handles the double click.
    if (index.isValid() && currentIndex().isValid() &&
        DeviceListModel::KeyOf(index) == DeviceListModel::KeyOf(currentIndex()))
        m_owner.ToggleTick(DeviceListModel::KeyOf(index));
    event->accept();
}

void DeviceTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        // The key is consumed, so the base view never sees F5.
        emit RefreshRequested();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        // The keyboard's way to tick the caret row, as a double click does.
        m_owner.ToggleTick(DeviceListModel::KeyOf(currentIndex()));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace quillon
