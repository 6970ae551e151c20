#include "app/SettingsPath.h"

namespace quillon {

std::string SettingsPathFor(std::string_view executablePath)
{
    // Removes as many characters as the built-in name has, whatever the file is called.
    std::size_t cut = executablePath.size();
    for (std::size_t removed = 0; removed < kExecutableName.size() && cut > 0; ++removed) {
        do
            --cut;
        while (cut > 0 && (static_cast<unsigned char>(executablePath[cut]) & 0xC0) == 0x80);
    }
    return std::string(executablePath.substr(0, cut)) + "Quillon_Setting.ini";
}

} // namespace quillon
