/*
 * Loads and stores the restore path under the "Path" key of RS_DATA, limited to
 * kRememberedPathChars when read and when written.
 */
#include "firmware/RestoreSection.h"

#include "app/IniFile.h"
#include "settings/FieldText.h"

namespace quillon {

RestoreChoice ReadRestoreChoice(const IniFile& file)
{
    return {file.GetString(kRestoreSection, "Path", "", kRememberedPathChars)};
}

void WriteRestoreChoice(IniFile& file, const RestoreChoice& choice)
{
    file.WriteString(kRestoreSection, "Path", FieldText(choice.path, kRememberedPathChars));
}

} // namespace quillon
