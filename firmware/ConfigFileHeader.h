#pragma once
// The first line of a configuration backup, "#INFO,<platform>,<profile>", as the restore
// reads it: at most 31 characters, blanks allowed after each comma, the platform at most 7
// characters (no comma or blank), the profile at most 15 (no blank). A field the line does
// not supply is empty; a line that breaks the form, or a field longer than its limit, gives
// no fields at all.
#include <string>
#include <string_view>

namespace quillon {

struct ConfigFileHeader
{
    std::string platform;
    std::string profile;
};

ConfigFileHeader ParseConfigFileHeader(std::string_view line);

// The header of a file; empty fields when it cannot be read.
ConfigFileHeader ReadConfigFileHeader(const std::string& path);

} // namespace quillon
