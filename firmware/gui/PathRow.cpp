/*
 * Builds the row that the path dialogs reuse: a label loaded from the string table, a styled line
 * edit, and a Browse button whose click is forwarded as BrowseClicked so each dialog connects its
 * own chooser. SetLabel sizes and centres the label, and LayOut places the field and the button
 * from a given column. TextWidthOf measures a string so that a dialog can pick that column.
 */
#include "firmware/gui/PathRow.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinButton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace quillon {
namespace {

constexpr int kBrowseId = 1015;
constexpr int kPathFieldId = 1013;
constexpr int kRowHeight = path_layout::kButtonHeight;
constexpr int kFieldHeight = 24;
constexpr int kBrowseWidth = path_layout::kButtonWidth;
constexpr int kBrowseGap = 8;

} // namespace

PathRow::PathRow(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_field(new QLineEdit(this)),
      m_browse(new SkinButton(kBrowseId, SkinButton::Kind::Push, this))
{
    setFont(skin::DialogFont());
    m_field->setObjectName(QStringLiteral("path%1").arg(kPathFieldId));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: rgb(68,68,68);"
                                          " border: 1px solid rgb(160,174,188); padding-left: 3px; }"
                                          "QLineEdit:focus { border-color: rgb(20,96,178); }"));
    m_browse->Configure(kBrowseWidth, kRowHeight);
    connect(m_browse, &SkinButton::clicked, this, &PathRow::BrowseClicked);
}

void PathRow::SetLabel(int stringId)
{
    m_label->setText(ToQString(LoadUiString(stringId)));
    m_label->adjustSize();
    m_field->setAccessibleName(m_label->text());
    // adjustSize first gives the label the height of its new text, so it can be centred in the
    // 26-pixel row.
    m_label->move(0, (kRowHeight - m_label->height()) / 2);
}

void PathRow::LayOut(int labelColumn, int fieldWidth)
{
    m_label->move(0, (kRowHeight - m_label->height()) / 2);
    // With a 26-pixel row and a 24-pixel field, the field sits at y = 1.
    m_field->setGeometry(labelColumn, (kRowHeight - kFieldHeight) / 2, fieldWidth, kFieldHeight);
    m_browse->move(labelColumn + fieldWidth + kBrowseGap, 0);
    // The row ends at the button's right edge: labelColumn 100 and fieldWidth 330 put Browse at x
    // 438, so the row is 438 + 109 = 547 wide.
    resize(m_browse->geometry().right() + 1, kRowHeight);
}

QString PathRow::Path() const
{
    return m_field->text();
}

void PathRow::SetPath(const QString& path)
{
    m_field->setText(path);
}

int TextWidthOf(int stringId, const QWidget& widget)
{
    return QFontMetrics(widget.font()).size(0, ToQString(LoadUiString(stringId))).width();
}

} // namespace quillon
