/*
 * Gives the select-folder warning only for an empty folder and 0 for any other, without checking
 * that the folder exists.
 */
#include "firmware/BackupChoice.h"

#include "firmware/UpgradeChoice.h"

namespace quillon {

int BackupFolderWarning(const std::string& folder)
{
    return folder.empty() ? UpgradeWarning::SelectFolder : 0;
}

} // namespace quillon
