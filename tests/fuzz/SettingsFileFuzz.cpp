// Any text as a settings file or a string table: reading it and writing it back must work.
#include "app/IniFile.h"
#include "app/StringCatalogue.h"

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
    return 0;
}
