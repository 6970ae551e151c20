#pragma once
#include <string>

namespace quillon {

// The path of the desktop application's executable, which names the settings file and says
// where the search lists go: the running program itself, or for a helper program such as
// quillon-cli the application installed beside it ("quillon" in the same folder).
std::string ApplicationExecutablePath();

// Makes ApplicationExecutablePath name "quillon" beside the running program.
void UseApplicationBesideThisProgram();

} // namespace quillon
