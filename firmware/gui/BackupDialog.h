#pragma once
// Dlg_Backup: the folder the configuration backups go to, under the rule their names follow.
// It keeps nothing between openings.
#include "controls/SkinDialog.h"

#include <string>

class QLabel;

namespace quillon {

class PathRow;
class SkinButton;

class BackupDialog final : public SkinDialog
{
    Q_OBJECT
public:
    explicit BackupDialog(QWidget* parent = nullptr);

    // After OK: the folder as typed or chosen.
    const std::string& Folder() const { return m_folder; }

    PathRow* Path() const { return m_path; }
    SkinButton* ApplyButton() const { return m_apply; }

private:
    void Browse();
    void Apply();
    void LayOut();

    std::string m_folder;
    QLabel* m_namingRule;
    PathRow* m_path;
    SkinButton* m_apply;
};

} // namespace quillon
