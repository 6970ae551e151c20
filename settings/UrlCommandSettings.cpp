#include "settings/UrlCommandSettings.h"

#include "app/FieldText.h"
#include "app/IniFile.h"

namespace quillon {
namespace {

constexpr std::string_view kSection = kUrlCommandSection;

} // namespace

UrlCommandSettings ReadUrlCommandSettings(const IniFile& file)
{
    UrlCommandSettings block;
    // Only the two programs of the list exist; anything but a stored 1 is "system".
    block.cgiIndex = file.GetInt(kSection, "CGI", 0) == 1 ? 1 : 0;
    block.commands = file.GetString(kSection, "Command", "", kCommandsChars);
    return block;
}

void WriteUrlCommandSettings(IniFile& file, const UrlCommandSettings& block)
{
    file.WriteInt(kSection, "Enable", block.enabled ? 1 : 0);
    file.WriteInt(kSection, "CGI", block.cgiIndex);
    file.WriteString(kSection, "Command", FieldText(block.commands, kCommandsChars));
}

} // namespace quillon
