/*
 * A horizontal header painted with the skin that keeps its own tick-all, sort and hover state.
 * Clicks arrive through sectionClicked at SectionClicked, which flips the tick-all box or works
 * out the next sort direction and emits a signal for the grid to act on. Reset must follow any
 * change of the column set, so the stored state and the resize modes fit the new sections. Mouse
 * move and leave events track the hovered section, which paintSection draws as hovered or pressed.
 */
#include "devices/gui/GridHeader.h"

#include "controls/Skin.h"
#include "controls/SkinPictures.h"
#include "devices/ColumnSet.h"
#include "devices/gui/RowGeometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace quillon {
namespace {

constexpr int kCameraNameSection = 3; // in the Advanced Search column set

QRect TickAllBox(const QRect& section)
{
    // The box uses the same 25 pixel offset as the rows' check boxes and is centred vertically: in
    // a 29 pixel header its top is 7 pixels down.
    return {section.left() + 25, section.top() + (section.height() - 14) / 2, 14, 14};
}

} // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setFont(skin::DialogFont());
    setFixedHeight(row_geometry::kHeaderHeight);
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(true);
    setMouseTracking(true);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionClicked, this, &GridHeader::SectionClicked);
}

void GridHeader::Reset(bool advanced)
{
    m_advanced = advanced;
    m_tickAll = false;
    m_sortSection = -1;
    for (int section = 0; section < count(); ++section)
        setSectionResizeMode(section, section <= 1 ? QHeaderView::Fixed : QHeaderView::Interactive);
    viewport()->update();
}

void GridHeader::SectionClicked(int section)
{
    if (section == 0) {
        // The box keeps only its own toggled state, so ticks changed later on the rows do not
        // change it.
        m_tickAll = !m_tickAll;
        viewport()->update();
        emit TickAllClicked(m_tickAll);
        return;
    }
    if (m_advanced && section == kCameraNameSection)
        return;
    // The first click on section 2 sorts ascending and a second click descending. A click on
    // section 4 then starts ascending again.
    m_ascending = section == m_sortSection ? !m_ascending : true;
    m_sortSection = section;
    emit SortRequested(section, m_ascending);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    // Pressed means the left button is down while over the hovered section. Because the global
    // button state is read, the repaint asked for in mousePressEvent shows the pressed face at
    // once.
    const bool pressed = (QApplication::mouseButtons() & Qt::LeftButton) && m_hover == logicalIndex;
    skin::DrawHeaderFace(*painter, rect,
                         pressed                       ? skin::FaceState::Pressed
                         : m_hover == logicalIndex     ? skin::FaceState::Hover
                                                       : skin::FaceState::Normal);
    painter->setPen(skin::kHeaderSeparator);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    if (logicalIndex == 0) {
        skin::DrawTickBox(*painter, TickAllBox(rect), m_tickAll, skin::FaceState::Normal);
    } else {
        painter->setPen(Qt::white);
        painter->setFont(font());
        // With no model the section is drawn without a title.
        const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        const QRect text = rect.adjusted(3, 0, -3, 0);
        painter->drawText(text, Qt::AlignCenter, fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    QHeaderView::mousePressEvent(event);
    // The repaint shows the pressed face right away instead of waiting for the mouse to move.
    viewport()->update();
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    // A repaint is asked for only when the hovered section changes, not on every move.
    if (section != m_hover) {
        m_hover = section;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::leaveEvent(QEvent* event)
{
    // -1 matches no section, so the hover face goes away once the pointer leaves.
    m_hover = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

} // namespace quillon
