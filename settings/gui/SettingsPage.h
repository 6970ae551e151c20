#pragma once
// What the four pages of the device settings dialog share: the enable box at the top, which
// is all a page shows while it is unticked, the page's body below it, and the label and
// combo helpers the pages lay themselves out with.
#include <QWidget>

#include <string>
#include <vector>

class QLabel;

namespace quillon {

class SkinButton;
class SkinComboBox;
class SkinDialog;

class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    // Rows of every page share this pitch; a combo box is this high.
    static constexpr int kRowPitch = 26;
    static constexpr int kControlHeight = 22;
    static constexpr int kLeft = 12;
    static constexpr int kBodyTop = 34;

    SettingsPage(int enableBoxId, SkinDialog& dialog, QWidget* parent);

    SkinButton* EnableBox() const { return m_enableBox; }
    bool PageEnabled() const;

signals:
    // The enable box was clicked (also when the dialog asks, on a tab change).
    void EnableChanged(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Ticks or unticks the enable box as the page opens, without telling the dialog.
    void SetPageEnabled(bool enabled);
    QWidget* Body() const { return m_body; }
    // A text of the catalogue on the body; bold for a heading.
    QLabel* AddLabel(int stringId, bool bold = false);
    QLabel* AddText(const QString& text);
    SkinComboBox* AddCombo(int width);
    SkinButton* AddRadio(int controlId, int group);
    SkinButton* AddCheck(int controlId);
    // The help button of a page ("?").
    SkinButton* AddHelpButton();
    // The widest of the labels' texts, for the column the controls start at.
    static int WidestLabel(const std::vector<QLabel*>& labels);
    // Places a label at x, vertically centred on a row whose top is y.
    static void PlaceLabel(QLabel* label, int x, int y);
    static void PlaceControl(QWidget* control, int x, int y);

private:
    void EnableClicked();

    SkinDialog& m_dialog;
    SkinButton* m_enableBox;
    QWidget* m_body;
};

// Numbers as a combo's entries: first..last as decimal text, or formatted as "%02d".
void FillNumbers(SkinComboBox& combo, int first, int last, bool twoDigits = false);
// The number a combo's selected entry shows; 0 for none.
int ShownNumber(const SkinComboBox& combo);
// The number a combo's selected entry carries; -1 for none.
int SelectedValue(const SkinComboBox& combo);
// Selects entry `index`, or none when the list has no such entry.
void SelectIndex(SkinComboBox& combo, int index);
// The texts of strings first..first+count-1 as entries, each carrying `firstValue` onwards.
void FillTexts(SkinComboBox& combo, int firstStringId, int count, int firstValue);
void FillTexts(SkinComboBox& combo, const std::vector<std::string>& texts);

} // namespace quillon
