/*
 * A combo box that keeps QComboBox's list and selection behaviour but paints its closed face
 * itself: surface, frame, arrow and the elided current text. Hover is tracked only to light the
 * arrow, and only the pop-up list is styled by a style sheet.
 */
#include "controls/SkinComboBox.h"

#include "controls/Skin.h"
#include "controls/SkinPictures.h"

#include <QAbstractItemView>
#include <QPainter>

namespace quillon {

SkinComboBox::SkinComboBox(QWidget* parent) : QComboBox(parent)
{
    setFont(skin::DialogFont());
    setCursor(Qt::PointingHandCursor);
    view()->setStyleSheet(QStringLiteral("QAbstractItemView { background: rgb(232,232,232); color: rgb(68,68,68);"
                                         " selection-background-color: rgb(80,162,216); selection-color: white;"
                                         " border: 1px solid rgb(133,133,133); outline: 0; }"));
}

void SkinComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    // Disabled boxes get a light grey surface, and focus colours the frame blue.
    painter.fillRect(area, isEnabled() ? skin::kControlSurface : QColor(244, 244, 244));
    painter.setPen(hasFocus() ? skin::kHoverText : QColor(160, 174, 188));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // The arrow is a square of the height less 6, placed 3 pixels from the top and right. At 200
    // by 24 it is 18 wide at x 179, and the text gets 200 − 5 − 26 = 169 pixels before eliding.
    const int arrow = height() - 6;
    skin::DrawComboArrow(painter, QRectF(width() - arrow - 3, 3, arrow, arrow), m_hover && isEnabled());
    painter.setPen(isEnabled() ? skin::kText : skin::kDisabledText);
    const QRect textArea = area.adjusted(5, 0, -arrow - 8, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, textArea.width()));
}

void SkinComboBox::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QComboBox::enterEvent(event);
}

void SkinComboBox::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QComboBox::leaveEvent(event);
}

} // namespace quillon
