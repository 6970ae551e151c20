#pragma once
// Paints the grid's rows: the caret row's blue, the expand glyph, the check box and the
// details button in the first column, the address as a link on device rows, every other
// cell centred on one line and cut with an ellipsis, in grey for a blocked row and the
// status in its own colour, with grid lines. Painting only: the view handles the clicks.
#include <QStyledItemDelegate>

namespace quillon {

class DeviceRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether the rows with children show their expand glyph (Advanced Search only).
    void SetExpandable(bool expandable) { m_expandable = expandable; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void PaintControls(QPainter* painter, const QRect& cell, const QModelIndex& index, bool expanded) const;
    void PaintAddressLink(QPainter* painter, const QRect& cell, const QModelIndex& index) const;

    bool m_expandable = false;
};

} // namespace quillon
