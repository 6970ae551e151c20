// Any text as a settings file or a string table: reading it and writing it back must work, and
// the file written at exit must settle.
#include "app/IniFile.h"
#include "app/StringCatalogue.h"
#include "cgi/HttpPortTable.h"
#include "settings/SettingsSections.h"

#include <cstdlib>

namespace {

struct ReadBack
{
    quillon::ManualDeviceTable manualDevices;
    quillon::HttpPortTable ports;
    quillon::SettingsSections sections;
    int language = 0;

    explicit ReadBack(const quillon::IniFile& file)
        : sections(quillon::ReadSettingsSections(file, manualDevices, ports)),
          language(quillon::ReadLanguageSetting(file))
    {
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniFile file = IniFile::Parse(text);
    file.GetInt("DT_DATA", "Year", 2012);
    file.GetString("URL_DATA", "Command", "", 256);
    file.WriteString("MANUAL_IP", "IP_01", text.substr(0, 32));
    IniFile::Parse(file.Text());
    ParseStringTable(text);

    // After one exit the file is settled: what it reads back as writes the same file again.
    // (The first read may differ from the second: a value cut inside a run of blanks keeps
    // them, and the file written keeps them too, but a read trims them.)
    const ReadBack first(IniFile::Parse(text));
    const ReadBack again(IniFile::Parse(
        SettingsFileAtExit(first.manualDevices, first.ports, first.sections, first.language).Text()));
    const std::string settled =
        SettingsFileAtExit(again.manualDevices, again.ports, again.sections, again.language).Text();
    const ReadBack third(IniFile::Parse(settled));
    if (SettingsFileAtExit(third.manualDevices, third.ports, third.sections, third.language).Text() !=
            settled ||
        !(third.sections == again.sections) || third.manualDevices != again.manualDevices ||
        third.language != again.language)
        std::abort();
    for (const auto& entry : again.manualDevices)
        if (third.ports.Get(entry.first) != again.ports.Get(entry.first))
            std::abort();
    return 0;
}
