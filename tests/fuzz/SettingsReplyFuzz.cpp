// Any device answer read as the settings appliers read capability lists, resolutions and
// motion windows.
#include "settings/MotionReplies.h"
#include "settings/VideoCapability.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (const auto first = quillon::FirstCapabilityEntry(reply)) {
        // One entry of the quoted list.
        if (first->empty() || first->find_first_of(",'") != std::string::npos)
            std::abort();
        for (int index = -1; index <= 9; ++index)
            quillon::ResolutionForIndex(*first, index);
    }
    const std::vector<int> rates = quillon::FrameRateList(reply);
    for (const int divisor : {0, 2, 4})
        // The rate sent is always one the device listed.
        if (const auto rate = quillon::FrameRateForDivisor(rates, divisor);
            rate && std::find(rates.begin(), rates.end(), *rate) == rates.end())
            std::abort();
    if (const auto image = quillon::FullImageOf(reply);
        image && (image->endX < image->startX || image->endY < image->startY))
        std::abort();
    quillon::CurrentWindowsOf(reply);
    return 0;
}
