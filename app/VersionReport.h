#pragma once
#include <string>
#include <string_view>

namespace quillon {

// What --version prints: the program and its version, then where this user's files are:
//   quillon-cli 0.1.0.0 (Tarvex Quillon V0.1.00)
//   Settings file: /home/ana/.config/quillon/Quillon_Setting.ini
//   Search lists: /home/ana/.local/share/quillon/searches/
std::string VersionReport(std::string_view program);

} // namespace quillon
