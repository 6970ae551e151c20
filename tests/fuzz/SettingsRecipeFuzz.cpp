// Any file loaded as a settings recipe: the recipe written from what was read settles.
#include "app/IniFile.h"
#include "settings/SettingsRecipe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const SettingsRecipe recipe =
        ReadSettingsRecipe(IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    // The first read may keep blanks before a cut that the written file then loses; from the
    // second read on, the recipe and its file stay the same.
    const SettingsRecipe again = ReadSettingsRecipe(IniFile::Parse(SettingsRecipeFile(recipe).Text()));
    const std::string settled = SettingsRecipeFile(again).Text();
    const SettingsRecipe third = ReadSettingsRecipe(IniFile::Parse(settled));
    if (!(third == again) || SettingsRecipeFile(third).Text() != settled)
        std::abort();
    return 0;
}
