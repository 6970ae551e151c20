// Any first line of a configuration file, read as the restore checks it.
#include "firmware/ConfigFileHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillon::ParseConfigFileHeader(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
