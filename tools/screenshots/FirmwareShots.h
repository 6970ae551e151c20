#pragma once
#include <QString>

class QWidget;

namespace quillon {

class Shots;

// The firmware upgrade dialog (also with the ISP entries shown), the backup and the restore
// dialog over the window, in the current language.
void ShowFirmwareDialogs(Shots& shots, QWidget& window, const QString& suffix);

} // namespace quillon
