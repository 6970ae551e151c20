#pragma once
// A settings recipe: the four page sections (DT_DATA, AV_DATA, MT_DATA, URL_DATA) of a file
// in the settings file's format, so one setup serves many sites.
#include "settings/DateTimeSettings.h"
#include "settings/MotionSettings.h"
#include "settings/UrlCommandSettings.h"
#include "settings/VideoAudioSettings.h"

namespace quillon {

class IniFile;

struct SettingsRecipe
{
    DateTimeSettings dateTime;
    VideoAudioSettings videoAudio = DefaultVideoAudioSettings();
    MotionSettings motion;
    UrlCommandSettings urlCommand;

    bool operator==(const SettingsRecipe&) const = default;
};

// The sections as the pages read them, except that each page's Enable key is taken as
// stored: the window starts with every page unticked, but a recipe names by these keys the
// pages it applies. A missing section gives its defaults (and a page not enabled).
SettingsRecipe ReadSettingsRecipe(const IniFile& file);
// The four sections, as the window writes them at exit.
IniFile SettingsRecipeFile(const SettingsRecipe& recipe);

} // namespace quillon
