/*
 * Reads and writes the whole settings file. Reading fills the caller's manual device and port
 * tables and returns the other sections. Writing builds a fresh file with every section in reading
 * order, then the language. RewriteSettingsFile saves that file atomically.
 */
#include "settings/SettingsSections.h"

#include "app/IniFile.h"
#include "app/StringCatalogue.h"
#include "tasks/ManualDeviceSection.h"

namespace quillon {

SettingsSections ReadSettingsSections(const IniFile& file, ManualDeviceTable& manualDevices,
                                      HttpPortTable& ports)
{
    // The manual devices go into the caller's tables, not into the returned struct.
    ReadManualDevices(file, manualDevices, ports);
    SettingsSections sections;
    sections.firmware = ReadRememberedPath(file, kFirmwareSection);
    sections.restore = ReadRememberedPath(file, kRestoreSection);
    sections.dateTime = ReadDateTimeSettings(file);
    sections.videoAudio = ReadVideoAudioSettings(file);
    sections.motion = ReadMotionSettings(file);
    sections.urlCommand = ReadUrlCommandSettings(file);
    sections.search = ReadSearchSettings(file);
    return sections;
}

int ReadLanguageSetting(const IniFile& file)
{
    // Language ids are 16-bit; a hand-edited value keeps its low 16 bits, as the platform's
    // language type would.
    return file.GetInt(kLanguageSection, "LANGUAGE", kLanguageUserDefault) & 0xFFFF;
}

IniFile SettingsFileAtExit(const ManualDeviceTable& manualDevices, const HttpPortTable& ports,
                           const SettingsSections& sections, int languageId)
{
    // A new, empty file is built rather than the old one being edited, so keys no writer knows are
    // dropped.
    IniFile file;
    WriteManualDevices(file, manualDevices, ports);
    WriteRememberedPath(file, kFirmwareSection, sections.firmware);
    WriteRememberedPath(file, kRestoreSection, sections.restore);
    WriteDateTimeSettings(file, sections.dateTime);
    WriteVideoAudioSettings(file, sections.videoAudio);
    WriteMotionSettings(file, sections.motion);
    WriteUrlCommandSettings(file, sections.urlCommand);
    WriteSearchSettings(file, sections.search);
    // The language comes last, after every section.
    file.WriteInt(kLanguageSection, "LANGUAGE", languageId);
    return file;
}

bool RewriteSettingsFile(const std::string& path, const ManualDeviceTable& manualDevices,
                         const HttpPortTable& ports, const SettingsSections& sections, int languageId)
{
    return SettingsFileAtExit(manualDevices, ports, sections, languageId).SaveAtomically(path);
}

} // namespace quillon
