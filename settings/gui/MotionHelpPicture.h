#pragma once
// The picture of the motion help box: a video image with a typed motion window, its start
// corner (start X, start Y) and its end corner (end X, end Y), and the full image beside it.
#include <QPainter>
#include <QRectF>
#include <QSize>

namespace quillon {

QSize MotionHelpPictureSize();
void DrawMotionHelpPicture(QPainter& painter, const QRectF& rect);

} // namespace quillon
