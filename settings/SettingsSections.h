#pragma once
// Everything the main window keeps in the settings file: read once when it starts, rewritten
// whole at every orderly exit.
#include "devices/DeviceIndexes.h"
#include "settings/DateTimeSettings.h"
#include "settings/MotionSettings.h"
#include "settings/RememberedPathSection.h"
#include "settings/UrlCommandSettings.h"
#include "settings/VideoAudioSettings.h"
#include "tasks/SearchSection.h"

#include <string>
#include <string_view>

namespace quillon {

class HttpPortTable;
class IniFile;

inline constexpr std::string_view kLanguageSection = "LANGUAGE";

// The blocks the main window owns for the whole run and lends to the task dialogs and the
// settings workers. The manual devices are not among them: their table lives with the
// device indexes and their ports in the HttpPortTable that workers share.
struct SettingsSections
{
    RememberedPath firmware;
    RememberedPath restore;
    DateTimeSettings dateTime;
    VideoAudioSettings videoAudio = DefaultVideoAudioSettings();
    MotionSettings motion;
    UrlCommandSettings urlCommand;
    SearchSettings search;

    bool operator==(const SettingsSections&) const = default;
};

// Reads the sections in the order MANUAL_IP, FW_DATA, RS_DATA, DT_DATA, AV_DATA, MT_DATA,
// URL_DATA, SEARCH; the manual devices are added to `manualDevices` and `ports`. Call it
// after the language is current: some defaults are words of that language.
SettingsSections ReadSettingsSections(const IniFile& file, ManualDeviceTable& manualDevices,
                                      HttpPortTable& ports);

// The language id stored by the last exit; 1024 (the user's default language) when none is.
int ReadLanguageSetting(const IniFile& file);

// The whole file as an orderly exit leaves it: every section in reading order, then the
// language. Keys no section knows, kept in the previous file, are gone.
IniFile SettingsFileAtExit(const ManualDeviceTable& manualDevices, const HttpPortTable& ports,
                           const SettingsSections& sections, int languageId);

// Replaces the file at `path` with SettingsFileAtExit(...), atomically: a crash during exit
// leaves the previous file whole. False when the file could not be written.
bool RewriteSettingsFile(const std::string& path, const ManualDeviceTable& manualDevices,
                         const HttpPortTable& ports, const SettingsSections& sections, int languageId);

} // namespace quillon
