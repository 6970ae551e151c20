#pragma once
// The pictures of the skin, drawn as vectors so they stay crisp at any device-pixel ratio:
// button faces by state, tick boxes, the expand glyphs, the details button, the combo
// arrow, the header faces, the wait animation and the application icon.
#include <QIcon>
#include <QPainter>
#include <QRectF>

namespace quillon::skin {

enum class FaceState { Normal, Hover, Pressed, Disabled };
// Where a button sits in a joined bar: only the ends are rounded.
enum class BarSegment { Single, Left, Middle, Right };

void DrawButtonFace(QPainter& painter, const QRectF& rect, FaceState state, BarSegment segment = BarSegment::Single);
void DrawTabFace(QPainter& painter, const QRectF& rect, FaceState state);
void DrawTickBox(QPainter& painter, const QRectF& rect, bool ticked, FaceState state);
void DrawRadioMark(QPainter& painter, const QRectF& rect, bool checked, FaceState state);
void DrawExpandGlyph(QPainter& painter, const QRectF& rect, bool expanded);
void DrawDetailsButton(QPainter& painter, const QRectF& rect, bool enabled);
void DrawComboArrow(QPainter& painter, const QRectF& rect, bool hover);
void DrawHeaderFace(QPainter& painter, const QRectF& rect, FaceState state);
// One of kWaitFrames frames of the wait animation, a ring of dots turning.
inline constexpr int kWaitFrames = 12;
void DrawWaitFrame(QPainter& painter, const QRectF& rect, int frame);
void DrawAppPicture(QPainter& painter, const QRectF& rect);
QIcon AppIcon();

} // namespace quillon::skin
