/*
 * Loads and stores the firmware folder under the "Path" key of FW_DATA, limited to
 * kRememberedPathChars when read and when written.
 */
#include "firmware/FirmwareSection.h"

#include "app/IniFile.h"
#include "settings/FieldText.h"

namespace quillon {

FirmwareChoice ReadFirmwareChoice(const IniFile& file)
{
    return {file.GetString(kFirmwareSection, "Path", "", kRememberedPathChars)};
}

void WriteFirmwareChoice(IniFile& file, const FirmwareChoice& choice)
{
    file.WriteString(kFirmwareSection, "Path", FieldText(choice.path, kRememberedPathChars));
}

} // namespace quillon
