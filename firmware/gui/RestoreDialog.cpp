/*
 * Lets the user restore either from a folder, which starts with the remembered path, or from one
 * file. The scan may forbid the file mode with a warning that puts the dialog back in folder mode.
 * Browse opens the folder or file chooser for the current mode. Apply hands the mode and the path
 * to ApplyRestoreChoice, which returns a warning id or 0 and fills the handover that the caller
 * reads after accept.
 */
#include "firmware/gui/RestoreDialog.h"

#include "controls/MessageBox.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "firmware/gui/FileChoosers.h"
#include "firmware/gui/PathRow.h"

#include <algorithm>

namespace quillon {
namespace {

using namespace path_layout;

constexpr int kTemplateId = 321;
constexpr int kFolderLabel = 620;
constexpr int kFileLabel = 621;
constexpr int kFolderId = 1112;
constexpr int kFileId = 1113;
constexpr int kApplyId = 1002;
constexpr int kChoiceGroup = 1;

const char* const kRestoreFilter = "Config. Restore|*.ini||";

} // namespace

RestoreDialog::RestoreDialog(const RestoreScan& scan, std::string& rememberedPath, QWidget* parent)
    : SkinDialog(kTemplateId, parent), m_scan(scan), m_remembered(rememberedPath),
      m_folder(new SkinButton(kFolderId, SkinButton::Kind::Radio, this)),
      m_file(new SkinButton(kFileId, SkinButton::Kind::Radio, this)), m_path(new PathRow(this)),
      m_apply(new SkinButton(kApplyId, SkinButton::Kind::Push, this))
{
    for (SkinButton* choice : {m_folder, m_file}) {
        choice->SetGroup(kChoiceGroup);
        AddRadioButton(choice); // the radio rule runs before the choice's own handler
    }
    m_folder->setChecked(true);
    m_path->SetLabel(kFolderLabel);
    m_path->SetPath(ToQString(m_remembered));
    connect(m_folder, &SkinButton::clicked, this, &RestoreDialog::FolderChosen);
    connect(m_file, &SkinButton::clicked, this, &RestoreDialog::FileChosen);
    connect(m_path, &PathRow::BrowseClicked, this, &RestoreDialog::Browse);
    connect(m_apply, &SkinButton::clicked, this, &RestoreDialog::Apply);
    LayOut();
}

void RestoreDialog::LayOut()
{
    // The label column fits the wider of the folder and file labels plus 12 pixels, with both
    // widths measured in the dialog's font.
    const int labelColumn =
        std::max(TextWidthOf(kFolderLabel, *this), TextWidthOf(kFileLabel, *this)) + kLabelGap;
    int y = kMargin;
    m_folder->move(kMargin, y);
    y += m_folder->height() + 10;
    m_file->move(kMargin, y);
    y += m_file->height() + 16;
    m_path->LayOut(labelColumn, kFieldWidth);
    m_path->move(kMargin, y);
    y += m_path->height() + 20;
    const int right =
        std::max({m_path->geometry().right(), m_folder->geometry().right(), m_file->geometry().right()});
    m_apply->Configure(kButtonWidth, kButtonHeight);
    // Apply is right-aligned to the rightmost control: a right edge at 566 puts its left at 566 -
    // 109 + 1 = 458, and the dialog is 566 + 1 + 20 = 587 wide.
    m_apply->move(right - m_apply->width() + 1, y);
    setFixedSize(right + 1 + kMargin, y + kButtonHeight + kMargin);
}

void RestoreDialog::FolderChosen()
{
    m_path->SetLabel(kFolderLabel);
    m_path->SetPath(ToQString(m_remembered));
}

void RestoreDialog::FileChosen()
{
    // Any nonzero warning id from FileChoiceWarning refuses the file mode before the label or the
    // path changes.
    if (const int warning = FileChoiceWarning(m_scan)) {
        ShowWarning(warning, this);
        m_folder->setChecked(true); // back to the folder mode; the path field keeps its text
        m_file->setChecked(false);
        return;
    }
    m_path->SetLabel(kFileLabel);
    // The file mode starts with an empty field rather than the remembered path.
    m_path->SetPath(QString());
}

void RestoreDialog::Browse()
{
    // The chooser follows the ticked radio, so the same button browses either for folders or for
    // .ini files.
    const std::string chosen = m_folder->isChecked() ? ChooseFolder(this) : ChooseFile(this, kRestoreFilter);
    m_path->SetPath(ToQString(chosen)); // also when cancelled: the field is then empty
}

void RestoreDialog::Apply()
{
    if (const int warning = ApplyRestoreChoice(m_scan, m_folder->isChecked(), ToUtf8(m_path->Path()),
                                               m_remembered, m_handover)) {
        ShowWarning(warning, this);
        return;
    }
    accept();
}

} // namespace quillon
