// Any device answer searched for any key, as the information query does.
#include "cgi/DeviceInfoQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view key = split == std::string_view::npos ? "MAC Address = " : input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
    quillon::ExtractReplyValue(text, key);
    return 0;
}
