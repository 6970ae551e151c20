// Any file loaded as a settings recipe: what is read from it is written back and read again
// unchanged.
#include "app/IniFile.h"
#include "settings/SettingsRecipe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const SettingsRecipe recipe =
        ReadSettingsRecipe(IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    const SettingsRecipe again = ReadSettingsRecipe(IniFile::Parse(SettingsRecipeFile(recipe).Text()));
    if (!(again == recipe))
        std::abort();
    return 0;
}
