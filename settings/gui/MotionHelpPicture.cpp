#include "settings/gui/MotionHelpPicture.h"

#include "controls/Skin.h"

namespace quillon {
namespace {

const QColor kImage{52, 66, 82};
const QColor kWindow{80, 162, 216};
const QColor kCorner{255, 196, 64};

void DrawCorner(QPainter& painter, const QPointF& at, const QString& label, bool labelBelow)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCorner);
    painter.drawEllipse(at, 4, 4);
    painter.setPen(Qt::white);
    const QRectF text =
        labelBelow ? QRectF(at.x() - 80, at.y() + 6, 160, 18) : QRectF(at.x() - 80, at.y() - 24, 160, 18);
    painter.drawText(text, Qt::AlignCenter, label);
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
    const QRectF image = rect.adjusted(0, 0, 0, -28);
    painter.fillRect(image, kImage);
    painter.setPen(QPen(QColor(133, 133, 133), 1));
    painter.drawRect(image.adjusted(0.5, 0.5, -0.5, -0.5));
    DrawCorner(painter, image.topLeft() + QPointF(6, 6), QStringLiteral("0, 0"), true);
    DrawCorner(painter, image.bottomRight() - QPointF(6, 6), QStringLiteral("width - 1, height - 1"), false);

    // A typed window: start corner top left, end corner bottom right.
    const QRectF window(image.left() + image.width() * 0.3, image.top() + image.height() * 0.28,
                        image.width() * 0.42, image.height() * 0.42);
    QColor fill = kWindow;
    fill.setAlpha(70);
    painter.fillRect(window, fill);
    painter.setPen(QPen(kWindow, 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(window);
    painter.setPen(Qt::white);
    painter.drawText(window, Qt::AlignCenter, QStringLiteral("1"));
    DrawCorner(painter, window.topLeft(), QStringLiteral("start X, start Y"), false);
    DrawCorner(painter, window.bottomRight(), QStringLiteral("end X, end Y"), true);

    // The rule under the picture.
    painter.setPen(skin::kText);
    painter.drawText(
        QRectF(rect.left(), image.bottom() + 6, rect.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("start X X start Y @ end X X end Y,  (end X - start X) + (end Y - start Y) >= 32"));
    painter.restore();
}

} // namespace quillon
