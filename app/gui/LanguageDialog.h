#pragma once
// The language dialog: the thirteen languages by their own names and Apply. Applying makes
// the language current and tells the frame, which relocalises the window.
#include "controls/SkinDialog.h"

namespace quillon {

class SkinButton;
class SkinComboBox;

class LanguageDialog final : public SkinDialog
{
    Q_OBJECT
public:
    explicit LanguageDialog(QWidget* parent = nullptr);

    // Shows it with the current language preselected (the first entry when it is none of them).
    void ShowForCurrentLanguage();
    SkinComboBox* Languages() const { return m_languages; }

signals:
    void LanguageChanged();

private:
    void Apply();

    SkinComboBox* m_languages;
    SkinButton* m_apply;
};

} // namespace quillon
