/*
 * Lays out the device grid: the tree view with its own header on top, sized to its rows, and the
 * optional panel filling the rest. Header clicks and resizes go to the owner, which ticks, sorts
 * and keeps column widths; a model reset reapplies the search mode's columns. Row and expansion
 * changes only schedule Relayout on a zero-interval timer.
 */
#include "devices/gui/DeviceGrid.h"

#include "controls/Skin.h"
#include "devices/DeviceListOwner.h"
#include "devices/gui/DeviceListModel.h"
#include "devices/gui/DeviceTreeView.h"
#include "devices/gui/GridHeader.h"
#include "devices/gui/RowGeometry.h"

#include <QScrollBar>

namespace quillon {
namespace {

constexpr int kPanelMinimumHeight = 45;

} // namespace

DeviceGrid::DeviceGrid(DeviceListOwner& owner, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_model(new DeviceListModel(owner, this)), m_tree(new DeviceTreeView(owner, this)),
      m_header(new GridHeader(m_tree))
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, skin::kControlSurface);
    setPalette(colours);
    m_tree->setHeader(m_header);
    m_tree->setModel(m_model);
    m_header->setSectionsClickable(true); // the view's own sorting, which we do not use, switched it off
    connect(m_header, &GridHeader::TickAllClicked, this, [this](bool ticked) { m_owner.TickAll(ticked); });
    connect(m_header, &GridHeader::SortRequested, this,
            [this](int section, bool ascending) { m_owner.SortRows(section - 1, ascending); });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        // Sections and column-set entries share indexes, column 0 included, so no offset is taken
        // here.
        m_owner.SetColumnWidth(static_cast<std::size_t>(section), width);
    });
    connect(m_tree, &DeviceTreeView::AddressClicked, this, &DeviceGrid::AddressClicked);
    connect(m_tree, &DeviceTreeView::RefreshRequested, this, &DeviceGrid::RefreshRequested);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DeviceGrid::ApplyColumnSet);

    // Relayouts are gathered: a burst of answers lays the grid out once per pass of the event loop.
    m_relayout.setSingleShot(true);
    m_relayout.setInterval(0);
    connect(&m_relayout, &QTimer::timeout, this, &DeviceGrid::Relayout);
    const auto later = [this] {
        if (!m_relayout.isActive())
            m_relayout.start();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, later);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, later);
    connect(m_model, &QAbstractItemModel::modelReset, this, later);
    connect(m_tree, &QTreeView::expanded, this, later);
    connect(m_tree, &QTreeView::collapsed, this, later);
    // Applies the current column set once, since no reset has been signalled yet.
    ApplyColumnSet();
}

void DeviceGrid::SetPanel(QWidget* panel)
{
    m_panel = panel;
    // The panel must not be null; it becomes the grid's child and is laid out at once.
    m_panel->setParent(this);
    Relayout();
}

void DeviceGrid::ApplyColumnSet()
{
    const ColumnSet& columns = m_owner.List().Columns();
    const bool advanced = m_owner.AdvancedSearch();
    m_header->Reset(advanced);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A width of 0 or less keeps the view's current width for that column.
        if (columns[i].width > 0)
            m_tree->setColumnWidth(static_cast<int>(i), columns[i].width);
    }
    m_tree->SetExpandable(advanced);
}

void DeviceGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void DeviceGrid::Relayout()
{
    // A panel gets at least 45 pixels, more when its size hint asks for them.
    const int panelHeight = m_panel ? std::max(kPanelMinimumHeight, m_panel->sizeHint().height()) : 0;
    const QScrollBar* across = m_tree->horizontalScrollBar();
    const int acrossHeight = across->isVisible() ? across->height() : 0;
    const int wanted = row_geometry::kHeaderHeight + row_geometry::kRowHeight * m_tree->VisibleRowCount() + acrossHeight + 1;
    // The tree is capped by what the panel leaves and never falls below header plus one pixel;
    // e.g. with 3 visible rows, no scroll bar and room to spare it is exactly kHeaderHeight + 3 ×
    // kRowHeight + 1.
    const int treeHeight = std::max(row_geometry::kHeaderHeight + 1, std::min(wanted, height() - panelHeight));
    m_tree->setGeometry(0, 0, width(), treeHeight);
    if (m_panel)
        m_panel->setGeometry(0, treeHeight, width(), height() - treeHeight);
}

} // namespace quillon
