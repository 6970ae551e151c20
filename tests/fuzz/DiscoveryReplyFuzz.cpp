// Any bytes as a camera's answer or a recorder's text: the parsers must stay inside the
// datagram and never fail.
#include "devices/DiscoveryReply.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    DiscoveryReplyBytes bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    const DiscoveryReply reply = ParseDiscoveryReply(bytes);
    DeviceInfoOf(reply);
    IsAcceptedFirmware(reply.firmware);
    ParseRecorderReply(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
