#include "settings/gui/MotionHelpPicture.h"

#include "controls/Skin.h"

namespace quillon {
namespace {

const QColor kImage{52, 66, 82};
const QColor kWindow{80, 162, 216};
const QColor kCorner{255, 196, 64};

// A corner's dot with its label placed inside the picture: `align` says which side of the
// dot the label takes.
void DrawCorner(QPainter& painter, const QPointF& at, const QString& label, Qt::Alignment align)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCorner);
    painter.drawEllipse(at, 4, 4);
    painter.setPen(Qt::white);
    const QSizeF size(150, 18);
    const qreal x = align & Qt::AlignLeft ? at.x() + 8 : at.x() - 8 - size.width();
    const qreal y = align & Qt::AlignTop ? at.y() + 4 : at.y() - 4 - size.height();
    painter.drawText(QRectF(QPointF(x, y), size),
                     (align & Qt::AlignLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, label);
}

} // namespace

QSize MotionHelpPictureSize()
{
    return {480, 338};
}

void DrawMotionHelpPicture(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(skin::DialogFont());
    // The video image, with its own corners: the full image size.
    painter.fillRect(rect, kImage);
    painter.setPen(QPen(QColor(133, 133, 133), 1));
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    DrawCorner(painter, rect.topLeft() + QPointF(8, 8), QStringLiteral("(0, 0)"),
               Qt::AlignLeft | Qt::AlignTop);
    DrawCorner(painter, rect.bottomRight() - QPointF(8, 8), QStringLiteral("(W - 1, H - 1)"),
               Qt::AlignRight | Qt::AlignBottom);

    // A typed window: its start corner top left, its end corner bottom right.
    const QRectF window(rect.left() + rect.width() * 0.3, rect.top() + rect.height() * 0.28,
                        rect.width() * 0.42, rect.height() * 0.42);
    QColor fill = kWindow;
    fill.setAlpha(70);
    painter.fillRect(window, fill);
    painter.setPen(QPen(kWindow, 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(window);
    painter.setPen(Qt::white);
    painter.drawText(window, Qt::AlignCenter, QStringLiteral("1"));
    DrawCorner(painter, window.topLeft(), QStringLiteral("(start X, start Y)"),
               Qt::AlignRight | Qt::AlignBottom);
    DrawCorner(painter, window.bottomRight(), QStringLiteral("(end X, end Y)"), Qt::AlignLeft | Qt::AlignTop);
    painter.restore();
}

} // namespace quillon
