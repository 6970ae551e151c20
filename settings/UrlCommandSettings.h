#pragma once
// The URL command page's block and its URL_DATA section.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kUrlCommandSection = "URL_DATA";
// Width of commands, NUL included.
inline constexpr std::size_t kCommandsChars = 256;

// Owned by the main window for the whole run; the member initialisers are the values a
// missing key reads as.
struct UrlCommandSettings
{
    bool enabled = false; // the page's enable box; stored but never read back
    int cgiIndex = 0;     // 0 "system", 1 "encoder"
    std::string commands; // sent as typed after "?", within kCommandsChars

    bool operator==(const UrlCommandSettings&) const = default;
};

// The page starts unticked after every start, whatever the file says.
UrlCommandSettings ReadUrlCommandSettings(const IniFile& file);
void WriteUrlCommandSettings(IniFile& file, const UrlCommandSettings& block);

} // namespace quillon
