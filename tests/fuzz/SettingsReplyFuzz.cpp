// Any device answer read as the settings appliers read capability lists, resolutions and
// motion windows.
#include "settings/MotionReplies.h"
#include "settings/VideoCapability.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (const auto first = quillon::FirstCapabilityEntry(reply))
        for (int index = -1; index <= 9; ++index)
            quillon::ResolutionForIndex(*first, index);
    const std::vector<int> rates = quillon::FrameRateList(reply);
    for (const int divisor : {0, 2, 4})
        quillon::FrameRateForDivisor(rates, divisor);
    quillon::FullImageOf(reply);
    quillon::CurrentWindowsOf(reply);
    return 0;
}
