#pragma once
#include <string>

namespace quillon {

// The version line of the About box: build and revision are written together, so
// version 4.3.0.7 reads "Tarvex Quillon V4.3.07".
std::string AboutText(int major, int minor, int build, int revision);

// The About text of this build's version.
std::string AboutText();

// This build's version as four numbers with dots, "0.1.0.0".
std::string VersionNumber();

} // namespace quillon
