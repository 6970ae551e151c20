/*
 * Shows the backup naming rule, a folder row and an Apply button in a fixed-size dialog. It
 * returns a folder only after BackupFolderWarning accepts it: Browse fills the row from the folder
 * chooser, and Apply checks the row and stores the result.
 */
#include "firmware/gui/BackupDialog.h"

#include "app/StringCatalogue.h"
#include "controls/MessageBox.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "firmware/BackupChoice.h"
#include "firmware/gui/FileChoosers.h"
#include "firmware/gui/PathRow.h"

#include <QLabel>
#include <algorithm>

namespace quillon {
namespace {

using namespace path_layout;

constexpr int kTemplateId = 320;
constexpr int kNamingRuleText = 622;
constexpr int kFolderLabel = 623;
constexpr int kApplyId = 1002;

const char* const kNamingRule = "Conf_MAC_Channel_YYYYMMDD.ini";

} // namespace

BackupDialog::BackupDialog(QWidget* parent)
    : SkinDialog(kTemplateId, parent),
      m_namingRule(new QLabel(ToQString(LoadUiString(kNamingRuleText)) + QLatin1Char(' ') +
                                  QString::fromLatin1(kNamingRule),
                              this)),
      m_path(new PathRow(this)), m_apply(new SkinButton(kApplyId, SkinButton::Kind::Push, this))
{
    m_path->SetLabel(kFolderLabel);
    connect(m_path, &PathRow::BrowseClicked, this, &BackupDialog::Browse);
    connect(m_apply, &SkinButton::clicked, this, &BackupDialog::Apply);
    LayOut();
}

void BackupDialog::LayOut()
{
    int y = kMargin;
    m_namingRule->adjustSize();
    m_namingRule->move(kMargin, y);
    y += m_namingRule->height() + 14;
    m_path->LayOut(TextWidthOf(kFolderLabel, *this) + kLabelGap, kFieldWidth);
    m_path->move(kMargin, y);
    y += m_path->height() + 20;
    // The button aligns with the wider of the rule label and the path row. Qt's right() is the
    // last pixel column, hence the +1. Example: right 399 and a button 80 wide put the button at x
    // 320.
    const int right = std::max(m_path->geometry().right(), m_namingRule->geometry().right());
    m_apply->Configure(kButtonWidth, kButtonHeight);
    m_apply->move(right - m_apply->width() + 1, y);
    // The dialog keeps a margin to the right of that edge and below the button.
    setFixedSize(right + 1 + kMargin, y + kButtonHeight + kMargin);
}

void BackupDialog::Browse()
{
    m_path->SetPath(ToQString(ChooseFolder(this))); // also when cancelled: the field is then empty
}

void BackupDialog::Apply()
{
    const std::string folder = ToUtf8(m_path->Path());
    // On a warning the dialog stays open and m_folder keeps its earlier value.
    if (const int warning = BackupFolderWarning(folder)) {
        ShowWarning(warning, this);
        return;
    }
    m_folder = folder;
    accept();
}

} // namespace quillon
