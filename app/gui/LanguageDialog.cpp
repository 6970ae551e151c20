/*
 * Lists the catalogue's languages in a combo box, each item carrying its language id as data, next
 * to an Apply button. ShowForCurrentLanguage selects the item of the current id. Apply stores the
 * chosen id, renames the button and the title in the new language, hides the dialog and emits
 * LanguageChanged.
 */
#include "app/gui/LanguageDialog.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"

namespace quillon {
namespace {

constexpr int kLanguageTemplate = 326;
constexpr int kApplyId = 1002;

} // namespace

LanguageDialog::LanguageDialog(QWidget* parent)
    : SkinDialog(kLanguageTemplate, parent), m_languages(new SkinComboBox(this)),
      m_apply(new SkinButton(kApplyId, SkinButton::Kind::Push, this))
{
    for (const LanguageEntry& language : quillon::Languages())
        m_languages->addItem(QString::fromUtf8(language.displayName), language.languageId);
    m_languages->setAccessibleName(QStringLiteral("Language"));
    m_languages->setGeometry(15, 15, 160, 26);
    m_apply->Configure(109, 26);
    m_apply->move(190, 15);
    setFixedSize(190 + 109 + 15, 56);
    connect(m_apply, &SkinButton::clicked, this, &LanguageDialog::Apply);
}

void LanguageDialog::ShowForCurrentLanguage()
{
    const int current = m_languages->findData(CurrentLanguage());
    m_languages->setCurrentIndex(current >= 0 ? current : 0);
    show();
    raise();
    activateWindow();
}

void LanguageDialog::Apply()
{
    // SetLanguage comes first so that Reskin and Retitle already read the new language's texts.
    SetLanguage(m_languages->currentData().toInt());
    m_apply->Reskin();
    Retitle();
    hide();
    emit LanguageChanged();
}

} // namespace quillon
