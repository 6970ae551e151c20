#pragma once
// The picture of the motion help box: a video image with a typed motion window, its start
// corner and its end corner, and the corners of the full image size.
#include <QPainter>
#include <QRectF>
#include <QSize>

namespace quillon {

QSize MotionHelpPictureSize();
void DrawMotionHelpPicture(QPainter& painter, const QRectF& rect);

} // namespace quillon
