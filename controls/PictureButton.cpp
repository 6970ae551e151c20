/*
 * A focusable button drawn entirely by a caller-supplied picture, whose accessible name is also
 * its tooltip. Enter and leave events track hover so the highlight repaints.
 */
#include "controls/PictureButton.h"

#include "controls/Skin.h"

#include <QPainter>

namespace quillon {

PictureButton::PictureButton(Painter picture, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), m_picture(std::move(picture))
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A rounded highlight shows under hover, focus or press, and turns bluer while the button is
    // pressed.
    if (m_hover || hasFocus() || isDown()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? QColor(170, 200, 230, 160) : QColor(255, 255, 255, 140));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    // The picture fills a centred square 12 pixels smaller than the shorter side; a 40 by 30
    // button draws an 18-pixel square at (11, 6).
    const qreal side = std::min(width(), height()) - 12;
    m_picture(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quillon
