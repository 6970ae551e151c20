#pragma once
#include <string>

namespace quillon {

// The path of the desktop application's executable, which names the settings file and the
// folder of the search lists: the running program itself, or for a helper program such as
// quillon-cli the application installed beside it ("quillon" in the same folder).
std::string ApplicationExecutablePath();

// Makes ApplicationExecutablePath name "quillon" beside the running program.
void UseApplicationBesideThisProgram();

// The folder of the application's executable, ending in '/'.
std::string ApplicationFolder();

} // namespace quillon
