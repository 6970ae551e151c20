/*
 * Reads and writes a recipe's four page sections with the same functions the settings file uses.
 * Reading then overwrites each page's enabled flag from its stored Enable key.
 */
#include "settings/SettingsRecipe.h"

#include "app/IniFile.h"

namespace quillon {
namespace {

bool StoredEnable(const IniFile& file, std::string_view section)
{
    // Only a stored 1 counts, so a missing key or any other value leaves the page off.
    return file.GetInt(section, "Enable", 0) == 1;
}

} // namespace

SettingsRecipe ReadSettingsRecipe(const IniFile& file)
{
    SettingsRecipe recipe;
    recipe.dateTime = ReadDateTimeSettings(file);
    recipe.videoAudio = ReadVideoAudioSettings(file);
    recipe.motion = ReadMotionSettings(file);
    recipe.urlCommand = ReadUrlCommandSettings(file);
    // These run after the page readers, so the stored keys replace whatever enabled value those
    // readers gave.
    recipe.dateTime.enabled = StoredEnable(file, kDateTimeSection);
    recipe.videoAudio.enabled = StoredEnable(file, kVideoAudioSection);
    recipe.motion.enabled = StoredEnable(file, kMotionSection);
    recipe.urlCommand.enabled = StoredEnable(file, kUrlCommandSection);
    return recipe;
}

IniFile SettingsRecipeFile(const SettingsRecipe& recipe)
{
    IniFile file;
    WriteDateTimeSettings(file, recipe.dateTime);
    WriteVideoAudioSettings(file, recipe.videoAudio);
    WriteMotionSettings(file, recipe.motion);
    WriteUrlCommandSettings(file, recipe.urlCommand);
    return file;
}

} // namespace quillon
