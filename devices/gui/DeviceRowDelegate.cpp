/*
 * Draws each cell of the device grid from the model's roles. paint colours the caret row, then
 * picks a painter by column: the first column's controls, the address link on device rows, or
 * centred elided text for every other cell. It finishes every cell with its grid lines. Controls
 * and the link are placed with row_geometry, the same rectangles DeviceTreeView hit-tests on a
 * press, so what is drawn and what is clickable stay aligned. sizeHint gives every row the one
 * shared height.
 */
#include "devices/gui/DeviceRowDelegate.h"

#include "controls/Skin.h"
#include "controls/SkinPictures.h"
#include "devices/gui/DeviceListModel.h"
#include "devices/gui/RowGeometry.h"

#include <QPainter>
#include <QTreeView>

namespace quillon {

void DeviceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    const auto* view = qobject_cast<const QTreeView*>(option.widget);
    // Row keys are compared rather than indexes, because the view's current index is a single cell
    // and every column of the caret row must take the caret colour.
    const bool caretRow = view && view->currentIndex().isValid() &&
                          DeviceListModel::KeyOf(view->currentIndex()) == DeviceListModel::KeyOf(index);
    // The save and restore keep the font and pen set in each branch from leaking into the next
    // cell painted.
    painter->save();
    painter->fillRect(cell, caretRow ? skin::kCaretRow : skin::kControlSurface);
    if (index.column() == 0) {
        // Only the view knows the expanded state, so it is read there; without a tree view the
        // glyph is drawn collapsed.
        PaintControls(painter, cell, index, view && view->isExpanded(index));
    } else if (index.column() == 1 && index.data(DeviceListModel::IsDeviceRole).toBool()) {
        PaintAddressLink(painter, cell, index);
    } else {
        painter->setFont(option.font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        // A 3 pixel inset on each side keeps the text off the grid lines, and elision uses the
        // inset width: a 100 pixel cell elides its text at 94 pixels.
        const QRect text = cell.adjusted(3, 0, -3, 0);
        painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }
    // Only the right and bottom edges are drawn, because each left and top edge is a neighbour's
    // right or bottom, so no line is drawn twice.
    painter->setPen(skin::kGridLine);
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->restore();
}

void DeviceRowDelegate::PaintControls(QPainter* painter, const QRect& cell, const QModelIndex& index,
                                      bool expanded) const
{
    if (m_expandable && index.model()->hasChildren(index))
        skin::DrawExpandGlyph(*painter, row_geometry::ExpandGlyph(cell), expanded);
    if (index.data(DeviceListModel::IsDeviceRole).toBool()) {
        // The same checkable flag that DeviceTreeView tests before it toggles a tick decides
        // whether the box looks disabled.
        const bool enabled = index.flags() & Qt::ItemIsUserCheckable;
        skin::DrawTickBox(*painter, row_geometry::CheckBox(cell), index.data(Qt::CheckStateRole) == Qt::Checked,
                          enabled ? skin::FaceState::Normal : skin::FaceState::Disabled);
    }
    if (index.data(DeviceListModel::HasDetailsRole).toBool())
        skin::DrawDetailsButton(*painter, row_geometry::DetailsButton(cell),
                                index.data(DeviceListModel::DetailsButtonEnabledRole).toBool());
}

void DeviceRowDelegate::PaintAddressLink(QPainter* painter, const QRect& cell, const QModelIndex& index) const
{
    const bool enabled = index.data(DeviceListModel::AddressButtonEnabledRole).toBool();
    QFont font = painter->font();
    // The underline is set only when the link is enabled, so a disabled address shows as plain
    // grey text.
    font.setUnderline(enabled);
    painter->setFont(font);
    painter->setPen(enabled ? skin::kHoverText : skin::kDisabledText);
    const QRect text = cell.adjusted(1, 1, -1, 0);
    painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
}

QSize DeviceRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A width of 0 leaves column widths to the header, and every row gets the same fixed height.
    return {0, row_geometry::kRowHeight};
}

} // namespace quillon
