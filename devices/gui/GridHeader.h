#pragma once
// The grid's header: 29 pixels of skinned sections with white centred titles. Section 0
// holds the tick-all box; a click on another section asks for a sort, ascending first and
// reversed by each further click on the same section, except on the Camera Name section in
// Advanced Search. Sections 0 and 1 keep their width.
#include <QHeaderView>

namespace quillon {

class GridHeader final : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    // A new column set: the tick-all box cleared, no sort remembered, the fixed sections set.
    void Reset(bool advanced);
    bool TickAllChecked() const { return m_tickAll; }

signals:
    void TickAllClicked(bool checked);
    void SortRequested(int section, bool ascending);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SectionClicked(int section);

    bool m_tickAll = false;
    bool m_advanced = false;
    int m_sortSection = -1;
    bool m_ascending = true;
    int m_hover = -1;
};

} // namespace quillon
