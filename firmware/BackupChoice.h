#pragma once
// The check of the backup's Apply, for the dialog: the files need a folder to go to.
#include <string>

namespace quillon {

// 0 when the backup may start into `folder` (taken as typed or chosen), else 547.
int BackupFolderWarning(const std::string& folder);

} // namespace quillon
