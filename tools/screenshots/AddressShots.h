#pragma once
// Pictures of the address dialog over the window: short (DHCP), tall (static addresses) and
// with a warning over it.
#include <QString>

namespace quillon {

class MainFrame;
class Session;
class Shots;

// suffix names the language in the file names ("en", "zh-tw").
void ShowAddressDialog(Shots& shots, MainFrame& frame, Session& session, const QString& suffix);

} // namespace quillon
