/*
 * Reads and writes the Path key of whichever section the caller names, at the width
 * kRememberedPathChars.
 */
#include "settings/RememberedPathSection.h"

#include "app/FieldText.h"
#include "app/IniFile.h"

namespace quillon {

RememberedPath ReadRememberedPath(const IniFile& file, std::string_view section)
{
    return {file.GetString(section, "Path", "", kRememberedPathChars)};
}

void WriteRememberedPath(IniFile& file, std::string_view section, const RememberedPath& remembered)
{
    // The write goes through the same width as the read.
    file.WriteString(section, "Path", FieldText(remembered.path, kRememberedPathChars));
}

} // namespace quillon
