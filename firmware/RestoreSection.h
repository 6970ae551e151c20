#pragma once
// The configuration restore dialog's remembered path and its RS_DATA section.
#include "firmware/FirmwareSection.h"

#include <string>
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kRestoreSection = "RS_DATA";

// Owned by the main window for the whole run; every restore dialog reads and updates it.
struct RestoreChoice
{
    std::string path; // the path of the last Apply, a folder or a file, within kRememberedPathChars

    bool operator==(const RestoreChoice&) const = default;
};

RestoreChoice ReadRestoreChoice(const IniFile& file);
void WriteRestoreChoice(IniFile& file, const RestoreChoice& choice);

} // namespace quillon
