#pragma once
#include <string>
#include <string_view>

namespace quillon {

// The built-in name of the application's executable; the settings file is named after it.
constexpr std::string_view kExecutableName = "quillon";

// The settings file of an executable: its path with as many characters removed from the
// end as the built-in name has, then "Quillon_Setting.ini" appended, so an executable
// installed under a prefixed name ("/opt/x/acme_quillon") keeps its settings under the
// same prefix ("/opt/x/acme_Quillon_Setting.ini").
std::string SettingsPathFor(std::string_view executablePath);

} // namespace quillon
