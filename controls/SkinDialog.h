#pragma once
// The base of every dialog: the title from the string of its template id, the application
// icon, the grey-blue surface, dark grey text, and the keys that never close it (Escape and
// Enter); it closes only through its own buttons or its close box. It also keeps the radio
// rule: clicking a radio button of a group unchecks the others of that group.
#include <QDialog>
#include <vector>

namespace quillon {

class SkinButton;

class SkinDialog : public QDialog
{
    Q_OBJECT
public:
    // templateId 0: no title.
    explicit SkinDialog(int templateId, QWidget* parent = nullptr);

    void AddRadioButton(SkinButton* button);
    // The title again, in the current language.
    void Retitle();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyRadioRule(SkinButton* clicked);

    const int m_templateId;
    std::vector<SkinButton*> m_radioButtons;
};

} // namespace quillon
