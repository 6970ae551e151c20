/*
 * Paints the skin's pictures with QPainter paths. These are button and tab faces with a vertical
 * gradient, tick boxes, radio marks, glyphs, the combo arrow, header faces, the wait spinner, and
 * the application picture that AppIcon renders at several sizes. The faces share ButtonColours and
 * FillFace. Most functions save and restore the painter around antialiased drawing, so callers get
 * their pen, brush and hints back.
 */
#include "controls/SkinPictures.h"

#include "controls/Skin.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace quillon::skin {
namespace {

// top and bottom are the ends of the face gradient; border is the 1-pixel outline.
struct FaceColours
{
    QColor top, bottom, border;
};

FaceColours ButtonColours(FaceState state)
{
    switch (state) {
    case FaceState::Hover: return {{250, 252, 255}, {214, 232, 248}, {110, 160, 210}};
    case FaceState::Pressed: return {{190, 214, 236}, {214, 230, 244}, {70, 130, 190}};
    case FaceState::Disabled: return {{244, 244, 244}, {232, 232, 232}, {200, 200, 200}};
    case FaceState::Normal: break;
    }
    return {{255, 255, 255}, {224, 231, 238}, {160, 174, 188}};
}

QPainterPath SegmentPath(const QRectF& rect, BarSegment segment, qreal radius)
{
    QPainterPath path;
    // A segment keeps rounded corners only on its outer sides.
    const bool roundLeft = segment == BarSegment::Single || segment == BarSegment::Left;
    const bool roundRight = segment == BarSegment::Single || segment == BarSegment::Right;
    // The rounded rectangle is united with a plain half on each joined side, which squares those
    // corners. A Left segment is rounded on the left only, and a Middle one is a plain rectangle.
    path.addRoundedRect(rect, radius, radius);
    QPainterPath square;
    if (!roundLeft)
        square.addRect(QRectF(rect.left(), rect.top(), rect.width() / 2, rect.height()));
    if (!roundRight)
        square.addRect(QRectF(rect.center().x(), rect.top(), rect.width() / 2, rect.height()));
    return path.united(square);
}

void FillFace(QPainter& painter, const QPainterPath& path, const QRectF& rect, const FaceColours& colours)
{
    // The gradient spans the face rectangle rather than the path, so joined segments of equal
    // height shade alike.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, colours.top);
    gradient.setColorAt(1, colours.bottom);
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(gradient);
    painter.drawPath(path);
}

} // namespace

void DrawButtonFace(QPainter& painter, const QRectF& rect, FaceState state, BarSegment segment)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel insets put the 1-pixel border on pixel centres, so it stays sharp under
    // antialiasing.
    const QRectF face = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    FillFace(painter, SegmentPath(face, segment, 4), face, ButtonColours(state));
    painter.restore();
}

void DrawTabFace(QPainter& painter, const QRectF& rect, FaceState state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The face reaches 3 pixels below the widget and the clip cuts it off, so only the top corners
    // show rounded and the bottom is open.
    const QRectF face = rect.adjusted(0.5, 0.5, -0.5, 3);
    QPainterPath path;
    path.addRoundedRect(face, 4, 4);
    FaceColours colours = ButtonColours(state);
    // A pressed tab is plain white with the normal border.
    if (state == FaceState::Pressed)
        colours = {{255, 255, 255}, {255, 255, 255}, {160, 174, 188}};
    painter.setClipRect(rect);
    FillFace(painter, path, face, colours);
    painter.restore();
}

void DrawTickBox(QPainter& painter, const QRectF& rect, bool ticked, FaceState state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const bool disabled = state == FaceState::Disabled;
    // Hover lights the border blue; disabled greys the border, the fill and the tick.
    painter.setPen(QPen(disabled ? QColor(200, 200, 200) : state == FaceState::Hover ? kHoverText : QColor(130, 140, 150), 1));
    painter.setBrush(disabled ? QColor(240, 240, 240) : QColor(255, 255, 255));
    painter.drawRoundedRect(box, 2, 2);
    if (ticked) {
        QPainterPath tick;
        // The tick's three points are fractions of the box, and its pen is 16% of the box width,
        // about 2 pixels in a 14-pixel mark.
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
        tick.lineTo(box.left() + box.width() * 0.80, box.top() + box.height() * 0.28);
        painter.setPen(QPen(disabled ? kDisabledText : QColor(30, 120, 200), box.width() * 0.16, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}

void DrawRadioMark(QPainter& painter, const QRectF& rect, bool checked, FaceState state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const bool disabled = state == FaceState::Disabled;
    painter.setPen(QPen(disabled ? QColor(200, 200, 200) : state == FaceState::Hover ? kHoverText : QColor(130, 140, 150), 1));
    painter.setBrush(disabled ? QColor(240, 240, 240) : QColor(255, 255, 255));
    painter.drawEllipse(ring);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disabled ? kDisabledText : QColor(30, 120, 200));
        // The inner dot is inset 28% on each side, so its diameter is 44% of the ring.
        const qreal inset = ring.width() * 0.28;
        painter.drawEllipse(ring.adjusted(inset, inset, -inset, -inset));
    }
    painter.restore();
}

void DrawExpandGlyph(QPainter& painter, const QRectF& rect, bool expanded)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(130, 140, 150), 1));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(box);
    painter.setPen(QPen(kText, 1.2));
    const QPointF c = box.center();
    const qreal arm = box.width() * 0.28;
    painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    // The glyph is a plus while collapsed and a minus once expanded.
    if (!expanded)
        painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    painter.restore();
}

void DrawDetailsButton(QPainter& painter, const QRectF& rect, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? QColor(50, 130, 200) : QColor(200, 200, 200));
    painter.drawEllipse(circle);
    // An "i": a dot and a stem.
    painter.setBrush(QColor(255, 255, 255));
    const qreal w = circle.width();
    // The dot's radius and the stem's width and height scale with the circle.
    painter.drawEllipse(QPointF(circle.center().x(), circle.top() + w * 0.27), w * 0.08, w * 0.08);
    painter.drawRoundedRect(QRectF(circle.center().x() - w * 0.07, circle.top() + w * 0.42, w * 0.14, w * 0.36),
                            w * 0.05, w * 0.05);
    painter.restore();
}

void DrawComboArrow(QPainter& painter, const QRectF& rect, bool hover)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover ? QColor(80, 162, 216) : QColor(150, 164, 178));
    painter.drawRoundedRect(rect, 2, 2);
    QPainterPath arrow;
    const QPointF c = rect.center();
    // The downward triangle's half-width is 22% of the rectangle's width.
    const qreal a = rect.width() * 0.22;
    arrow.moveTo(c.x() - a, c.y() - a * 0.5);
    arrow.lineTo(c.x() + a, c.y() - a * 0.5);
    arrow.lineTo(c.x(), c.y() + a * 0.6);
    arrow.closeSubpath();
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(arrow);
    painter.restore();
}

void DrawHeaderFace(QPainter& painter, const QRectF& rect, FaceState state)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    switch (state) {
    case FaceState::Hover:
        gradient.setColorAt(0, QColor(120, 170, 216));
        gradient.setColorAt(1, QColor(70, 128, 184));
        break;
    case FaceState::Pressed:
        gradient.setColorAt(0, QColor(60, 110, 160));
        gradient.setColorAt(1, QColor(84, 134, 184));
        break;
    // Normal and Disabled share the steel-blue gradient. This function paints with fillRect only,
    // so it leaves the painter's pen and brush as they were without saving them.
    default:
        gradient.setColorAt(0, QColor(110, 136, 164));
        gradient.setColorAt(1, QColor(76, 100, 128));
    }
    painter.fillRect(rect, gradient);
}

void DrawWaitFrame(QPainter& painter, const QRectF& rect, int frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF c = rect.center();
    const qreal radius = rect.width() * 0.38;
    const qreal dot = rect.width() * 0.09;
    // The dots sit evenly on a circle whose radius is 38% of the width. The first dot is at the
    // top and the rest go clockwise, since x uses the sine and y minus the cosine.
    for (int i = 0; i < kWaitFrames; ++i) {
        const double angle = 2 * M_PI * i / kWaitFrames;
        // The dot of the current frame is darkest; the ones behind it fade.
        const int age = (frame - i + kWaitFrames) % kWaitFrames;
        QColor colour(20, 96, 178);
        colour.setAlphaF(1.0 - 0.075 * age);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(c.x() + radius * std::sin(angle), c.y() - radius * std::cos(angle)), dot, dot);
    }
    painter.restore();
}

void DrawAppPicture(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(rect.width(), rect.height());
    // Drawing happens in a centred square of the shorter side, so a wide rectangle keeps the
    // picture's proportions.
    const QRectF r(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
    // A camera body with a lens, and three arcs of a network search.
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(46, 120, 196));
    body.setColorAt(1, QColor(20, 76, 140));
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(r.left() + s * 0.06, r.top() + s * 0.06, s * 0.88, s * 0.88), s * 0.18, s * 0.18);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QPointF(r.left() + s * 0.40, r.top() + s * 0.58), s * 0.22, s * 0.22);
    painter.setBrush(QColor(30, 40, 56));
    painter.drawEllipse(QPointF(r.left() + s * 0.40, r.top() + s * 0.58), s * 0.13, s * 0.13);
    painter.setBrush(QColor(140, 200, 255));
    painter.drawEllipse(QPointF(r.left() + s * 0.36, r.top() + s * 0.54), s * 0.04, s * 0.04);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255), s * 0.05, Qt::SolidLine, Qt::RoundCap));
    // Two arcs of radius 0.2 and 0.3 of the side are drawn around one point. Each is a quarter
    // circle from 0 to 90 degrees, which Qt counts in sixteenths.
    for (int i = 1; i <= 2; ++i) {
        const qreal a = s * (0.10 + 0.10 * i);
        painter.drawArc(QRectF(r.left() + s * 0.72 - a, r.top() + s * 0.30 - a, 2 * a, 2 * a), 0, 90 * 16);
    }
    painter.restore();
}

QIcon AppIcon()
{
    QIcon icon;
    // Each size is drawn afresh on a transparent pixmap, and the painter is ended before the
    // pixmap is added to the icon.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        DrawAppPicture(painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quillon::skin
