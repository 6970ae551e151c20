#pragma once
// The firmware upgrade dialog's remembered folder and its FW_DATA section.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kFirmwareSection = "FW_DATA";
// Width of a remembered path, NUL included.
inline constexpr std::size_t kRememberedPathChars = 256;

// Owned by the main window for the whole run; every upgrade dialog reads and updates it.
struct FirmwareChoice
{
    std::string path; // the folder last used in the latest mode, within kRememberedPathChars

    bool operator==(const FirmwareChoice&) const = default;
};

FirmwareChoice ReadFirmwareChoice(const IniFile& file);
void WriteFirmwareChoice(IniFile& file, const FirmwareChoice& choice);

} // namespace quillon
