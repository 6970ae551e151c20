#pragma once
// The row the firmware, backup and restore dialogs share: a label from the string table, the
// path field (a folder or a file) and its Browse button, laid out with the field at the
// label column's edge so that changing the label's text never moves the field.
#include <QWidget>

class QLabel;
class QLineEdit;

namespace quillon {

class SkinButton;

class PathRow final : public QWidget
{
    Q_OBJECT
public:
    explicit PathRow(QWidget* parent = nullptr);

    void SetLabel(int stringId);
    // The field starts `labelColumn` pixels from the row's left edge and is `fieldWidth` wide.
    void LayOut(int labelColumn, int fieldWidth);

    QString Path() const;
    void SetPath(const QString& path);
    QLineEdit* Field() const { return m_field; }
    SkinButton* Browse() const { return m_browse; }
    QLabel* Label() const { return m_label; }

signals:
    void BrowseClicked();

private:
    QLabel* m_label;
    QLineEdit* m_field;
    SkinButton* m_browse;
};

// What the firmware, backup and restore dialogs share of their layout, so the three look alike.
namespace path_layout {
inline constexpr int kMargin = 20;
inline constexpr int kLabelGap = 12;
inline constexpr int kFieldWidth = 330;
inline constexpr int kButtonWidth = 109;
inline constexpr int kButtonHeight = 26;
} // namespace path_layout

// The width the dialog font gives a string's text: for the label column of a dialog.
int TextWidthOf(int stringId, const QWidget& widget);

} // namespace quillon
