/*
 * One class draws four kinds of button. Reskin loads the caption from the catalogue and resizes to
 * sizeHint, which depends on the kind. Configure changes the push size and bar segment, so it
 * reskins too. paintEvent picks a face state from enabled, pressed, checked, hover and focus,
 * draws the face or mark for the kind, then draws the caption in that state's colour.
 */
#include "controls/SkinButton.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/Skin.h"

#include <QFontMetrics>
#include <QPainter>

namespace quillon {
namespace {

constexpr int kMarkSize = 14;
constexpr int kMarkGap = 6;

} // namespace

SkinButton::SkinButton(int controlId, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_controlId(controlId), m_kind(kind)
{
    setFont(skin::DialogFont());
    setCursor(Qt::PointingHandCursor);
    // Radio, check and tab buttons toggle. With auto-exclusivity off, radios unchecking each other
    // is left to SkinDialog's group rule.
    setCheckable(kind != Kind::Push);
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    Reskin();
}

void SkinButton::Configure(int width, int height, skin::BarSegment segment)
{
    m_width = width;
    m_height = height;
    m_segment = segment;
    Reskin();
}

void SkinButton::Reskin()
{
    // A control id of 0 or less keeps whatever caption was already set. The accessible name turns
    // the caption's line breaks into spaces.
    if (m_controlId > 0) {
        const QString caption = ToQString(LoadUiString(m_controlId));
        setText(caption);
        setAccessibleName(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    resize(sizeHint());
    update();
}

QSize SkinButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // An empty caption is measured as a space so the height stays one line.
    const QSize text = metrics.size(0, this->text().isEmpty() ? QStringLiteral(" ") : this->text());
    switch (m_kind) {
    case Kind::Radio:
    // A check button with a 50 by 16 caption and the default height 26 takes 14 + 6 + 50 + 2 = 72
    // by 26. A push button ignores the caption and keeps its configured size.
    case Kind::Check: return {kMarkSize + kMarkGap + text.width() + 2, std::max(text.height(), m_height)};
    case Kind::Tab: return {text.width() + 30, m_height};
    case Kind::Push: break;
    }
    return {m_width, m_height};
}

skin::FaceState SkinButton::State() const
{
    if (!isEnabled())
        return skin::FaceState::Disabled;
    // Checked counts as pressed, so a selected tab or a checked button keeps its pressed look.
    if (isDown() || isChecked())
        return skin::FaceState::Pressed;
    if (m_hover || hasFocus())
        return skin::FaceState::Hover;
    return skin::FaceState::Normal;
}

QColor SkinButton::TextColour(skin::FaceState state) const
{
    switch (state) {
    case skin::FaceState::Disabled: return skin::kDisabledText;
    case skin::FaceState::Pressed: return skin::kButtonText;
    case skin::FaceState::Hover: return skin::kHoverText;
    case skin::FaceState::Normal: break;
    }
    return skin::kButtonText;
}

void SkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const skin::FaceState state = State();
    const QRectF area = rect();
    QRectF textArea = area;
    switch (m_kind) {
    case Kind::Push: skin::DrawButtonFace(painter, area, state, m_segment); break;
    case Kind::Tab: skin::DrawTabFace(painter, area, state); break;
    case Kind::Radio:
    case Kind::Check: {
        const QRectF mark(0, (height() - kMarkSize) / 2.0, kMarkSize, kMarkSize);
        // The mark shows the checked state; its face shows hover and disabled only.
        const skin::FaceState markState = state == skin::FaceState::Pressed ? skin::FaceState::Normal : state;
        if (m_kind == Kind::Radio)
            skin::DrawRadioMark(painter, mark, isChecked(), markState);
        else
            skin::DrawTickBox(painter, mark, isChecked(), markState);
        // The caption starts right of the mark, 20 pixels in.
        textArea.setLeft(kMarkSize + kMarkGap);
        break;
    }
    }
    painter.setPen(TextColour(state));
    painter.setFont(font());
    const bool multiLine = text().contains(QLatin1Char('\n'));
    int flags = 0; // "&" is a character of captions such as "Save&Reboot", never a mnemonic
    if (m_kind == Kind::Radio || m_kind == Kind::Check)
        flags |= Qt::AlignLeft | Qt::AlignVCenter;
    else if (multiLine)
        flags |= Qt::AlignLeft | Qt::AlignTop;
    else
        flags |= Qt::AlignCenter;
    painter.drawText(textArea, flags, text());
}

void SkinButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quillon
