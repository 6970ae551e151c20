#pragma once
// The two file-system choosers of the firmware, backup and restore dialogs. Both return the
// empty text when the user cancels.
#include <string>

class QString;
class QWidget;

namespace quillon {

// A folder, with a trailing '/' so a file name can be appended directly.
std::string ChooseFolder(QWidget* owner);

// One existing file; `filter` in the form "Firmware UPG|*.upg||" (description|patterns pairs).
std::string ChooseFile(QWidget* owner, const std::string& filter);

// That filter in Qt's form: "Firmware UPG (*.upg)", one line per pair.
QString QtFileFilter(const std::string& filter);

} // namespace quillon
