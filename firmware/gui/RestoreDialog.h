#pragma once
// Dlg_Restore: write configuration backups back into the ticked devices, each its newest
// file from a folder tree or all of them one file whose header fits them. The checks are
// the restore core's; the dialog shows their warnings.
#include "controls/SkinDialog.h"
#include "firmware/RestoreChoice.h"

#include <string>

namespace quillon {

class PathRow;
class SkinButton;

class RestoreDialog final : public SkinDialog
{
    Q_OBJECT
public:
    // rememberedPath: the RS_DATA area of the main window, updated by every accepted Apply.
    RestoreDialog(const RestoreScan& scan, std::string& rememberedPath, QWidget* parent = nullptr);

    const UpgradeHandover& Handover() const { return m_handover; }

    SkinButton* FolderChoice() const { return m_folder; }
    SkinButton* FileChoice() const { return m_file; }
    PathRow* Path() const { return m_path; }
    SkinButton* ApplyButton() const { return m_apply; }

private:
    void FolderChosen();
    void FileChosen();
    void Browse();
    void Apply();
    void LayOut();

    const RestoreScan m_scan;
    std::string& m_remembered;
    UpgradeHandover m_handover;
    SkinButton* m_folder;
    SkinButton* m_file;
    PathRow* m_path;
    SkinButton* m_apply;
};

} // namespace quillon
