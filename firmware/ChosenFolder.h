#pragma once
#include <string>

namespace quillon {

// A folder as the folder chooser hands it over: with a trailing '/' (one only), so a file
// name can be appended directly; empty stays empty (nothing chosen).
std::string ChosenFolder(std::string folder);

} // namespace quillon
