#pragma once
// The last choice of the firmware upgrade dialog (FW_DATA: the folder last used) and of the
// configuration restore dialog (RS_DATA: the folder or file of the last Apply): one "Path"
// key each, read into a text area of 256 characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kFirmwareSection = "FW_DATA";
inline constexpr std::string_view kRestoreSection = "RS_DATA";
// Width of a remembered path, NUL included.
inline constexpr std::size_t kRememberedPathChars = 256;

// Owned by the main window for the whole run; every dialog of its kind reads and updates it.
struct RememberedPath
{
    std::string path; // within kRememberedPathChars

    bool operator==(const RememberedPath&) const = default;
};

RememberedPath ReadRememberedPath(const IniFile& file, std::string_view section);
void WriteRememberedPath(IniFile& file, std::string_view section, const RememberedPath& remembered);

} // namespace quillon
